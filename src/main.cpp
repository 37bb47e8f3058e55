// The process entry of kestrune-app.

#include <cstdio>
#include <cstdlib>

#include "app/run.h"

int main(int argc, char** argv) {
    const int status = kestrune::app::run_app(argc, argv);
    // The background loops run on detached threads until the process ends: leave without
    // destroying the statics they may be using at this very moment.
    std::fflush(nullptr);
    std::_Exit(status);
}
