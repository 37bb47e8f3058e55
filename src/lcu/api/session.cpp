/*
 * Reads the gameflow session with one GET, decoded into a record.
 */
#include "lcu/api/session.h"

#include "lcu/api/request.h"

namespace kestrune::lcu::api {

Result<model::Session> fetch_gameflow_session() {
    return detail::get_record<model::Session>("lol-gameflow/v1/session");
}

}  // namespace kestrune::lcu::api
