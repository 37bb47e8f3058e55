// The process service: the page ends the program, or starts it anew and then ends.

#include <cstdint>
#include <string>
#include <vector>

#include "core/log.h"
#include "ipc/args.h"
#include "shell/services/service_row.h"
#include "updater/install.h"

namespace kestrune::shell {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::shell::services::process";

void quit(App::Impl& impl) {
    if (impl.closed) return;
    impl.closed = true;
    gtk_main_quit();
}

Result<ipc::Json> exit_with_code(App::Impl& impl, const ServiceCall& call) {
    impl.exit_code = TRY(ipc::decode_arg<std::int32_t>(call.args, call.operation, "code"));
    quit(impl);
    return done();
}

// The new process starts from the path the program started from (after an update the running
// image is no longer what it names) with the same arguments, and this one ends only once it
// runs. When it cannot start, an update installed for it is taken back and this one runs on.
Result<ipc::Json> restart(App::Impl& impl, const ServiceCall&) {
    if (impl.closed) return done();
    auto installed = take_installed_update(impl);
    const std::vector<std::string> args(impl.argv.begin() + (impl.argv.empty() ? 0 : 1), impl.argv.end());
    auto started =
        impl.executable.empty() ? fail("cannot find the program's own file") : updater::launch(impl.executable, args);
    if (!started) {
        std::string text = started.error();
        KLOG_ERROR(kLogTarget, "Restart failed: {}", text);
        if (installed) {
            if (auto back = updater::restore_previous(*installed); back) {
                KLOG_INFO(kLogTarget, "The previous program was put back");
                text += "; the previous program was put back";
            } else {
                KLOG_ERROR(kLogTarget, "{}", back.error());
                text += "; " + back.error();
            }
        }
        return fail(text);
    }
    if (installed) updater::drop_previous(*installed);
    quit(impl);
    return done();
}

constexpr ServiceRow kRows[] = {
    {"plugin:process|exit", Plugin::Process, exit_with_code},
    {"plugin:process|restart", Plugin::Process, restart},
};

}  // namespace

std::span<const ServiceRow> process_service() { return kRows; }

}  // namespace kestrune::shell
