#pragma once
// A tag that a rule gave a player, as the page shows it.

#include <string>

#include "core/record/record_table.h"

namespace kestrune::analysis::user_tag {

struct RankTag {
    bool good = false;
    std::string tag_name;  // "tagName": the rule's name with "{N}" replaced
    std::string tag_desc;  // "tagDesc"

    bool operator==(const RankTag&) const = default;
};

// {"good":…,"tagName":…,"tagDesc":…}
const record::RecordTable& record_table(const RankTag*);

}  // namespace kestrune::analysis::user_tag
