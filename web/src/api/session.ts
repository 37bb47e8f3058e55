// The live-game page's part of the page contract: the session analysis's
// events and the records they carry, and one typed function for each of its
// commands (their answers are typed in `CommandMap`).
import { call, dropRepeatedTexts, listen, type EventHandler, type RepeatRule, type Unlisten } from './shell'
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
export function getSessionData(): Promise<null> {
  return call('get_session_data')
}

export function getAramBalance(id: number): Promise<AramBalance | null> {
  return call('get_aram_balance', { id })
}

// Every poll's run sends each record again, and the page's merges keep a record that shows
// what is on screen: a text equal to the last one of its seat changes nothing and is not
// parsed again. A player's update is keyed by its seat (the text starts with its index and
// the total, before the player). Only a new overview can seat other players, so it forgets
// every seat's last text; the complete record only carries the final records of the
// players the overview seated.
const SEAT_OF = (text: string): string => {
  const end = text.indexOf(',"player":')
  return end < 0 || end > 64 ? text : text.slice(0, end)
}
const REPEAT_RULES: Partial<Record<SessionEventName, RepeatRule>> = {
  'session-basic-info': { group: 'session', resetsGroup: true },
  'session-complete': { group: 'session' },
  'session-pre-group': { group: 'session' },
  'session-player-update-team-one': { group: 'session', keyOf: SEAT_OF },
  'session-player-update-team-two': { group: 'session', keyOf: SEAT_OF },
}

export function listenSession<E extends SessionEventName>(
  event: E,
  handler: EventHandler<SessionEvents[E]>,
): Unlisten {
  const rule = REPEAT_RULES[event]
  if (rule) dropRepeatedTexts(event, rule)
  return listen(event, handler)
}
