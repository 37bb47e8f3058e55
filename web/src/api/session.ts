// The live-game page's part of the page contract: the session analysis's
// commands and events, the records they carry, and one typed function each.
import { dropRepeatedTexts, invoke, listen, type EventHandler, type Unlisten } from './shell'
import type { MatchHistory, OneGamePlayer, Rank, Summoner, UserTag } from './types'

export type PreGroupMarker = { name: string; type: string }

export type SessionSummoner = {
  championId: number
  championKey: string
  summoner: Summoner
  matchHistory: MatchHistory
  userTag: UserTag
  rank: Rank
  meetGames: OneGamePlayer[]
  preGroupMarkers: PreGroupMarker
  isLoading: boolean
}

export type SessionData = {
  phase: string
  type: string
  typeCn: string
  queueId: number
  teamOne: SessionSummoner[]
  teamTwo: SessionSummoner[]
}

export type PlayerUpdateEvent = {
  index: number
  total: number
  player: SessionSummoner
  is_team_one: boolean
}

/** The ARAM modifiers of one champion; a value the wiki lacks is null. */
export type AramBalance = {
  dmg_dealt: number | null
  dmg_taken: number | null
  healing: number | null
  shielding: number | null
  ability_haste: number | null
  mana_regen: number | null
  energy_regen: number | null
  attack_speed: number | null
  movement_speed: number | null
  tenacity: number | null
}

/** Commands of the live-game page: arguments and answer of each. */
export type SessionCommands = {
  get_session_data: { args: Record<string, never>; answer: null }
  get_aram_balance: { args: { id: number }; answer: AramBalance | null }
}

/** Events of the session analysis and their payloads. */
export type SessionEvents = {
  'session-complete': SessionData
  'session-basic-info': SessionData
  'session-pre-group': Record<string, PreGroupMarker>
  'session-player-update-team-one': PlayerUpdateEvent
  'session-player-update-team-two': PlayerUpdateEvent
  'session-error': string
}

export type SessionEventName = keyof SessionEvents

/** The order in which the page registers its listeners. */
export const SESSION_EVENTS: readonly SessionEventName[] = [
  'session-complete',
  'session-basic-info',
  'session-pre-group',
  'session-player-update-team-one',
  'session-player-update-team-two',
  'session-error',
]

/** Starts one analysis run; its results arrive as the session events. */
export function getSessionData(): Promise<SessionCommands['get_session_data']['answer']> {
  return invoke('get_session_data')
}

export function getAramBalance(id: number): Promise<SessionCommands['get_aram_balance']['answer']> {
  return invoke('get_aram_balance', { id })
}

// Every poll's run sends each record again; the page's merges keep a record that shows
// what is on screen, so a text seen among the last ones of its name changes nothing. Ten
// covers a team's five players over two runs.
const REPEATS_KEPT = 10

export function listenSession<E extends SessionEventName>(
  event: E,
  handler: EventHandler<SessionEvents[E]>,
): Unlisten {
  if (event !== 'session-error') dropRepeatedTexts(event, REPEATS_KEPT)
  return listen<SessionEvents[E]>(event, handler)
}
