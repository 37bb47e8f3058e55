// The updater service. This build has no updater yet: every operation the page may call
// answers so.

#include "shell/services/service_row.h"

namespace kestrune::shell {
namespace {

Result<ipc::Json> not_available(App::Impl&, const ServiceCall&) {
    return fail("The updater is not available in this build yet");
}

constexpr ServiceRow kRows[] = {
    {"plugin:updater|check", Plugin::Updater, not_available},
    {"plugin:updater|download", Plugin::Updater, not_available},
    {"plugin:updater|install", Plugin::Updater, not_available},
    {"plugin:updater|download_and_install", Plugin::Updater, not_available},
};

}  // namespace

std::span<const ServiceRow> updater_service() { return kRows; }

}  // namespace kestrune::shell
