/*
 * Maps the lobby document and its game configuration onto C++ members. The Lobby table leads to
 * GameConfig for gameConfig and to Member for localMember and members, and GameConfig leads to
 * Member again for the two custom teams, so a change to Member's keys is felt in four places.
 */
#include "lcu/model/lobby.h"

#include "lcu/model/key_table.h"

namespace kestrune::lcu::model {

// Lists with Json elements keep them as raw JSON, so this table does not fix their shape:
// allowablePremadeSizes could hold numbers or objects alike. The two team lists differ, as their
// elements have to satisfy Member's own table.
const RecordTable& record_table(const GameConfig*) {
    static constexpr Field fields[] = {
        field<&GameConfig::allowable_premade_sizes>("allowablePremadeSizes"),
        field<&GameConfig::custom_lobby_name>("customLobbyName"),
        field<&GameConfig::custom_mutator_name>("customMutatorName"),
        field<&GameConfig::custom_rewards_disabled_reasons>("customRewardsDisabledReasons"),
        field<&GameConfig::custom_spectator_policy>("customSpectatorPolicy"),
        field<&GameConfig::custom_spectators>("customSpectators"),
        field<&GameConfig::custom_team_100>("customTeam100"),
        field<&GameConfig::custom_team_200>("customTeam200"),
        field<&GameConfig::game_mode>("gameMode"),
        field<&GameConfig::is_custom>("isCustom"),
        field<&GameConfig::is_lobby_full>("isLobbyFull"),
        field<&GameConfig::is_team_builder_managed>("isTeamBuilderManaged"),
        field<&GameConfig::map_id>("mapId"),
        field<&GameConfig::max_human_players>("maxHumanPlayers"),
        field<&GameConfig::max_lobby_size>("maxLobbySize"),
        field<&GameConfig::max_team_size>("maxTeamSize"),
        field<&GameConfig::pick_type>("pickType"),
        field<&GameConfig::premade_size_allowed>("premadeSizeAllowed"),
        field<&GameConfig::queue_id>("queueId"),
        field<&GameConfig::should_force_scarce_position_selection>("shouldForceScarcePositionSelection"),
        field<&GameConfig::show_position_selector>("showPositionSelector"),
        field<&GameConfig::show_quick_play_slot_selection>("showQuickPlaySlotSelection"),
    };
    static constexpr RecordTable table{"GameConfig", fields};
    return table;
}

// The chat password is the one field marked Secret::Yes. That mark is the third argument, so
// Presence::Required has to be spelled out before it; the other fields leave both to their
// defaults. Keep the mark when editing the entry, since the member's type, a plain std::string,
// does not show that it is secret.
const RecordTable& record_table(const Lobby*) {
    static constexpr Field fields[] = {
        field<&Lobby::can_start_activity>("canStartActivity"),
        field<&Lobby::game_config>("gameConfig"),
        field<&Lobby::invitations>("invitations"),
        field<&Lobby::local_member>("localMember"),
        field<&Lobby::members>("members"),
        field<&Lobby::muc_jwt_dto>("mucJwtDto"),
        field<&Lobby::multi_user_chat_id>("multiUserChatId"),
        field<&Lobby::multi_user_chat_password>("multiUserChatPassword", Presence::Required, Secret::Yes),
        field<&Lobby::party_id>("partyId"),
        field<&Lobby::party_type>("partyType"),
        field<&Lobby::popular_champions>("popularChampions"),
        field<&Lobby::restrictions>("restrictions"),
        field<&Lobby::scarce_positions>("scarcePositions"),
        field<&Lobby::warnings>("warnings"),
    };
    static constexpr RecordTable table{"Lobby", fields};
    return table;
}

}  // namespace kestrune::lcu::model
