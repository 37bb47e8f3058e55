/*
 * Maps a lobby participant and the slots nested in it onto C++ members. Member reaches PlayerSlot
 * through playerSlots, and the lobby's tables reach Member in turn, so these keys are needed
 * wherever a lobby lists a participant. The pointer argument serves to choose the overload and is
 * never read.
 */
#include "lcu/model/lobby_member.h"

#include "lcu/model/key_table.h"

namespace kestrune::lcu::model {

// perks is taken as a string, not as a nested object, so code that wants its contents has to
// interpret the text itself. The spell keys are spell1 and spell2 here, while a finished game's
// Participant has spell1Id and spell2Id, so the names can't be carried over.
const RecordTable& record_table(const PlayerSlot*) {
    static constexpr Field fields[] = {
        field<&PlayerSlot::champion_id>("championId"),
        field<&PlayerSlot::perks>("perks"),
        field<&PlayerSlot::position_preference>("positionPreference"),
        field<&PlayerSlot::skin_id>("skinId"),
        field<&PlayerSlot::spell1>("spell1"),
        field<&PlayerSlot::spell2>("spell2"),
    };
    static constexpr RecordTable table{"PlayerSlot", fields};
    return table;
}

// Bots and people share this table and no key is defaulted, so a person's entry must carry the bot
// keys too. intraSubteamPosition, memberData, strawberryMapId and subteamIndex are held as Json,
// which can take null or a value of another type; check the type before reading a number from
// them.
const RecordTable& record_table(const Member*) {
    static constexpr Field fields[] = {
        field<&Member::allowed_change_activity>("allowedChangeActivity"),
        field<&Member::allowed_invite_others>("allowedInviteOthers"),
        field<&Member::allowed_kick_others>("allowedKickOthers"),
        field<&Member::allowed_start_activity>("allowedStartActivity"),
        field<&Member::allowed_toggle_invite>("allowedToggleInvite"),
        field<&Member::auto_fill_eligible>("autoFillEligible"),
        field<&Member::auto_fill_protected_for_promos>("autoFillProtectedForPromos"),
        field<&Member::auto_fill_protected_for_remedy>("autoFillProtectedForRemedy"),
        field<&Member::auto_fill_protected_for_soloing>("autoFillProtectedForSoloing"),
        field<&Member::auto_fill_protected_for_streaking>("autoFillProtectedForStreaking"),
        field<&Member::bot_champion_id>("botChampionId"),
        field<&Member::bot_difficulty>("botDifficulty"),
        field<&Member::bot_id>("botId"),
        field<&Member::bot_position>("botPosition"),
        field<&Member::bot_uuid>("botUuid"),
        field<&Member::first_position_preference>("firstPositionPreference"),
        field<&Member::intra_subteam_position>("intraSubteamPosition"),
        field<&Member::is_bot>("isBot"),
        field<&Member::is_leader>("isLeader"),
        field<&Member::is_spectator>("isSpectator"),
        field<&Member::member_data>("memberData"),
        field<&Member::player_slots>("playerSlots"),
        field<&Member::puuid>("puuid"),
        field<&Member::ready>("ready"),
        field<&Member::second_position_preference>("secondPositionPreference"),
        field<&Member::show_ghosted_banner>("showGhostedBanner"),
        field<&Member::strawberry_map_id>("strawberryMapId"),
        field<&Member::subteam_index>("subteamIndex"),
        field<&Member::summoner_icon_id>("summonerIconId"),
        field<&Member::summoner_id>("summonerId"),
        field<&Member::summoner_internal_name>("summonerInternalName"),
        field<&Member::summoner_level>("summonerLevel"),
        field<&Member::summoner_name>("summonerName"),
        field<&Member::team_id>("teamId"),
    };
    static constexpr RecordTable table{"Member", fields};
    return table;
}

}  // namespace kestrune::lcu::model
