#include "lcu/api/rank.h"

#include <fmt/format.h>

#include "lcu/api/request.h"

namespace kestrune::lcu::api {

Result<model::Rank> fetch_rank_by_puuid(std::string_view puuid) {
    return detail::get_record<model::Rank>(fmt::format("lol-ranked/v1/ranked-stats/{}", detail::path_segment(puuid)));
}

}  // namespace kestrune::lcu::api
