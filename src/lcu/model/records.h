#pragma once
// Every client record and the codec, for callers that use many of them.

#include "core/record/codec.h"
#include "lcu/model/champ_select.h"
#include "lcu/model/game_data.h"
#include "lcu/model/gameflow_session.h"
#include "lcu/model/lobby.h"
#include "lcu/model/lobby_member.h"
#include "lcu/model/match_history.h"
#include "lcu/model/participant.h"
#include "lcu/model/rank.h"
#include "lcu/model/summoner.h"
#include "lcu/model/team_share.h"
