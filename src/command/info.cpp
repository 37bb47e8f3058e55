/*
 * Looks players up through the game client's summoner calls and encodes each record to JSON text
 * at once; a failed look-up keeps its error.
 */
#include "command/info.h"

#include "lcu/api/summoner.h"

namespace kestrune::command {

Result<RecordJson> get_my_summoner() { return to_record_json(lcu::api::fetch_current_summoner()); }

Result<RecordJson> get_summoner_by_name(const std::string& name) {
    return to_record_json(lcu::api::fetch_summoner_by_name(name));
}

Result<RecordJson> get_summoner_by_puuid(const std::string& puuid) {
    return to_record_json(lcu::api::fetch_summoner_by_puuid(puuid));
}

}  // namespace kestrune::command
