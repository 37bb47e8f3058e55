// What the live-game page derives for display: the rank line and the ARAM
// modifier tags of a champion.
import type { AramBalance } from '@/api/session'
import type { QueueInfo, Rank } from '@/api/types'
import { divisionOrPoints, emblems } from '@/utils/rank'

export const FLEX_QUEUE_TYPE = 'RANKED_FLEX_SR'
export const ARAM_QUEUES: readonly number[] = [450, 2400]

export type RankLine = { imgUrl: string; tierCn: string }

function emblemOf(tier: string): string {
  const key = tier.toLowerCase()
  return Object.hasOwn(emblems, key) ? emblems[key] : ''
}

function textOf(entry: QueueInfo): string {
  return `${Array.from(entry.tierCn).slice(-2).join('')} ${divisionOrPoints(entry)}`
}

/** Solo standing, or the flex one in a flex game when the player has one. */
export function rankLine(rank: Rank | undefined, queueType: string): RankLine {
  const solo = rank?.queueMap?.RANKED_SOLO_5x5
  const flex = rank?.queueMap?.RANKED_FLEX_SR
  let imgUrl = solo?.tier ? emblemOf(solo.tier) : emblems.unranked
  let tierCn = solo?.tierCn ? textOf(solo) : '无'
  if (queueType === FLEX_QUEUE_TYPE && flex) {
    if (flex.tier) imgUrl = emblemOf(flex.tier)
    if (flex.tierCn) tierCn = textOf(flex)
  }
  return { imgUrl, tierCn }
}

export type TagType = 'success' | 'warning' | 'error'
export type AramTag = { label: string; type: TagType; buff: boolean }

// Values this close to no change are not shown; the margin keeps 0.999 and
// 1.001 (not exact in binary) on the same side of the bound.
const TOLERANCE = 0.001 + 1e-12

// Whole per cent, halves upward. The product is first taken to six decimals, so
// that 1.015 (0.01499… in binary) counts as the half it was written as.
function percentText(x: number): string {
  const percent = Math.round(Math.round(100 * (x - 1) * 1e6) / 1e6)
  return `${x - 1 > 0 ? '+' : ''}${percent === 0 ? 0 : percent}%`
}

const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value)

const RATIOS: { key: keyof AramBalance; label: string; buff: (x: number) => boolean }[] = [
  { key: 'dmg_dealt', label: '输出 ', buff: (x) => x > 1 },
  { key: 'dmg_taken', label: '承伤 ', buff: (x) => x < 1 },
  { key: 'healing', label: '治疗 ', buff: (x) => x > 1 },
  { key: 'shielding', label: '护盾 ', buff: (x) => x > 1 },
]

export function aramTags(balance: AramBalance | null | undefined): AramTag[] {
  if (!balance) return []
  const tags: AramTag[] = []
  for (const { key, label, buff } of RATIOS) {
    const x = balance[key]
    if (!isNumber(x) || Math.abs(x - 1) <= TOLERANCE) continue
    const isBuff = buff(x)
    tags.push({ label: label + percentText(x), type: isBuff ? 'success' : 'error', buff: isBuff })
  }
  const haste = balance.ability_haste
  if (isNumber(haste) && haste !== 0) {
    const isBuff = haste > 0
    tags.push({ label: `急速 ${isBuff ? '+' : ''}${haste}`, type: isBuff ? 'success' : 'error', buff: isBuff })
  }
  return tags
}

export function aramSummary(tags: AramTag[]): { label: string; type: TagType } {
  const buffs = tags.filter((tag) => tag.buff).length
  const nerfs = tags.length - buffs
  if (buffs > nerfs) return { label: '增强', type: 'success' }
  if (nerfs > buffs) return { label: '削弱', type: 'error' }
  return { label: '调整', type: 'warning' }
}
