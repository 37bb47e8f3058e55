// How the analysis events are merged into the two teams on screen. Successive
// runs overlap, so every merge keeps what a newer event already brought.
//
// A player's record (its games, tags and statistics) is only read, so it is held
// raw: a change replaces the whole record, and a record that carries what is on
// screen already is dropped, so that the poll's repeated events neither render
// again nor keep new objects.
import { markRaw } from 'vue'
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

/**
 * Equal in every field; members named `skip` are left out of the comparison. Every
 * poll's records go through it, so it walks them without building anything.
 */
export function deepEqual(a: unknown, b: unknown, skip?: string): boolean {
  if (Object.is(a, b)) return true
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false
    for (let i = 0; i < a.length; i++) if (!deepEqual(a[i], b[i], skip)) return false
    return true
  }
  if (Array.isArray(b)) return false
  const x = a as Record<string, unknown>
  const y = b as Record<string, unknown>
  let members = 0
  for (const key in x) {
    if (!Object.hasOwn(x, key) || key === skip) continue
    if (!Object.hasOwn(y, key) || !deepEqual(x[key], y[key], skip)) return false
    members++
  }
  for (const key in y) if (Object.hasOwn(y, key) && key !== skip) members--
  return members === 0
}

// The players met in each game: sent with a player's update and dropped from the complete
// record, and never shown, so a record that differs only there changes nothing on screen.
const UNSHOWN = 'oneGamePlayersMap'

/** Whether two records show the same on a card. */
export function sameShown(a: SessionSummoner, b: SessionSummoner): boolean {
  return deepEqual(a, b, UNSHOWN)
}

/**
 * Puts `player` at `i` unless the record there shows the same. A new record of the
 * same player keeps the parts of the old one that it carries unchanged (its games,
 * say, when only the markers differ), so the parts of the card that show them are
 * not drawn again.
 */
function place(team: Team, i: number, player: SessionSummoner): void {
  if (i >= team.length) {
    team.push(markRaw(player))
    return
  }
  const kept = team[i]
  if (sameShown(kept, player)) return
  if (samePlayer(kept, player)) {
    const parts = player as unknown as Record<string, unknown>
    const old = kept as unknown as Record<string, unknown>
    for (const key of Object.keys(parts)) {
      if (Object.hasOwn(old, key) && deepEqual(old[key], parts[key], UNSHOWN)) parts[key] = old[key]
    }
  }
  team[i] = markRaw(player)
}

/** The overview of a run: new players replace, known ones keep their full record. */
export function mergeBasicInfo(team: Team, incoming: Team): void {
  if (incoming.length === 0) return
  incoming.forEach((player, i) => {
    if (i < team.length && samePlayer(team[i], player)) {
      const kept = team[i]
      place(team, i, {
        ...kept,
        championId: player.championId,
        championKey: player.championKey,
        summoner: deepEqual(kept.summoner, player.summoner) ? kept.summoner : player.summoner,
      })
    } else place(team, i, player)
  })
  if (team.length > incoming.length) team.length = incoming.length
}

/** The complete record of a run: only what differs is replaced. */
export function mergeFinal(team: Team, incoming: Team): void {
  if (incoming.length === 0) {
    team.length = 0
    return
  }
  incoming.forEach((player, i) => {
    if (i >= team.length) {
      place(team, i, player)
      return
    }
    const kept = team[i]
    const keep = samePlayer(kept, player) && player.isLoading === true && kept.isLoading !== true
    if (!keep) place(team, i, player)
  })
  if (team.length > incoming.length) team.length = incoming.length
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
  place(team, at, player)
}

/** The premade markers by puuid; players without an entry keep theirs. */
export function mergeMarkers(teams: Team[], markers: Record<string, PreGroupMarker>): void {
  for (const team of teams) {
    team.forEach((player, i) => {
      const puuid = puuidOf(player)
      if (!Object.hasOwn(markers, puuid)) return
      const marker = markers[puuid]
      if (!deepEqual(marker, player.preGroupMarkers)) team[i] = markRaw({ ...player, preGroupMarkers: marker })
    })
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
