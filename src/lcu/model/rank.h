#pragma once
// A player's ranked standing in the two queues the page shows.

#include <cstdint>
#include <string>

#include "core/record/record_table.h"

namespace kestrune::lcu::model {

struct QueueInfo {
    std::string queue_type;          // "queueType"
    std::string queue_type_cn;       // "queueTypeCn", defaulted; display name filled by the analysis
    std::string division;            // "division"
    std::string tier;                // "tier"
    std::string tier_cn;             // "tierCn", defaulted; display name filled by the analysis
    std::string highest_division;    // "highestDivision"
    std::string highest_tier;        // "highestTier"
    bool is_provisional = false;     // "isProvisional"
    std::int32_t league_points = 0;  // "leaguePoints"
    std::int32_t losses = 0;         // "losses"
    std::int32_t wins = 0;           // "wins"

    friend bool operator==(const QueueInfo&, const QueueInfo&) = default;
};

struct QueueMap {
    QueueInfo ranked_solo_5x5;  // "RANKED_SOLO_5x5"
    QueueInfo ranked_flex_sr;   // "RANKED_FLEX_SR"

    friend bool operator==(const QueueMap&, const QueueMap&) = default;
};

struct Rank {
    QueueMap queue_map;  // "queueMap"

    friend bool operator==(const Rank&, const Rank&) = default;
};

const record::RecordTable& record_table(const QueueInfo*);
const record::RecordTable& record_table(const QueueMap*);
const record::RecordTable& record_table(const Rank*);

}  // namespace kestrune::lcu::model
