#pragma once
// The entries of the page's mode and champion pickers.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrune::command {

struct GameModeOption {
    std::string label;
    std::int32_t value = 0;  // a queue id; 0 is every mode

    friend bool operator==(const GameModeOption&, const GameModeOption&) = default;
};

struct ChampionOption {
    std::string label;      // the champion's "name"
    std::int64_t value = 0;  // its "id"
    std::string real_name;  // its "description"
    std::string nickname;   // "{nicknames or alias} ({alias})"

    friend bool operator==(const ChampionOption&, const ChampionOption&) = default;
};

// Keys in declared order: "label", "value" (and "realName", "nickname").
void to_json(nlohmann::ordered_json& json, const GameModeOption& option);
void to_json(nlohmann::ordered_json& json, const ChampionOption& option);

}  // namespace kestrune::command
