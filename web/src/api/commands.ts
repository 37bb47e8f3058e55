// Every command of the native side with its arguments and its answer. The page
// calls them only through `call` (shell.ts), so a misspelt command name or
// argument key, or a wrongly typed argument, fails the type check.
import type { AramBalance } from './session'
import type {
  ChampionOption,
  GameModeOption,
  MatchHistory,
  Rank,
  Summoner,
  TagConfig,
  UserTag,
  WinRate,
} from './types'

// The player as the record address names it: game name, "#", tag line, never
// split. Undefined when the address has no "name": the key is then left out and
// the backend refuses the call with its argument error.
export type PlayerName = string | undefined

export type NoArgs = Record<string, never>

export type CommandMap = {
  get_config: { args: { key: string }; result: unknown }
  put_config: { args: { key: string; value: unknown }; result: null }
  get_game_modes: { args: NoArgs; result: GameModeOption[] }
  get_champion_options: { args: NoArgs; result: ChampionOption[] }
  get_my_summoner: { args: NoArgs; result: Summoner }
  get_summoner_by_name: { args: { name: PlayerName }; result: Summoner }
  get_summoner_by_puuid: { args: { puuid: string }; result: Summoner }
  get_rank_by_name: { args: { name: PlayerName }; result: Rank }
  get_platform_name_by_name: { args: { name: PlayerName }; result: string }
  get_win_rate_by_name_mode: { args: { name: PlayerName; mode: number }; result: WinRate }
  get_win_rate_by_puuid_mode: { args: { puuid: string; mode: number }; result: WinRate }
  get_match_history_by_name: { args: { name: PlayerName; begIndex: number; endIndex: number }; result: MatchHistory }
  get_match_history_by_puuid: { args: { puuid: string; begIndex: number; endIndex: number }; result: MatchHistory }
  get_filter_match_history_by_name: {
    args: { name: PlayerName; begIndex: number; endIndex: number; filterQueueId: number; filterChampionId: number }
    result: MatchHistory
  }
  get_user_tag_by_name: { args: { name: PlayerName; mode: number }; result: UserTag }
  get_user_tag_by_puuid: { args: { puuid: string; mode: number }; result: UserTag }
  get_all_tag_configs: { args: NoArgs; result: TagConfig[] }
  save_tag_configs: { args: { configs: TagConfig[] }; result: null }
  // The analysis answers through its events; the call itself only starts it.
  get_session_data: { args: NoArgs; result: null }
  // Null when the wiki's data has no record of the champion.
  get_aram_balance: { args: { id: number }; result: AramBalance | null }
  // The outcome as a text; a failed fetch rejects.
  update_fandom_data: { args: NoArgs; result: string }
}

export type CommandName = keyof CommandMap
export type CommandArgs<C extends CommandName> = CommandMap[C]['args']
export type CommandResult<C extends CommandName> = CommandMap[C]['result']
