// How the analysis events are merged into the two teams on screen. Successive
// runs overlap, so every merge keeps what a newer event already brought.
import type { PlayerUpdateEvent, PreGroupMarker, SessionSummoner } from '@/api/session'

export type Team = SessionSummoner[]

function puuidOf(player: SessionSummoner | undefined): string {
  const puuid = player?.summoner?.puuid
  return typeof puuid === 'string' ? puuid : ''
}

/** Two session players are the same player when their puuids are equal. */
export function samePlayer(a: SessionSummoner | undefined, b: SessionSummoner | undefined): boolean {
  return a !== undefined && b !== undefined && puuidOf(a) === puuidOf(b)
}

/** A list from an event; anything that is not a list counts as an empty one. */
export function teamOf(value: unknown): Team {
  return Array.isArray(value) ? (value as Team) : []
}

export function deepEqual(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false
  if (Array.isArray(a) !== Array.isArray(b)) return false
  const keysA = Object.keys(a)
  const keysB = Object.keys(b)
  if (keysA.length !== keysB.length) return false
  return keysA.every(
    (key) => Object.hasOwn(b, key) && deepEqual((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]),
  )
}

/** The overview of a run: new players replace, known ones keep their full record. */
export function mergeBasicInfo(team: Team, incoming: Team): void {
  if (incoming.length === 0) return
  incoming.forEach((player, i) => {
    if (i >= team.length) team.push(player)
    else if (samePlayer(team[i], player)) {
      team[i].championId = player.championId
      team[i].championKey = player.championKey
      team[i].summoner = player.summoner
    } else team[i] = player
  })
  team.length = incoming.length
}

/** The complete record of a run: only what differs is replaced. */
export function mergeFinal(team: Team, incoming: Team): void {
  if (incoming.length === 0) {
    team.length = 0
    return
  }
  incoming.forEach((player, i) => {
    if (i >= team.length) {
      team.push(player)
      return
    }
    const kept = team[i]
    const keep =
      samePlayer(kept, player) && ((player.isLoading === true && kept.isLoading !== true) || deepEqual(kept, player))
    if (!keep) team[i] = player
  })
  team.length = incoming.length
}

/**
 * One filled player. The event's index counts the client's list, where entries
 * without a puuid (bots) stand too, while the overview leaves them out: so the
 * player is placed by puuid, and by index only when no entry has that puuid and
 * the entry there has none either (a player the overview could not look up):
 * over another known player it would be a late update of a run whose game is
 * over, or a record on the wrong card.
 */
export function mergeUpdate(team: Team, event: PlayerUpdateEvent): void {
  const player = event.player
  const puuid = puuidOf(player)
  let at = puuid === '' ? -1 : team.findIndex((entry) => puuidOf(entry) === puuid)
  if (at < 0) {
    const index = event.index
    if (!Number.isInteger(index) || index < 0 || index >= team.length) return
    if (puuidOf(team[index]) !== '') return
    at = index
  }
  const kept = team[at]
  if (samePlayer(kept, player)) {
    player.meetGames = kept.meetGames
    player.preGroupMarkers = kept.preGroupMarkers
  }
  team[at] = player
}

/** The premade markers by puuid; players without an entry keep theirs. */
export function mergeMarkers(teams: Team[], markers: Record<string, PreGroupMarker>): void {
  for (const team of teams) {
    for (const player of team) {
      const puuid = puuidOf(player)
      if (!Object.hasOwn(markers, puuid)) continue
      const marker = markers[puuid]
      if (!deepEqual(marker, player.preGroupMarkers)) player.preGroupMarkers = marker
    }
  }
}

/**
 * Whether players come from a run of another game than the latest overview
 * announced: more of them are unknown to the overview than it has entries
 * without a puuid (players whose look-up failed there and may since have
 * succeeded). Without an overview (or with an empty one) nothing is stale.
 */
export function foreignToRoster(roster: string[] | undefined, puuids: string[]): boolean {
  if (roster === undefined || roster.length === 0) return false
  const known = new Set(roster)
  const placeholders = roster.filter((puuid) => puuid === '').length
  const unknown = puuids.filter((puuid) => puuid !== '' && !known.has(puuid)).length
  return unknown > placeholders
}

export function puuidsOf(team: Team): string[] {
  return team.map(puuidOf)
}
