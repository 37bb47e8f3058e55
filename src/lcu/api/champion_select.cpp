/*
 * Reads the champion-select session through a one-second cache, and sends action updates and the
 * ready-check accept straight to the client. The writes leave the cache alone, so a session read
 * just after a patch can still show the state before it.
 */
#include "lcu/api/champion_select.h"

#include <chrono>

#include <fmt/format.h>

#include "lcu/api/request.h"

namespace kestrune::lcu::api {

ChampSelectSessionCache& champ_select_session_cache() {
    static ChampSelectSessionCache cache(std::chrono::seconds(1));
    return cache;
}

Result<model::SelectSession> fetch_champ_select_session() {
    if (auto fresh = champ_select_session_cache().get()) return *std::move(fresh);
    // A failure keeps the older session, which is never served again once stale.
    auto session = detail::get_record<model::SelectSession>("lol-champ-select/v1/session");
    // Only a success is stored, so a failed request does not restart the old value's age.
    if (session) champ_select_session_cache().store(*session);
    return session;
}

Result<void> patch_champ_select_action(std::int32_t action_id, std::int32_t champion_id, const std::string& type,
                                       Choice choice) {
    // LockIn sends completed as true, Hover as false; the other fields are the same for both.
    const model::ActionPatch body{.champion_id = champion_id, .type = type, .completed = choice == Choice::LockIn};
    return util::lcu_patch(fmt::format("lol-champ-select/v1/session/actions/{}", action_id),
                           Result<std::string>(record::encode_record(body)));
}

Result<void> accept_ready_check() {
    return util::lcu_post("lol-matchmaking/v1/ready-check/accept", Result<std::string>("null"));
}

}  // namespace kestrune::lcu::api
