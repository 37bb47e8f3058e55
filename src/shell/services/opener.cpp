// The opener service: a URL within the grant's scope goes to the system's handler.

#include <string>

#include <fmt/format.h>
#include <gio/gio.h>

#include "ipc/args.h"
#include "shell/services/service_row.h"

namespace kestrune::shell {
namespace {

Result<ipc::Json> open_url(App::Impl&, const ServiceCall& call) {
    const auto url = TRY(ipc::decode_arg<std::string>(call.args, call.operation, "url"));
    // A refusal or a failed launch returns from here as the operation's error.
    TRY_VOID(open_with_system(url, call.scope));
    return done();
}

constexpr ServiceRow kRows[] = {
    {"plugin:opener|open_url", Plugin::Opener, open_url},
};

}  // namespace

std::span<const ServiceRow> opener_service() { return kRows; }

Result<void> open_with_system(std::string_view url, const Scope& scope) {
    // The scope is tested here and not in open_url, because on_decide_policy calls this function
    // directly for clicked links.
    if (!url_in_scope(scope, url)) return fail(fmt::format("Not allowed to open url {}", url));
    GError* error = nullptr;
    // GIO takes a C string, and a string_view need not end in a null character.
    const std::string u(url);
    if (!g_app_info_launch_default_for_uri(u.c_str(), nullptr, &error)) {
        // Copied before g_error_free releases the text.
        std::string message = error ? error->message : "no handler";
        if (error) g_error_free(error);
        return fail(fmt::format("Failed to open {}: {}", url, message));
    }
    return ok();
}

}  // namespace kestrune::shell
