#include "lcu/api/summoner.h"

#include <fmt/format.h>

#include "core/single_flight.h"
#include "core/text.h"
#include "lcu/api/request.h"

namespace kestrune::lcu::api {

namespace {

constexpr std::size_t kSummonerCapacity = 500;

// Concurrent look-ups of one key share one request.
SingleFlight<std::string, Result<model::Summoner>>& summoner_flights() {
    static SingleFlight<std::string, Result<model::Summoner>> flights;
    return flights;
}

// Looks `key` up, else asks the client at `path` and keeps only a success.
Result<model::Summoner> cached_lookup(const std::string& key, const std::string& path) {
    auto& cache = summoner_cache();
    if (auto hit = cache.get(key)) return *std::move(hit);
    return summoner_flights().run(key, [&]() -> Result<model::Summoner> {
        if (auto hit = cache.get(key)) return *std::move(hit);
        auto summoner = detail::get_record<model::Summoner>(path);
        if (summoner) cache.insert(key, *summoner);
        return summoner;
    });
}

}  // namespace

SummonerCache& summoner_cache() {
    static SummonerCache cache(SummonerCache::Options{.capacity = kSummonerCapacity, .time_to_live = std::nullopt});
    return cache;
}

Result<model::Summoner> fetch_current_summoner() {
    return detail::get_record<model::Summoner>("lol-summoner/v1/current-summoner");
}

Result<model::Summoner> fetch_summoner_by_name(std::string_view name) {
    // A query value: percent-encoding keeps "#", blanks and "&" inside it.
    return cached_lookup(std::string(name),
                         fmt::format("lol-summoner/v1/summoners/?name={}", text::percent_encode(name)));
}

Result<model::Summoner> fetch_summoner_by_puuid(std::string_view puuid) {
    return cached_lookup(std::string(puuid),
                         fmt::format("lol-summoner/v2/summoners/puuid/{}", detail::path_segment(puuid)));
}

}  // namespace kestrune::lcu::api
