import { computed, ref, shallowRef, toValue, type MaybeRefOrGetter } from 'vue'
import { getFilterMatchHistoryByName, getMatchHistoryByName, type PlayerName } from '@/api/commandCalls'
import type { MatchHistory } from '@/api/types'
import { useGameDataStore } from '@/stores/gameData'
import { championChooserOptions } from '@/utils/championChooser'

export const LAST_PAGE = 5
export const NO_PREVIOUS_PAGE = '无上一页数据'

type LoadingBar = { start(): void; finish(): void }
type Window = { begIndex: number; endIndex: number }

/**
 * The match list's state: filters, pages of ten over positions 0 to 49, and
 * the stack of earlier windows. Only the latest load may change what is shown,
 * and the stack and page number move only when that load succeeds.
 */
export function useMatchHistory(name: MaybeRefOrGetter<PlayerName>, loadingBar: LoadingBar) {
  const playerName = toValue(name)
  const modeFilter = ref(0)
  const championFilter = ref(-1)
  const gameData = useGameDataStore()
  const championOptions = computed(() => championChooserOptions(gameData.championOptions))
  const history = shallowRef<MatchHistory | null>(null)
  const loading = ref(false)
  const page = ref(1)
  const lastWindow = ref<Window>({ begIndex: 0, endIndex: 0 })
  const earlierWindows = ref<Window[]>([])

  const filtered = computed(() => modeFilter.value > 0 || championFilter.value > 0)
  const games = computed(() => history.value?.games.games ?? [])

  let latestLoad = 0

  /** Resolves true when this load's answer was applied. Rejects with the failure text. */
  async function load(begIndex: number, endIndex: number): Promise<boolean> {
    const id = ++latestLoad
    loadingBar.start()
    loading.value = true
    try {
      const answer = filtered.value
        ? await getFilterMatchHistoryByName(playerName, begIndex, endIndex, modeFilter.value, championFilter.value)
        : await getMatchHistoryByName(playerName, begIndex, endIndex)
      if (id !== latestLoad) return false
      history.value = answer
      lastWindow.value = { begIndex: answer.begIndex, endIndex: answer.endIndex }
      return true
    } finally {
      if (id === latestLoad) {
        loading.value = false
        loadingBar.finish()
      }
    }
  }

  // A failed load ends its action silently.
  const quietly = (action: Promise<unknown>) => action.catch(() => undefined)

  function start(): Promise<unknown> {
    // The chooser starts empty, as a failed fetch leaves it.
    gameData.resetChampionOptions()
    const options = gameData.loadGameModes().then(() => gameData.fetchChampionOptions())
    return Promise.all([quietly(options), quietly(load(0, 9))])
  }

  function selectorChanged(): Promise<unknown> {
    page.value = 1
    return quietly(filtered.value ? load(0, 49) : load(0, 9))
  }

  function setModeFilter(value: number): Promise<unknown> {
    modeFilter.value = value
    return selectorChanged()
  }

  function setChampionFilter(value: number): Promise<unknown> {
    championFilter.value = value
    return selectorChanged()
  }

  function reset(): Promise<unknown> {
    earlierWindows.value = []
    modeFilter.value = 0
    championFilter.value = -1
    return selectorChanged()
  }

  const canGoNext = computed(() => page.value < LAST_PAGE && !loading.value)
  const canGoPrevious = computed(() => page.value > 1 && !loading.value)

  async function next(): Promise<void> {
    if (!canGoNext.value) return
    const current = { ...lastWindow.value }
    const begIndex = filtered.value ? current.endIndex + 1 : 10 * page.value
    const endIndex = filtered.value ? 49 : begIndex + 9
    if (await quietly(load(begIndex, endIndex))) {
      earlierWindows.value.push(current)
      page.value += 1
    }
  }

  async function previous(): Promise<void> {
    if (!canGoPrevious.value) return
    const top = earlierWindows.value.at(-1)
    // NO_PREVIOUS_PAGE: nothing to go back to; it is not shown.
    if (!top) return
    if (await quietly(load(top.begIndex, top.endIndex))) {
      earlierWindows.value.pop()
      page.value = Math.max(1, page.value - 1)
    }
  }

  return {
    playerName,
    modeFilter,
    championFilter,
    championOptions,
    history,
    games,
    loading,
    page,
    lastWindow,
    earlierWindows,
    filtered,
    canGoNext,
    canGoPrevious,
    start,
    setModeFilter,
    setChampionFilter,
    reset,
    next,
    previous,
  }
}
