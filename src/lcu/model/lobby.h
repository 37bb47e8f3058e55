#pragma once
// The lobby ("lol-lobby/v2/lobby") and its game configuration. Decoded only: never
// encoded, cached, logged or sent to the page ("multiUserChatPassword" is a secret).

#include <cstdint>
#include <string>
#include <vector>

#include "core/record/record_table.h"
#include "lcu/model/lobby_member.h"

namespace kestrune::lcu::model {

using Json = record::Json;

// Keys in the client's alphabetical order; every one required.
struct GameConfig {
    std::vector<Json> allowable_premade_sizes;            // "allowablePremadeSizes"
    std::string custom_lobby_name;                        // "customLobbyName"
    std::string custom_mutator_name;                      // "customMutatorName"
    std::vector<Json> custom_rewards_disabled_reasons;    // "customRewardsDisabledReasons"
    std::string custom_spectator_policy;                  // "customSpectatorPolicy"
    std::vector<Json> custom_spectators;                  // "customSpectators"
    std::vector<Member> custom_team_100;                  // "customTeam100"
    std::vector<Member> custom_team_200;                  // "customTeam200"
    std::string game_mode;                                // "gameMode"
    bool is_custom = false;                               // "isCustom"
    bool is_lobby_full = false;                           // "isLobbyFull"
    bool is_team_builder_managed = false;                 // "isTeamBuilderManaged"
    std::int32_t map_id = 0;                              // "mapId"
    std::int32_t max_human_players = 0;                   // "maxHumanPlayers"
    std::int32_t max_lobby_size = 0;                      // "maxLobbySize"
    std::int32_t max_team_size = 0;                       // "maxTeamSize"
    std::string pick_type;                                // "pickType"
    bool premade_size_allowed = false;                    // "premadeSizeAllowed"
    std::int32_t queue_id = 0;                            // "queueId"
    bool should_force_scarce_position_selection = false;  // "shouldForceScarcePositionSelection"
    bool show_position_selector = false;                  // "showPositionSelector"
    bool show_quick_play_slot_selection = false;          // "showQuickPlaySlotSelection"
};

struct Lobby {
    bool can_start_activity = false;       // "canStartActivity"
    GameConfig game_config;                // "gameConfig"
    std::vector<Json> invitations;         // "invitations"
    Member local_member;                   // "localMember"
    std::vector<Member> members;           // "members"
    Json muc_jwt_dto;                      // "mucJwtDto"
    std::string multi_user_chat_id;        // "multiUserChatId"
    std::string multi_user_chat_password;  // "multiUserChatPassword": secret, never log or show
    std::string party_id;                  // "partyId"
    std::string party_type;                // "partyType"
    std::vector<Json> popular_champions;   // "popularChampions"
    Json restrictions;                     // "restrictions"
    std::vector<Json> scarce_positions;    // "scarcePositions"
    Json warnings;                         // "warnings"
};

const record::RecordTable& record_table(const GameConfig*);
const record::RecordTable& record_table(const Lobby*);

}  // namespace kestrune::lcu::model

namespace kestrune::record {
template <>
inline constexpr bool decode_only<lcu::model::GameConfig> = true;
template <>
inline constexpr bool decode_only<lcu::model::Lobby> = true;
}  // namespace kestrune::record
