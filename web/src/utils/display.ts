// Display helpers shared by the record and live-game pages: colour thresholds,
// win rate, the shared game-mode list, navigation to a player and the images.
import { shallowRef } from 'vue'
import { getGameModes } from '@/api/ipc'
import { router } from '@/router'
import iron from '@/assets/emblems/iron.png'
import bronze from '@/assets/emblems/bronze.png'
import silver from '@/assets/emblems/silver.png'
import gold from '@/assets/emblems/gold.png'
import platinum from '@/assets/emblems/platinum.png'
import emerald from '@/assets/emblems/emerald.png'
import diamond from '@/assets/emblems/diamond.png'
import master from '@/assets/emblems/master.png'
import grandmaster from '@/assets/emblems/grandmaster.png'
import challenger from '@/assets/emblems/challenger.png'
import unranked from '@/assets/emblems/unranked.png'

export const GOOD = '#8BDFB7'
export const BAD = '#BA3F53'
export const NEUTRAL_KDA = '#FFFFFF'

type Colour = string | undefined

// Every bound is inclusive and the first test wins; a missing value or one
// that is not a number fails both tests.
function threshold(value: unknown, first: (v: number) => Colour, second: (v: number) => Colour, otherwise: Colour): Colour {
  if (typeof value !== 'number' || Number.isNaN(value)) return otherwise
  return first(value) ?? second(value) ?? otherwise
}

export const kdaColor = (v: number) =>
  threshold(v, (x) => (x >= 2.6 ? GOOD : undefined), (x) => (x <= 1.3 ? BAD : undefined), NEUTRAL_KDA)
export const killsColor = (v: number) =>
  threshold(v, (x) => (x >= 8 ? GOOD : undefined), (x) => (x <= 3 ? BAD : undefined), undefined)
export const deathsColor = (v: number) =>
  threshold(v, (x) => (x >= 8 ? BAD : undefined), (x) => (x <= 3 ? GOOD : undefined), undefined)
export const assistsColor = (v: number) =>
  threshold(v, (x) => (x >= 10 ? GOOD : undefined), (x) => (x <= 3 ? BAD : undefined), undefined)
export const groupRateColor = (v: number) =>
  threshold(v, (x) => (x >= 45 ? GOOD : undefined), (x) => (x <= 15 ? BAD : undefined), undefined)
export const shareColor = (v: number) =>
  threshold(v, (x) => (x >= 25 ? GOOD : undefined), (x) => (x <= 15 ? BAD : undefined), undefined)
export const takenShareColor = (v: number) =>
  threshold(v, (x) => (x >= 25 ? GOOD : undefined), () => undefined, undefined)
export const winRateColor = (v: number) =>
  threshold(v, (x) => (x >= 57 ? GOOD : undefined), (x) => (x <= 49 ? BAD : undefined), undefined)

/** Whole per cent, halves rounded up; 0 without games. */
export function calcWinRate(wins: number, losses: number): number {
  const total = wins + losses
  if (total === 0) return 0
  // Multiply first: (wins / total) * 100 can land just below a half (23 and 17
  // gives 57.49999…), which would then round down.
  return Math.round((wins * 100) / total)
}

/** Opens a player's record; "t" makes the address new so the page is rebuilt. */
export function searchSummoner(name: string): Promise<unknown> {
  return router.push({ path: '/Record', query: { name, t: Date.now() } })
}

export type GameModeEntry = { label: string; value: number; key: number }

// Read-only game data is held once, as frozen plain entries: the views only read it.
export const gameModes = shallowRef<readonly GameModeEntry[]>(Object.freeze([Object.freeze({ label: '全部', value: 0, key: 0 })]))

/** The shared mode list for the given options: frozen entries keyed by their value. */
export function gameModeEntries(options: readonly { label: string; value: number }[]): readonly GameModeEntry[] {
  return Object.freeze(options.map((option) => Object.freeze({ ...option, key: option.value })))
}

/** Refills the shared mode list; a failure keeps what it had. Never rejects. */
export async function loadGameModes(): Promise<void> {
  try {
    gameModes.value = gameModeEntries(await getGameModes())
  } catch {
    // The list keeps its previous options.
  }
}

// 64 by 64 opaque black, inline so that showing it needs no request.
export const placeholderImage =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAYAAACqaXHeAAAAYklEQVR42u3QMREAAAgAoe9fWnN4MlCAqnlOgAABAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgQIuG4BWHzw4uJRQGoAAAAASUVORK5CYII='

export const emblems: Record<string, string> = {
  iron,
  bronze,
  silver,
  gold,
  platinum,
  emerald,
  diamond,
  master,
  grandmaster,
  challenger,
  unranked,
}

/** The emblem for a tier text; empty or unknown tiers get the unranked one. */
export function emblemFor(tier: string | undefined): string {
  const key = (tier ?? '').toLowerCase()
  return Object.hasOwn(emblems, key) ? emblems[key] : emblems.unranked
}

export { iron, bronze, silver, gold, platinum, emerald, diamond, master, grandmaster, challenger, unranked }
