#pragma once
// A tag that a rule gave a player, as the page shows it.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kestrune::user_tag {

struct RankTag {
    bool good = false;
    std::string tag_name;  // "tagName": the rule's name with "{N}" replaced
    std::string tag_desc;  // "tagDesc"

    bool operator==(const RankTag&) const = default;
};

// {"good":…,"tagName":…,"tagDesc":…}
void to_json(nlohmann::ordered_json& out, const RankTag& tag);

}  // namespace kestrune::user_tag
