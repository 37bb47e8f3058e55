import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useMatchHistory } from '@/views/Record/composables/useMatchHistory'
import { deferred, installFakeShell, removeFakeShell, settle } from './support/fakeShell'
import { matchBackend } from './support/fakeBackend'

// The shared game data lives in a store.
beforeEach(() => setActivePinia(createPinia()))
afterEach(removeFakeShell)

const modes = [
  { label: '全部', value: 0 },
  { label: '单双排', value: 420 },
]
const bar = () => ({ start: vi.fn(), finish: vi.fn() })

function setUp(queues: number[]) {
  const shell = installFakeShell({
    ...matchBackend(queues),
    get_game_modes: () => modes,
    get_champion_options: () => [{ label: '九尾妖狐', value: 103, realName: '阿狸', nickname: '' }],
  })
  const loadingBar = bar()
  const list = useMatchHistory('Some One#TAG', loadingBar)
  const windows = () =>
    shell.calls
      .filter((c) => c.cmd.includes('match_history'))
      .map((c) => [c.args.begIndex, c.args.endIndex])
  const shown = () => list.games.value.map((g) => g.gameId - 1000)
  return { shell, list, loadingBar, windows, shown }
}

const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i)

describe('unfiltered pages', () => {
  it('start on page 1 with positions 0 to 9 and load the options after the modes', async () => {
    const { shell, list, shown, loadingBar } = setUp(Array(50).fill(420))
    await list.start()
    expect(shown()).toEqual(range(0, 9))
    expect(list.page.value).toBe(1)
    expect(list.championOptions.value).toHaveLength(1)
    const order = shell.calls.map((c) => c.cmd)
    expect(order.indexOf('get_game_modes')).toBeLessThan(order.indexOf('get_champion_options'))
    expect(shell.callsOf('get_match_history_by_name')[0]).toEqual({ name: 'Some One#TAG', begIndex: 0, endIndex: 9 })
    expect(loadingBar.start).toHaveBeenCalledTimes(1)
    expect(loadingBar.finish).toHaveBeenCalledTimes(1)
    expect(list.loading.value).toBe(false)
  })

  it('walk pages 1 to 5 over positions 0 to 49 and back', async () => {
    const { list, windows, shown } = setUp(Array(50).fill(420))
    await list.start()
    for (let page = 2; page <= 5; page++) {
      await list.next()
      expect(list.page.value).toBe(page)
      expect(shown()).toEqual(range((page - 1) * 10, page * 10 - 1))
    }
    expect(list.canGoNext.value).toBe(false)
    await list.next()
    expect(list.page.value).toBe(5)
    await list.previous()
    expect(list.page.value).toBe(4)
    expect(shown()).toEqual(range(30, 39))
    expect(windows()).toEqual([[0, 9], [10, 19], [20, 29], [30, 39], [40, 49], [30, 39]])
  })

  it('a player with 25 games shows 10, 10 and 5 and stays on page 3', async () => {
    const { list, shown } = setUp(Array(25).fill(420))
    await list.start()
    await list.next()
    await list.next()
    expect(shown()).toEqual(range(20, 24))
    await list.next()
    expect(list.page.value).toBe(3)
    expect(shown()).toEqual(range(20, 24))
    // The failed step left the stack alone: two steps back reach page 1.
    expect(list.earlierWindows.value).toEqual([
      { begIndex: 0, endIndex: 9 },
      { begIndex: 10, endIndex: 19 },
    ])
    await list.previous()
    await list.previous()
    expect(list.page.value).toBe(1)
    expect(shown()).toEqual(range(0, 9))
    expect(list.canGoPrevious.value).toBe(false)
  })

  it('a player with 7 games shows 7 and "next" changes nothing', async () => {
    const { list, shown } = setUp(Array(7).fill(420))
    await list.start()
    await list.next()
    expect(list.page.value).toBe(1)
    expect(shown()).toEqual(range(0, 6))
    expect(list.earlierWindows.value).toEqual([])
  })

  it('a player without games keeps an empty list', async () => {
    const { list, loadingBar } = setUp([])
    await list.start()
    expect(list.games.value).toEqual([])
    expect(list.history.value).toBeNull()
    expect(loadingBar.finish).toHaveBeenCalledTimes(1)
  })

  it('a failed "previous" keeps its window on the stack', async () => {
    const { shell, list } = setUp(Array(50).fill(420))
    await list.start()
    await list.next()
    const real = shell.handlers.get_match_history_by_name
    shell.handlers.get_match_history_by_name = () => {
      throw '请求失败或认证失效'
    }
    await list.previous()
    expect(list.page.value).toBe(2)
    expect(list.earlierWindows.value).toEqual([{ begIndex: 0, endIndex: 9 }])
    shell.handlers.get_match_history_by_name = real
    await list.previous()
    expect(list.page.value).toBe(1)
  })
})

