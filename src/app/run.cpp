/*
 * Assembles the desktop shell and runs it. Logging comes first so that the later steps can log;
 * then the builder collects plugins, the asset scheme, the shared state, the command handler and
 * the set-up hook, and is consumed by the build. The event loop's status becomes the exit status.
 */
#include "app/run.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/setup.h"
#include "app/startup.h"
#include "asset/asset_request.h"
#include "command/dispatcher.h"
#include "context/app_context.h"
#include "context/page_files.h"
#include "shell/shell.h"
#include "state/app_state.h"

namespace kestrune::app {

int run_app(int argc, char** argv) {
    // A closed standard output or error must never end the process.
    std::signal(SIGPIPE, SIG_IGN);

    init_logging();
    log_banner();

    std::vector<std::string> args(argv, argv + argc);
    shell::ShellOptions options;
    // Starts at 1 to skip the program name. Only an exact match counts, and other arguments pass
    // through to the build untouched.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--automation") options.automation = true;
    }

    shell::ShellBuilder builder;
    builder.plugin(shell::Plugin::Updater)
        .plugin(shell::Plugin::Opener)
        .plugin(shell::Plugin::Http)
        .plugin(shell::Plugin::Process);
    builder.register_asynchronous_uri_scheme("asset", [](std::string path, ipc::SchemeResponder respond) {
        asset::handle_asset_request(std::move(path), std::move(respond));
    });
    // Static, so the state outlives this function's locals and does not end when run_app returns.
    static state::AppState state;
    builder.manage(state);
    builder.invoke_handler([](ipc::Invocation& invocation) {
        // A false result means that no command has this name, so the request is answered here with
        // an error.
        if (!command::dispatch_command(invocation))
            invocation.responder.answer(fail(command::command_not_found(invocation.name)));
    });
    builder.setup([](ipc::AppHandle app) { return setup_app(app); });

    context::AppContext context =
        context::build_app_context_or_exit(context::UpdaterSettings::from_environment(), context::page_files());

    auto app = std::move(builder).build(std::move(context), options, std::move(args));
    if (!app) {
        std::fprintf(stderr, "error while building the application: %s\n", app.error().c_str());
        return 101;
    }
    return (*app)->run();
}

}  // namespace kestrune::app
