#include "lcu/api/game_detail.h"

#include <fmt/format.h>

#include "core/single_flight.h"
#include "lcu/api/request.h"

namespace kestrune::lcu::api {

namespace {
constexpr std::size_t kDetailCapacity = 500;

// Callers that miss the same game at once (a record page and a live analysis, or two
// runs) share one request.
SingleFlight<std::int64_t, Result<model::GameDetail>>& detail_flights() {
    static SingleFlight<std::int64_t, Result<model::GameDetail>> flights;
    return flights;
}
}  // namespace

GameDetailCache& game_detail_cache() {
    static GameDetailCache cache(GameDetailCache::Options{.capacity = kDetailCapacity, .time_to_live = std::nullopt});
    return cache;
}

Result<model::GameDetail> fetch_game_detail(std::int64_t game_id) {
    auto& cache = game_detail_cache();
    if (auto hit = cache.get(game_id)) return *std::move(hit);
    return detail_flights().run(game_id, [&]() -> Result<model::GameDetail> {
        // A fetch that ended between the miss above and here has stored its game.
        if (auto hit = cache.get(game_id)) return *std::move(hit);
        auto record = detail::get_record<model::GameDetail>(fmt::format("lol-match-history/v1/games/{}", game_id));
        if (record) cache.insert(game_id, *record);
        return record;
    });
}

Result<void> fill_game_details(model::MatchHistory& history) {
    for (auto& game : history.games.games) {
        auto found = TRY(fetch_game_detail(game.game_id));
        game.game_detail = std::move(found);
    }
    return ok();
}

}  // namespace kestrune::lcu::api