describe('filtered pages', () => {
  it('only 4 matching games: resume index 48, then an empty page 2 from 49 to 49', async () => {
    const queues = Array(50).fill(430)
    for (const p of [3, 17, 30, 44]) queues[p] = 420
    const { list, windows, shown } = setUp(queues)
    await list.start()
    await list.setModeFilter(420)
    expect(shown()).toEqual([3, 17, 30, 44])
    expect(list.lastWindow.value).toEqual({ begIndex: 0, endIndex: 48 })
    await list.next()
    expect(list.page.value).toBe(2)
    expect(shown()).toEqual([])
    expect(windows().slice(1)).toEqual([[0, 49], [49, 49]])
  })

  it('tenth match at 23: page 2 asks 24 to 49 and "previous" shows the same ten again', async () => {
    const queues = Array(50).fill(430)
    const matches = [0, 2, 4, 6, 8, 10, 12, 14, 16, 23, 30, 31]
    for (const p of matches) queues[p] = 420
    const { list, windows, shown } = setUp(queues)
    await list.start()
    await list.setModeFilter(420)
    const first = shown()
    expect(first).toEqual(matches.slice(0, 10))
    await list.next()
    expect(shown()).toEqual([30, 31])
    await list.previous()
    expect(list.page.value).toBe(1)
    expect(shown()).toEqual(first)
    expect(windows().slice(1)).toEqual([[0, 49], [24, 49], [0, 23]])
  })

  it('choosing "全部" again with no champion returns to pages of ten', async () => {
    const { list, windows } = setUp(Array(50).fill(420))
    await list.start()
    await list.setModeFilter(420)
    expect(list.filtered.value).toBe(true)
    await list.setModeFilter(0)
    expect(list.filtered.value).toBe(false)
    expect(windows().at(-1)).toEqual([0, 9])
  })

  it('reset on page 3 of a filtered list gives unfiltered page 1 with initial selectors', async () => {
    const { list, shown } = setUp(Array(50).fill(420))
    await list.start()
    await list.setChampionFilter(1)
    await list.next()
    await list.next()
    expect(list.page.value).toBe(3)
    await list.reset()
    expect(list.page.value).toBe(1)
    expect(list.modeFilter.value).toBe(0)
    expect(list.championFilter.value).toBe(-1)
    expect(list.earlierWindows.value).toEqual([])
    expect(shown()).toEqual(range(0, 9))
  })
})

describe('overlapping loads', () => {
  it('only the latest load is shown, whatever order the answers arrive in', async () => {
    const { shell, list, shown, loadingBar } = setUp(Array(50).fill(420))
    await list.start()
    const slow = deferred<unknown>()
    const real = matchBackend(Array(50).fill(420))
    shell.handlers.get_match_history_by_name = () => slow.promise
    const stale = list.next()
    expect(list.loading.value).toBe(true)
    expect(list.canGoNext.value).toBe(false)
    shell.handlers.get_match_history_by_name = real.get_match_history_by_name
    shell.handlers.get_filter_match_history_by_name = real.get_filter_match_history_by_name
    await list.setModeFilter(420)
    expect(list.loading.value).toBe(false)
    const filteredGames = shown()
    slow.resolve(real.get_match_history_by_name({ begIndex: 10, endIndex: 19 }))
    await stale
    await settle()
    expect(shown()).toEqual(filteredGames)
    expect(list.page.value).toBe(1)
    expect(list.earlierWindows.value).toEqual([])
    expect(list.lastWindow.value).toEqual({ begIndex: 0, endIndex: 9 })
    expect(loadingBar.start.mock.calls.length).toBe(loadingBar.finish.mock.calls.length + 1)
  })

  it('keeps loading set until the latest load ends', async () => {
    const { shell, list } = setUp(Array(50).fill(420))
    await list.start()
    const first = deferred<unknown>()
    const second = deferred<unknown>()
    const answers = [first, second]
    shell.handlers.get_filter_match_history_by_name = () => answers.shift()!.promise
    const a = list.setModeFilter(420)
    const b = list.setChampionFilter(103)
    first.reject(new Error('请求失败或认证失效'))
    await a
    expect(list.loading.value).toBe(true)
    second.resolve({ platformId: 'HN1', begIndex: 0, endIndex: 48, games: { games: [] } })
    await b
    expect(list.loading.value).toBe(false)
    expect(list.lastWindow.value).toEqual({ begIndex: 0, endIndex: 48 })
  })
})
