/*
 * Builds the built-in tag rules in code, as a new list on each call, so a caller may change its
 * copy freely. Two helpers fill the common parts: one sets what every built-in rule shares, the
 * other adds the condition used by the champion rules. The order of the list matters, since the
 * player tag evaluates rules in list order and its tags come out in that order.
 */
#include "analysis/user_tag/default_tag_configs.h"

#include <string>
#include <utility>

namespace kestrune::analysis::user_tag {

namespace {

// The ranked queues: solo/duo and flex.
const QueueIds kRanked = {420, 440};

// Every rule made here is enabled, global in scope, marked as a default and triggered by a single
// condition; callers choose only the texts, the good flag and that condition.
TagConfig built_in(std::string id, std::string name, std::string desc, bool good, TagCondition condition) {
    return TagConfig{
        .id = std::move(id),
        .name = std::move(name),
        .desc = std::move(desc),
        .good = good,
        .enabled = true,
        .scope = TagScope::global(),
        .triggers = {{std::move(condition)}},
        .is_default = true,
    };
}

// The condition compares a count, not a share: "championGames" must reach 5, with the ranked
// queues as its mode filter.
TagConfig champion_rule(std::string id, std::string name, std::int32_t champion_id) {
    return built_in(std::move(id), std::move(name), "该玩家使用上述英雄比例较高", false,
                    TagStatCondition{
                        .metric = "championGames",
                        .op = ">=",
                        .value = 5.0,
                        .champion_id = champion_id,
                        .mode_filter = kRanked,
                        .mode_exclude = std::nullopt,
                    });
}

}  // namespace

std::vector<TagConfig> default_tag_configs() {
    std::vector<TagConfig> rules;
    rules.push_back(built_in("default_streak_win", "{N}连胜", "最近胜率较高的大腿玩家哦", true,
                             WinStreak{{.min = 3, .mode_filter = kRanked, .champion_id = {}}}));
    rules.push_back(built_in("default_streak_loss", "{N}连败", "最近连败的玩家哦", false,
                             LoseStreak{{.min = 3, .mode_filter = kRanked, .champion_id = {}}}));
    // The ranked queues are excluded here, where the other rules filter for them. The comparison
    // is strict: a count of 10 does not meet it, 11 does.
    rules.push_back(built_in("default_casual", "娱乐", "排位比例较少的玩家哦,请宽容一点", false,
                             TagStatCondition{
                                 .metric = "gameCount",
                                 .op = ">",
                                 .value = 10.0,
                                 .champion_id = std::nullopt,
                                 .mode_filter = std::nullopt,
                                 .mode_exclude = kRanked,
                             }));
    rules.push_back(champion_rule("default_special_smolder", "小火龙", 901));
    rules.push_back(champion_rule("default_special_kayn", "凯隐", 141));
    rules.push_back(champion_rule("default_special_kayle", "天使", 10));
    return rules;
}

}  // namespace kestrune::analysis::user_tag
