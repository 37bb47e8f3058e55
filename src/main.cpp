// The process entry of kestrune-app.

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "app/run.h"
#include "fandom/page_evaluation.h"

int main(int argc, char** argv) {
    // glibc gives every thread that allocates an arena of its own and keeps what each one
    // freed; the fetch and analysis workers would each hold their high-water mark for good.
    // Two arenas keep that to one shared pool; the set-up happens before any thread starts.
    mallopt(M_ARENA_MAX, 2);
    // The wiki page's parse and module run in a child of ours, before anything else starts.
    if (kestrune::fandom::is_evaluator_call(argc, argv))
        std::_Exit(kestrune::fandom::run_wiki_page_evaluator(argc, argv));
    const int status = kestrune::app::run_app(argc, argv);
    // The background loops run on detached threads until the process ends: leave without
    // destroying the statics they may be using at this very moment.
    std::fflush(nullptr);
    std::_Exit(status);
}
