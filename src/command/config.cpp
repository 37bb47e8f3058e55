/*
 * Serves the page's reads and writes of single settings and builds the entries of its two pickers.
 * The setting calls pass through to the config layer, a write first turning the page's JSON into a
 * settings value. The picker lists are built afresh on each call from the queue-name table and the
 * champion map, and the record tables give the JSON keys their fields are written under.
 */
#include "command/config.h"

#include <algorithm>

#include <fmt/format.h>

#include "analysis/match_history/display_names.h"
#include "command/champion_nicknames.h"
#include "command/page_contract.h"
#include "config/settings_store.h"
#include "config/value.h"
#include "lcu/api/asset.h"

namespace kestrune::command {

// The unnamed pointer only selects the overload by type and is never read.
const record::RecordTable& record_table(const GameModeOption*) {
    static constexpr record::Field fields[] = {
        record::field<&GameModeOption::label>("label"),
        record::field<&GameModeOption::value>("value"),
    };
    static constexpr record::RecordTable table{"GameModeOption", fields};
    return table;
}

const record::RecordTable& record_table(const ChampionOption*) {
    static constexpr record::Field fields[] = {
        record::field<&ChampionOption::label>("label"),
        record::field<&ChampionOption::value>("value"),
        record::field<&ChampionOption::real_name>("realName"),
        record::field<&ChampionOption::nickname>("nickname"),
    };
    static constexpr record::RecordTable table{"ChampionOption", fields};
    return table;
}

Result<config::Value> get_config(const std::string& key) { return config::get_config_value(key); }

Result<void> put_config(const std::string& key, const Json& value) {
    // Only nesting deeper than the settings file can hold fails here.
    auto decoded = config::Value::from_json(value);
    // Returning here leaves the stored value as it was.
    if (!decoded) return fail(invalid_args("value", "put_config", decoded.error()));
    return config::put_config_value(key, std::move(*decoded));
}

Result<std::vector<GameModeOption>> get_game_modes() {
    std::vector<GameModeOption> options;
    for (const auto& [queue_id, name] : analysis::queue_name_map()) {
        // Queue 0 is skipped so that the entry added below is the only one with that value.
        if (queue_id != 0) options.push_back({std::string(name), queue_id});
    }
    std::ranges::sort(options, {}, &GameModeOption::value);
    // Added after the sort, so it stands first whatever the ids are: a table with 450, 0 and 420
    // gives 0, 420, 450.
    options.insert(options.begin(), GameModeOption{"全部", 0});
    return options;
}

Result<std::vector<ChampionOption>> get_champion_options() {
    std::vector<ChampionOption> options;
    lcu::api::champion_map().for_each([&](const lcu::model::Champion& champion) {
        if (champion.name.find("末日人机") != std::string::npos) return;  // the doom bots' entries
        // The table is keyed by the id's low 16 bits read as a signed number.
        const auto key = static_cast<std::int16_t>(static_cast<std::uint16_t>(champion.id & 0xFFFF));
        // Id 65537 looks up key 1 and id 65535 looks up key -1, while the option below keeps the
        // full id. Without nicknames the alias shows twice, as in "Annie (Annie)".
        const std::string_view first = find_champion_nicknames(key).value_or(champion.alias);
        options.push_back(ChampionOption{
            .label = champion.name,
            .value = champion.id,
            .real_name = champion.description,
            .nickname = fmt::format("{} ({})", first, champion.alias),
        });
    });
    return options;
}

}  // namespace kestrune::command
