#pragma once
// The managed state of the application: created once at start, never replaced. It holds the
// ARAM store and nothing else; the wiki's code takes it as that store.

#include "fandom/aram_store.h"

namespace kestrune::state {

struct AppState : fandom::AramStore {};

}  // namespace kestrune::state
