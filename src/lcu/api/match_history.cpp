#include "lcu/api/match_history.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "core/log.h"
#include "core/single_flight.h"
#include "lcu/api/request.h"

namespace kestrune::lcu::api {

namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::lcu::api::match_history";
constexpr std::size_t kWindowCapacity = 50;
constexpr auto kWindowTimeToLive = std::chrono::seconds(60);

// The games `beg_index` to `end_index` of `window`, which the caller holds: cutting from
// the window in hand rather than re-reading the cache means a window that the bounded
// cache drops meanwhile cannot fail a read that has just fetched it.
Result<model::MatchHistory> cut(const model::MatchHistory& window, std::int32_t beg_index, std::int32_t end_index) {
    const auto& games = window.games.games;
    const auto n = games.size();
    const auto beg = static_cast<std::size_t>(beg_index);
    if (beg >= n) return fail(fmt::format("开始索引 {} 超出范围，总游戏数 {}", beg_index, n));
    const auto end = std::min(n, static_cast<std::size_t>(end_index) + 1);

    model::MatchHistory part;
    part.platform_id = window.platform_id;
    part.beg_index = window.beg_index;
    part.end_index = window.end_index;
    part.games.games.assign(games.begin() + static_cast<std::ptrdiff_t>(beg),
                            games.begin() + static_cast<std::ptrdiff_t>(end));
    return part;
}

// Callers missing the same player's window at once share one request.
SingleFlight<std::string, Result<model::MatchHistory>>& window_flights() {
    static SingleFlight<std::string, Result<model::MatchHistory>> flights;
    return flights;
}

}  // namespace

MatchHistoryCache& match_history_cache() {
    static MatchHistoryCache cache(MatchHistoryCache::Options{
        .capacity = kWindowCapacity, .time_to_live = std::chrono::duration_cast<Clock::duration>(kWindowTimeToLive)});
    return cache;
}

Result<model::MatchHistory> fetch_match_history_page(std::string_view puuid, std::int32_t beg_index,
                                                     std::int32_t end_index) {
    const auto path = fmt::format("lol-match-history/v1/products/lol/{}/matches?begIndex={}&endIndex={}",
                                  detail::path_segment(puuid), beg_index, end_index);
    KLOG_INFO(kLogTarget, "build url {}", path);
    return detail::get_record<model::MatchHistory>(path);
}

Result<model::MatchHistory> fetch_match_history(std::string_view puuid, std::int32_t beg_index,
                                                std::int32_t end_index) {
    KLOG_INFO(kLogTarget, "Fetching match history for PUUID: {}, Begin Index: {}, End Index: {}", puuid, beg_index,
              end_index);
    if (beg_index < 0 || end_index < 0) return fail("索引不能为负数");
    if (beg_index >= end_index) return fail("开始索引必须小于结束索引");

    // Beyond the window: straight to the client, neither cut nor kept.
    if (end_index > kWindowLastIndex) return fetch_match_history_page(puuid, beg_index, end_index);

    const std::string key(puuid);
    if (auto window = match_history_cache().get(key)) return cut(*window, beg_index, end_index);
    const auto window = window_flights().run(key, [&]() -> Result<model::MatchHistory> {
        if (auto hit = match_history_cache().get(key)) return *std::move(hit);
        auto fetched = fetch_match_history_page(puuid, 0, kWindowLastIndex);
        if (fetched) match_history_cache().insert(key, *fetched);
        return fetched;
    });
    if (!window) return fail(window.error());
    return cut(*window, beg_index, end_index);
}

}  // namespace kestrune::lcu::api
