import { describe, expect, it } from 'vitest'
import { durationMinutes, monthSlashDay, playerRows, thousands } from '@/views/Record/components/recordCardText'
import type { GameDetail } from '@/api/types'

it.each([
  [0, 0],
  [1, 1],
  [60, 1],
  [61, 2],
  [1799, 30],
])('a game of %i seconds shows %i minutes', (seconds, minutes) => {
  expect(durationMinutes(seconds)).toBe(minutes)
})

it.each([
  [12500, '13k'],
  [12499, '12k'],
  [0, '0k'],
  [499, '0k'],
  [500, '1k'],
])('a total of %i shows %s', (total, text) => {
  expect(thousands(total)).toBe(text)
})

it.each([
  ['2026-03-07T10:00:00', '03/07'],
  ['2026-12-01T23:59:59', '12/01'],
  ['not a date', ''],
])('creation %s shows %o', (text, shown) => {
  expect(monthSlashDay(text)).toBe(shown)
})

describe('playerRows', () => {
  const detail = (count: number): GameDetail => ({
    endOfGameResult: '',
    participants: Array.from({ length: count }, (_, i) => ({
      participantId: i + 1,
      teamId: i < 5 ? 100 : 200,
      championId: 100 + i,
      spell1Id: 4,
      spell2Id: 14,
      stats: {} as GameDetail['participants'][0]['stats'],
    })),
    participantIdentities: Array.from({ length: Math.min(count, 8) }, (_, i) => ({
      player: { accountId: 0, platformId: '', summonerName: '', gameName: `p${i}`, tagLine: 'T', summonerId: 0, puuid: `u${i}` },
    })),
  })

  it.each([
    [10, [5, 5]],
    [12, [5, 5]],
    [7, [5, 2]],
    [3, [3, 0]],
    [0, [0, 0]],
  ])('a detail of %i players gives rows of %o', (count, sizes) => {
    expect(playerRows(detail(count)).map((row) => row.length)).toEqual(sizes)
  })

  it('pairs champions with names by index and tolerates a missing identity', () => {
    const [first, second] = playerRows(detail(10))
    expect(first[0]).toEqual({ index: 0, championId: 100, name: 'p0#T' })
    expect(second[4]).toEqual({ index: 9, championId: 109, name: '' })
  })

  it('an empty record draws no players', () => {
    expect(playerRows(undefined)).toEqual([[], []])
  })
})
