#pragma once
// The first steps of the process entry: the level variable, the logger and the banner.

namespace kestrune::app {

// Sets the level variable's default and installs the logger. Call before any thread starts.
void init_logging();

// Logs the five-line start banner under the target kestrune_app.
void log_banner();

}  // namespace kestrune::app
