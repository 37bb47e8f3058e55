#pragma once
// The entries of the page's mode and champion pickers.

#include <cstdint>
#include <string>

#include "core/record/record_table.h"

namespace kestrune::command {

struct GameModeOption {
    std::string label;
    std::int32_t value = 0;  // a queue id; 0 is every mode

    friend bool operator==(const GameModeOption&, const GameModeOption&) = default;
};

struct ChampionOption {
    std::string label;       // the champion's "name"
    std::int64_t value = 0;  // its "id"
    std::string real_name;   // its "description"
    std::string nickname;    // "{nicknames or alias} ({alias})"

    friend bool operator==(const ChampionOption&, const ChampionOption&) = default;
};

// Keys in declared order: "label", "value" (and "realName", "nickname").
const record::RecordTable& record_table(const GameModeOption*);
const record::RecordTable& record_table(const ChampionOption*);

}  // namespace kestrune::command

namespace kestrune::record {
template <>
inline constexpr bool encode_only<command::GameModeOption> = true;
template <>
inline constexpr bool encode_only<command::ChampionOption> = true;
}  // namespace kestrune::record
