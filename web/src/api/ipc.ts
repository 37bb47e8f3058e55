// Typed functions for the settings, game-data, player-record and tag-rule commands; each is
// one `call` of the command map (commands.ts).
import { call, type PlayerName } from './commands'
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

export type { PlayerName }

/** Stores a setting as given; a caller that wants the wrapped form passes {value}. */
export async function putConfig(key: string, value: unknown): Promise<void> {
  await call('put_config', { key, value })
}

/** The stored value exactly as the backend answers it (plain settings such as "theme"). */
export function readConfig(key: string): Promise<unknown> {
  return call('get_config', { key })
}

/** The member "value" of a wrapped setting; undefined for anything else. */
export async function getConfig(key: string): Promise<unknown> {
  const stored = await readConfig(key)
  if (stored !== null && typeof stored === 'object' && !Array.isArray(stored) && 'value' in stored) {
    return (stored as { value: unknown }).value
  }
  return undefined
}

export function getGameModes(): Promise<GameModeOption[]> {
  return call('get_game_modes')
}

export function getChampionOptions(): Promise<ChampionOption[]> {
  return call('get_champion_options')
}

export function getSummonerByName(name: PlayerName): Promise<Summoner> {
  return call('get_summoner_by_name', { name })
}

export function getRankByName(name: PlayerName): Promise<Rank> {
  return call('get_rank_by_name', { name })
}

export function getPlatformNameByName(name: PlayerName): Promise<string> {
  return call('get_platform_name_by_name', { name })
}

export function getWinRateByNameMode(name: PlayerName, mode: number): Promise<WinRate> {
  return call('get_win_rate_by_name_mode', { name, mode })
}

export function getUserTagByName(name: PlayerName, mode: number): Promise<UserTag> {
  return call('get_user_tag_by_name', { name, mode })
}

export function getMatchHistoryByName(name: PlayerName, begIndex: number, endIndex: number): Promise<MatchHistory> {
  return call('get_match_history_by_name', { name, begIndex, endIndex })
}

export function getFilterMatchHistoryByName(
  name: PlayerName,
  begIndex: number,
  endIndex: number,
  filterQueueId: number,
  filterChampionId: number,
): Promise<MatchHistory> {
  return call('get_filter_match_history_by_name', {
    name,
    begIndex,
    endIndex,
    filterQueueId,
    filterChampionId,
  })
}

export function getAllTagConfigs(): Promise<TagConfig[]> {
  return call('get_all_tag_configs')
}

export async function saveTagConfigs(configs: TagConfig[]): Promise<void> {
  await call('save_tag_configs', { configs })
}
