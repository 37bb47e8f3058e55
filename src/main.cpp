// The process entry of kestrune-app.

#include <csignal>

#include "app/startup.h"
#include "state/app_state.h"

int main() {
    // A closed standard output or error must never end the process.
    std::signal(SIGPIPE, SIG_IGN);

    kestrune::app::init_logging();
    kestrune::app::log_banner();

    static kestrune::AppState state;
    (void)state;
    return 0;
}
