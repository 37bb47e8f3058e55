#include "lcu/api/rank.h"

#include <string>

#include <fmt/format.h>

#include "core/single_flight.h"
#include "lcu/api/request.h"

namespace kestrune::lcu::api {

namespace {
// Not kept, but callers asking at the same moment share the one answer.
SingleFlight<std::string, Result<model::Rank>>& rank_flights() {
    static SingleFlight<std::string, Result<model::Rank>> flights;
    return flights;
}
}  // namespace

Result<model::Rank> fetch_rank_by_puuid(std::string_view puuid) {
    return rank_flights().run(std::string(puuid), [&] {
        return detail::get_record<model::Rank>(
            fmt::format("lol-ranked/v1/ranked-stats/{}", detail::path_segment(puuid)));
    });
}

}  // namespace kestrune::lcu::api
