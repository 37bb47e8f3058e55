// One typed function per native command, so the bridge is called from here only.
import { invoke } from './shell'
import type {
  ChampionOption,
  GameModeOption,
  MatchHistory,
  Rank,
  Summoner,
  UserTag,
  WinRate,
} from './types'

// The player as the record address names it: game name, "#", tag line, never
// split. Undefined when the address has no "name": the key is then left out and
// the backend refuses the call with its argument error.
export type PlayerName = string | undefined

/** Stores a setting as given; a caller that wants the wrapped form passes {value}. */
export async function putConfig(key: string, value: unknown): Promise<void> {
  await invoke<null>('put_config', { key, value })
}

/** The stored value exactly as the backend answers it (plain settings such as "theme"). */
export function readConfig(key: string): Promise<unknown> {
  return invoke<unknown>('get_config', { key })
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
  return invoke<GameModeOption[]>('get_game_modes')
}

export function getChampionOptions(): Promise<ChampionOption[]> {
  return invoke<ChampionOption[]>('get_champion_options')
}

export function getSummonerByName(name: PlayerName): Promise<Summoner> {
  return invoke<Summoner>('get_summoner_by_name', { name })
}

export function getRankByName(name: PlayerName): Promise<Rank> {
  return invoke<Rank>('get_rank_by_name', { name })
}

export function getPlatformNameByName(name: PlayerName): Promise<string> {
  return invoke<string>('get_platform_name_by_name', { name })
}

export function getWinRateByNameMode(name: PlayerName, mode: number): Promise<WinRate> {
  return invoke<WinRate>('get_win_rate_by_name_mode', { name, mode })
}

export function getUserTagByName(name: PlayerName, mode: number): Promise<UserTag> {
  return invoke<UserTag>('get_user_tag_by_name', { name, mode })
}

export function getMatchHistoryByName(name: PlayerName, begIndex: number, endIndex: number): Promise<MatchHistory> {
  return invoke<MatchHistory>('get_match_history_by_name', { name, begIndex, endIndex })
}

export function getFilterMatchHistoryByName(
  name: PlayerName,
  begIndex: number,
  endIndex: number,
  filterQueueId: number,
  filterChampionId: number,
): Promise<MatchHistory> {
  return invoke<MatchHistory>('get_filter_match_history_by_name', {
    name,
    begIndex,
    endIndex,
    filterQueueId,
    filterChampionId,
  })
}
