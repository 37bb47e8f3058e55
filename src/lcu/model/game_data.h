#pragma once
// Entries of the client's game-data lists (champion summary, items, summoner spells).
// Decoded only, as whole documents of lists.

#include <cstdint>
#include <string>

#include "core/record/record_table.h"

namespace kestrune::lcu::model {

struct Champion {
    std::int64_t id = 0;               // "id"
    std::string name;                  // "name"
    std::string description;           // "description"
    std::string alias;                 // "alias"
    std::string content_id;            // "contentId"
    std::string square_portrait_path;  // "squarePortraitPath"

    friend bool operator==(const Champion&, const Champion&) = default;
};

struct Item {
    std::int64_t id = 0;    // "id"
    std::string icon_path;  // "iconPath"

    friend bool operator==(const Item&, const Item&) = default;
};

// Same keys as Item; a kind of its own for its messages.
struct Spell {
    std::int64_t id = 0;    // "id"
    std::string icon_path;  // "iconPath"

    friend bool operator==(const Spell&, const Spell&) = default;
};

const record::RecordTable& record_table(const Champion*);
const record::RecordTable& record_table(const Item*);
const record::RecordTable& record_table(const Spell*);

}  // namespace kestrune::lcu::model
