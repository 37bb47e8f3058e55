/*
 * Ties the keys of a ranked-standing document to struct members, with one static table per record
 * type. The three overloads differ only in the type of their unnamed pointer parameter, whose
 * value is not read, so a null pointer of the right type is enough to pick a table. The records
 * nest: Rank holds a QueueMap, which holds two QueueInfo values.
 */
#include "lcu/model/rank.h"

#include "lcu/model/key_table.h"

namespace kestrune::lcu::model {

const RecordTable& record_table(const QueueInfo*) {
    static constexpr Field fields[] = {
        field<&QueueInfo::queue_type>("queueType"),
        field<&QueueInfo::queue_type_cn>("queueTypeCn", defaulted),
        field<&QueueInfo::division>("division"),
        field<&QueueInfo::tier>("tier"),
        field<&QueueInfo::tier_cn>("tierCn", defaulted),
        field<&QueueInfo::highest_division>("highestDivision"),
        field<&QueueInfo::highest_tier>("highestTier"),
        field<&QueueInfo::is_provisional>("isProvisional"),
        field<&QueueInfo::league_points>("leaguePoints"),
        field<&QueueInfo::losses>("losses"),
        field<&QueueInfo::wins>("wins"),
    };
    // Static storage keeps the returned reference valid after the call.
    static constexpr RecordTable table{"QueueInfo", fields};
    return table;
}

const RecordTable& record_table(const QueueMap*) {
    static constexpr Field fields[] = {
        field<&QueueMap::ranked_solo_5x5>("RANKED_SOLO_5x5"),
        field<&QueueMap::ranked_flex_sr>("RANKED_FLEX_SR"),
    };
    static constexpr RecordTable table{"QueueMap", fields};
    return table;
}

const RecordTable& record_table(const Rank*) {
    static constexpr Field fields[] = {field<&Rank::queue_map>("queueMap")};
    static constexpr RecordTable table{"Rank", fields};
    return table;
}

}  // namespace kestrune::lcu::model
