#include "lcu/api/game_detail.h"

#include <fmt/format.h>

#include "lcu/api/request.h"

namespace kestrune::lcu::api {

namespace {
constexpr std::size_t kDetailCapacity = 500;
}  // namespace

GameDetailCache& game_detail_cache() {
    static GameDetailCache cache(GameDetailCache::Options{.capacity = kDetailCapacity, .time_to_live = std::nullopt});
    return cache;
}

Result<model::GameDetail> fetch_game_detail(std::int64_t game_id) {
    auto& cache = game_detail_cache();
    if (auto hit = cache.get(game_id)) return *std::move(hit);
    auto record = detail::get_record<model::GameDetail>(fmt::format("lol-match-history/v1/games/{}", game_id));
    if (record) cache.insert(game_id, *record);
    return record;
}

Result<void> fill_game_details(model::MatchHistory& history) {
    for (auto& game : history.games.games) {
        auto found = TRY(fetch_game_detail(game.game_id));
        game.game_detail = std::move(found);
    }
    return ok();
}

}  // namespace kestrune::lcu::api
