// The test binary doubles as the wiki page's evaluator, as the program does, so that the
// fetch's default child (the running executable) is this very binary.

#include <cstdlib>

#include <gtest/gtest.h>

#include "fandom/page_evaluation.h"

int main(int argc, char** argv) {
    if (kestrune::fandom::is_evaluator_call(argc, argv))
        std::_Exit(kestrune::fandom::run_wiki_page_evaluator(argc, argv));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
