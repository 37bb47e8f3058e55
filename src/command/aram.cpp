/*
 * Forwards both commands to the fandom operations with the application's managed state, returning
 * their results and errors unchanged.
 */
#include "command/aram.h"

#include "fandom/aram_commands.h"
#include "state/app_state.h"

namespace kestrune::command {

Result<std::optional<fandom::AramBalance>> get_aram_balance(ipc::AppHandle app, std::int32_t id) {
    return fandom::get_aram_balance(app.state(), id);
}

Result<std::string> update_fandom_data(ipc::AppHandle app) { return fandom::update_fandom_data(app.state()); }

}  // namespace kestrune::command
