// The live-game page's derivations: rank line, stored count, ARAM modifier tags.
import { describe, expect, it } from 'vitest'
import type { AramBalance } from '@/api/session'
import { emptyRank, type QueueInfo } from '@/api/types'
import { emblems } from '@/utils/rank'
import { parseMatchHistoryCount } from '@/stores/general'
import { aramSummary, aramTags, rankLine } from '@/views/Gaming/composables/gamingDisplay'

function rank(solo: Partial<QueueInfo>, flex: Partial<QueueInfo> = {}) {
  const r = emptyRank()
  Object.assign(r.queueMap.RANKED_SOLO_5x5, solo)
  Object.assign(r.queueMap.RANKED_FLEX_SR, flex)
  return r
}

describe('rank line', () => {
  it.each([
    { name: 'unranked', rank: rank({}), type: 'RANKED_SOLO_5x5', img: emblems.unranked, text: '无' },
    { name: 'gold II', rank: rank({ tier: 'GOLD', tierCn: '荣耀黄金', division: 'II' }), type: '', img: emblems.gold, text: '黄金 II' },
    { name: 'master points', rank: rank({ tier: 'MASTER', tierCn: '超凡大师', division: 'I', leaguePoints: 245 }), type: '', img: emblems.master, text: '大师 245' },
    { name: 'one-character name', rank: rank({ tier: 'NONE', tierCn: '无', division: 'NA' }), type: '', img: '', text: '无 NA' },
    { name: 'emerald', rank: rank({ tier: 'EMERALD', tierCn: '流光翡翠', division: 'III' }), type: '', img: emblems.emerald, text: '翡翠 III' },
    {
      name: 'flex wins in a flex game',
      rank: rank({ tier: 'EMERALD', tierCn: '流光翡翠', division: 'III' }, { tier: 'DIAMOND', tierCn: '璀璨钻石', division: 'IV' }),
      type: 'RANKED_FLEX_SR',
      img: emblems.diamond,
      text: '钻石 IV',
    },
    {
      name: 'flex game without a flex standing keeps solo',
      rank: rank({ tier: 'EMERALD', tierCn: '流光翡翠', division: 'III' }),
      type: 'RANKED_FLEX_SR',
      img: emblems.emerald,
      text: '翡翠 III',
    },
    {
      name: 'flex standing outside a flex game is not shown',
      rank: rank({}, { tier: 'GOLD', tierCn: '荣耀黄金', division: 'I' }),
      type: 'RANKED_SOLO_5x5',
      img: emblems.unranked,
      text: '无',
    },
  ])('$name', ({ rank, type, img, text }) => {
    expect(rankLine(rank, type)).toEqual({ imgUrl: img, tierCn: text })
  })

  it('a player without a rank record shows unranked', () => {
    expect(rankLine(undefined, 'RANKED_FLEX_SR')).toEqual({ imgUrl: emblems.unranked, tierCn: '无' })
  })
})

describe('games-per-player count from the setting', () => {
  it.each([
    ['7abc', 7],
    ['  +12x', 12],
    ['-3', -3],
    ['abc', 4],
    ['0', 4],
    ['0x10', 4],
    ['', 4],
    [12, 12],
    [25, 25],
    [true, 4],
    [null, 4],
    [[7], 4],
    [{ value: 7 }, 4],
  ])('%j gives %i', (stored, count) => {
    expect(parseMatchHistoryCount(stored)).toBe(count)
  })
})

const balance = (values: Partial<AramBalance>): AramBalance => ({
  dmg_dealt: 1,
  dmg_taken: 1,
  healing: null,
  shielding: null,
  ability_haste: null,
  mana_regen: null,
  energy_regen: null,
  attack_speed: null,
  movement_speed: null,
  tenacity: null,
  ...values,
})

const shown = (values: Partial<AramBalance>) => aramTags(balance(values)).map((t) => `${t.label}:${t.type}`)

describe('ARAM modifier tags', () => {
  it.each([
    { name: 'within the tolerance above', values: { dmg_dealt: 1.0005 }, tags: [] },
    { name: 'exactly the tolerance either side', values: { dmg_dealt: 1.001, dmg_taken: 0.999 }, tags: [] },
    { name: 'past the tolerance rounds to +0%', values: { dmg_dealt: 1.004 }, tags: ['输出 +0%:success'] },
    { name: 'a half rounds up', values: { dmg_dealt: 1.015, healing: 1.125 }, tags: ['输出 +2%:success', '治疗 +13%:success'] },
    { name: 'a negative half rounds up', values: { shielding: 0.875 }, tags: ['护盾 -12%:error'] },
    { name: 'less damage taken is a buff', values: { dmg_taken: 0.9 }, tags: ['承伤 -10%:success'] },
    { name: 'more damage taken is a nerf', values: { dmg_taken: 1.05 }, tags: ['承伤 +5%:error'] },
    { name: 'haste keeps its own sign', values: { ability_haste: -5 }, tags: ['急速 -5:error'] },
    { name: 'positive haste', values: { ability_haste: 10 }, tags: ['急速 +10:success'] },
    { name: 'zero haste and the five hidden values', values: { ability_haste: 0, tenacity: 1.2, attack_speed: 0.9 }, tags: [] },
    {
      name: 'all five in order',
      values: { dmg_dealt: 0.95, dmg_taken: 1.1, healing: 0.8, shielding: 1.2, ability_haste: 20 },
      tags: ['输出 -5%:error', '承伤 +10%:error', '治疗 -20%:error', '护盾 +20%:success', '急速 +20:success'],
    },
  ])('$name', ({ values, tags }) => {
    expect(shown(values)).toEqual(tags)
  })

  it('no record gives no tags', () => {
    expect(aramTags(null)).toEqual([])
  })

  it.each([
    { name: 'more buffs', values: { dmg_dealt: 1.1, dmg_taken: 0.9, healing: 0.9 }, summary: ['增强', 'success'] },
    { name: 'more nerfs', values: { dmg_dealt: 0.9 }, summary: ['削弱', 'error'] },
    {
      name: 'two buffs and two nerfs',
      values: { dmg_dealt: 1.1, dmg_taken: 0.9, healing: 0.9, ability_haste: -5 },
      summary: ['调整', 'warning'],
    },
  ])('summary: $name', ({ values, summary }) => {
    const { label, type } = aramSummary(aramTags(balance(values)))
    expect([label, type]).toEqual(summary)
  })
})
