#pragma once
// The by-name form of an analysis by puuid: the name is looked up once, then the analysis
// runs with the player's puuid. A failed look-up ends it with the look-up's text, before
// any other request.
//
//   by_name<get_rank_by_puuid>(sources, "Kestrel#1001")

#include <string>
#include <utility>

#include "analysis/sources.h"
#include "core/result.h"

namespace kestrune::analysis {

namespace detail {

template <auto ByPuuid>
struct ByName;

template <class R, class... A, Result<R> (*ByPuuid)(const Sources&, const std::string&, A...)>
struct ByName<ByPuuid> {
    [[nodiscard]] static Result<R> run(const Sources& sources, const std::string& name, A... args) {
        const auto summoner = TRY(sources.fetch_summoner_by_name(name));
        return ByPuuid(sources, summoner.puuid, std::forward<A>(args)...);
    }
};

}  // namespace detail

// `ByPuuid` is Result<R>(const Sources&, const std::string& puuid, A...); the result takes
// the name in the puuid's place.
template <auto ByPuuid>
inline constexpr auto by_name = &detail::ByName<ByPuuid>::run;

}  // namespace kestrune::analysis
