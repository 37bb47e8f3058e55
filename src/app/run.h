#pragma once
// The process entry's body: logging, banner, the shell assembled in order, the application
// context on its own thread, and the event loop.

namespace kestrune::app {

// Gives the process's exit status. "--automation" lets WebKitWebDriver drive the program.
[[nodiscard]] int run_app(int argc, char** argv);

}  // namespace kestrune::app
