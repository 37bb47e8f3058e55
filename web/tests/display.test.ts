import { afterEach, describe, expect, it, vi } from 'vitest'
import { isReactive } from 'vue'
import { router } from '@/router'
import {
  assistsColor,
  calcWinRate,
  deathsColor,
  emblemFor,
  emblems,
  gameModes,
  groupRateColor,
  kdaColor,
  killsColor,
  loadGameModes,
  placeholderImage,
  searchSummoner,
  shareColor,
  takenShareColor,
  winRateColor,
} from '@/utils/display'
import { installFakeShell, removeFakeShell } from './support/fakeShell'

afterEach(removeFakeShell)

const G = '#8BDFB7'
const B = '#BA3F53'
const W = '#FFFFFF'
const none = undefined

describe('colour thresholds', () => {
  it.each([
    [kdaColor, 2.6, G], [kdaColor, 2.59, W], [kdaColor, 1.31, W], [kdaColor, 1.3, B], [kdaColor, 0, B],
    [kdaColor, undefined, W], [kdaColor, 'x', W], [kdaColor, NaN, W],
    [killsColor, 8, G], [killsColor, 7.9, none], [killsColor, 3.1, none], [killsColor, 3, B], [killsColor, undefined, none],
    [deathsColor, 8, B], [deathsColor, 7.9, none], [deathsColor, 3.1, none], [deathsColor, 3, G],
    [assistsColor, 10, G], [assistsColor, 9.9, none], [assistsColor, 3, B],
    [groupRateColor, 45, G], [groupRateColor, 44, none], [groupRateColor, 16, none], [groupRateColor, 15, B],
    [shareColor, 25, G], [shareColor, 24, none], [shareColor, 16, none], [shareColor, 15, B],
    [takenShareColor, 25, G], [takenShareColor, 24, none], [takenShareColor, 10, none], [takenShareColor, 0, none],
    [winRateColor, 57, G], [winRateColor, 56, none], [winRateColor, 50, none], [winRateColor, 49, B], [winRateColor, null, none],
  ])('%o of %o is %o', (helper, value, expected) => {
    expect((helper as (v: unknown) => unknown)(value)).toBe(expected)
  })
})

describe('calcWinRate', () => {
  it.each([
    [0, 0, 0],
    [3, 0, 100],
    [0, 3, 0],
    [1, 1, 50],
    [1, 7, 13],
    [2, 1, 67],
    [1, 2, 33],
    [1, 39, 3], // 2.5 rounds up
    [23, 17, 58], // 57.5 rounds up
    [29, 171, 15], // 14.5 rounds up
    [113, 87, 57], // 56.5 rounds up
  ])('%i wins and %i losses give %i', (wins, losses, rate) => {
    expect(calcWinRate(wins, losses)).toBe(rate)
  })
})

describe('emblems', () => {
  it.each([
    ['IRON', 'iron'], ['BRONZE', 'bronze'], ['SILVER', 'silver'], ['GOLD', 'gold'], ['PLATINUM', 'platinum'],
    ['EMERALD', 'emerald'], ['DIAMOND', 'diamond'], ['MASTER', 'master'], ['GRANDMASTER', 'grandmaster'],
    ['CHALLENGER', 'challenger'], ['', 'unranked'], ['UNRANKED', 'unranked'], ['WOOD', 'unranked'],
    ['constructor', 'unranked'], [undefined, 'unranked'],
  ])('tier %o shows the %s emblem', (tier, key) => {
    expect(emblemFor(tier)).toBe(emblems[key])
  })

  it('are eleven distinct pictures', () => {
    expect(Object.keys(emblems)).toHaveLength(11)
    expect(new Set(Object.values(emblems)).size).toBe(11)
  })
})

it('the placeholder is an inline PNG', () => {
  expect(placeholderImage.startsWith('data:image/png;base64,iVBORw0KGgo')).toBe(true)
})

describe('gameModes', () => {
  it('starts with "全部", keeps it after a failed load and takes a successful answer with keys', async () => {
    expect(gameModes.value).toEqual([{ label: '全部', value: 0, key: 0 }])
    installFakeShell({
      get_game_modes: () => {
        throw 'x'
      },
    })
    await expect(loadGameModes()).resolves.toBeUndefined()
    expect(gameModes.value).toEqual([{ label: '全部', value: 0, key: 0 }])

    installFakeShell({
      get_game_modes: () => [
        { label: '全部', value: 0 },
        { label: '单双排', value: 420 },
        { label: '匹配', value: 430 },
      ],
    })
    await loadGameModes()
    expect(gameModes.value).toEqual([
      { label: '全部', value: 0, key: 0 },
      { label: '单双排', value: 420, key: 420 },
      { label: '匹配', value: 430, key: 430 },
    ])
    // Read-only data shared by every view: plain frozen entries, never deep proxies.
    expect(isReactive(gameModes.value)).toBe(false)
    expect(gameModes.value.every((entry) => Object.isFrozen(entry) && !isReactive(entry))).toBe(true)
  })
})

describe('searchSummoner', () => {
  it('opens the record with the name unchanged and a new time each call', async () => {
    const now = vi.spyOn(Date, 'now')
    now.mockReturnValue(1000)
    await searchSummoner(' Some One #TAG ')
    expect(router.currentRoute.value.path).toBe('/Record')
    expect(router.currentRoute.value.query).toEqual({ name: ' Some One #TAG ', t: '1000' })
    const first = router.currentRoute.value.fullPath
    now.mockReturnValue(1001)
    await searchSummoner(' Some One #TAG ')
    expect(router.currentRoute.value.fullPath).not.toBe(first)
  })
})
