#pragma once
// fetch_fandom_aram_data: the wiki's champion data module page downloaded, its Lua source
// evaluated and read into ARAM records. Nothing is kept between calls.

#include <stop_token>
#include <string>

#include "core/result.h"
#include "fandom/aram_module.h"
#include "fandom/page_evaluation.h"

namespace kestrune::fandom {

// The page's address: KESTRUNE_FANDOM_URL, or the wiki's champion data module page.
inline constexpr const char* kFandomUrlVariable = "KESTRUNE_FANDOM_URL";
inline constexpr const char* kDefaultFandomUrl = "https://leagueoflegends.fandom.com/wiki/Module:ChampionData/data";
// A PEM root to trust for the page in place of the system's store (tests).
inline constexpr const char* kFandomCaFileVariable = "KESTRUNE_FANDOM_CA_FILE";

[[nodiscard]] std::string fandom_url();

// One GET of the page (redirects up to 10, https only, bounded in time and size), its text
// decoded by its charset, the first "pre.mw-code.mw-script" evaluated in a contained Lua
// state, the parse and the evaluation in a child process. Waits on the calling thread; a
// stopped task ends the request or the child.
[[nodiscard]] Result<AramBalanceMap> fetch_fandom_aram_data(std::stop_token stop = {});

// The same with another evaluator or other bounds (tests).
[[nodiscard]] Result<AramBalanceMap> fetch_fandom_aram_data(const PageEvaluation& evaluation, std::stop_token stop);

}  // namespace kestrune::fandom
