// The process service: the page ends the program, or ends it to be started again.

#include <cstdint>

#include "ipc/args.h"
#include "shell/services/service_row.h"

namespace kestrune::shell {
namespace {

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

Result<ipc::Json> restart(App::Impl& impl, const ServiceCall&) {
    impl.restart = true;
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
