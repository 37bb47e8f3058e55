// How a rank is shown: the emblem of its tier and the text beside the tier.
import type { QueueInfo } from '@/api/types'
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

const POINT_TIERS = new Set(['MASTER', 'GRANDMASTER', 'CHALLENGER'])

/** League points for the three top tiers, the division for every other. */
export function divisionOrPoints(standing: Pick<QueueInfo, 'tier' | 'division' | 'leaguePoints'>): number | string {
  return POINT_TIERS.has(standing.tier) ? standing.leaguePoints : standing.division
}
