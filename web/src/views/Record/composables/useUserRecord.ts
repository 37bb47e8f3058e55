import { ref, shallowRef, toValue, type MaybeRefOrGetter } from 'vue'
import {
  getPlatformNameByName,
  getRankByName,
  getSummonerByName,
  getUserTagByName,
  getWinRateByNameMode,
  putConfig,
  readConfig,
  type PlayerName,
} from '@/api/ipc'
import {
  emptyRank,
  emptyRecentData,
  emptySummoner,
  emptyWinRate,
  type RankTag,
} from '@/api/types'
import { gameModes, loadGameModes } from '@/utils/display'

export const SELECT_MODE_KEY = 'settings.user.selectMode'
export const UNKNOWN_SERVER = '未知'
// The server table lacks the player's platform: the record still loads.
export const SERVER_NOT_FOUND = '未找到对应的服务器名称'
// Shown for a failed look-up whose error has no text of its own.
export const LOOKUP_FAILED = '未找到该召唤师'

/**
 * The player panel's state and its load chain; `name` is the route's "name". The answers are
 * read-only and replaced whole, so they are held without deep reactivity.
 */
export function useUserRecord(name: MaybeRefOrGetter<PlayerName>) {
  const playerName = ref<PlayerName>('')
  const summoner = shallowRef(emptySummoner())
  const rank = shallowRef(emptyRank())
  const serverName = ref(UNKNOWN_SERVER)
  const soloWinRate = shallowRef(emptyWinRate())
  const flexWinRate = shallowRef(emptyWinRate())
  const tags = shallowRef<RankTag[]>([])
  const recentData = shallowRef(emptyRecentData())
  const modeLabel = ref('全部')
  // Set when the player cannot be found (unknown name, no client): the panel then shows
  // this text in place of a record, which would otherwise read as a player of zeros.
  const lookupError = ref<string | null>(null)

  // Only the answer to the latest tag request may set tags and recent data,
  // whatever order the answers arrive in.
  let latestTagRequest = 0
  // A mode the user chose while the load chain still ran; the chain's stored
  // mode is older and must not replace it.
  let chosenMode: number | undefined
  // The mode last read or written: a choice whose write fails goes back to it, as the
  // settings store does, unless a later choice was made. Undefined until the chain read it.
  let storedMode: number | undefined
  let latestChoice = 0
  function loadTags(mode: number): Promise<void> {
    const request = ++latestTagRequest
    return getUserTagByName(playerName.value, mode).then(
      (answer) => {
        if (request !== latestTagRequest) return
        tags.value = answer.tag
        recentData.value = answer.recentData
      },
      () => {},
    )
  }

  async function serverNameOrUnknown(player: PlayerName): Promise<string> {
    try {
      return await getPlatformNameByName(player)
    } catch (error) {
      if (error === SERVER_NOT_FOUND) return UNKNOWN_SERVER
      throw error
    }
  }

  /** Each step waits for the one before; the first failure ends the chain. */
  async function load(): Promise<void> {
    try {
      await loadGameModes()
      playerName.value = toValue(name)
      summoner.value = await getSummonerByName(playerName.value).catch((error: unknown) => {
        lookupError.value = typeof error === 'string' && error !== '' ? error : LOOKUP_FAILED
        throw error
      })
      rank.value = await getRankByName(playerName.value)
      const stored = await readConfig(SELECT_MODE_KEY)
      const mode = (stored || 0) as number
      storedMode ??= mode
      if (chosenMode === undefined) modeLabel.value = labelOf(mode)
      serverName.value = await serverNameOrUnknown(playerName.value)
      soloWinRate.value = await getWinRateByNameMode(playerName.value, 420)
      flexWinRate.value = await getWinRateByNameMode(playerName.value, 440)
      void loadTags(chosenMode ?? mode)
    } catch {
      // Failures are not shown; what was loaded so far stays.
    }
  }

  function labelOf(mode: number): string {
    return gameModes.value.find((entry) => entry.key === mode)?.label ?? '全部'
  }

  /**
   * Shows the mode and its tags at once; resolves true when the choice was stored. A failed
   * write puts the stored mode and its tags back, unless another mode was chosen meanwhile.
   */
  function chooseMode(key: number, label: string): Promise<boolean> {
    const choice = ++latestChoice
    chosenMode = key
    const written = putConfig(SELECT_MODE_KEY, key)
    void loadTags(key)
    modeLabel.value = label
    return written.then(
      () => {
        storedMode = key
        return true
      },
      () => {
        if (choice !== latestChoice) return false
        // Before the chain read the stored mode, it sets the label and tags itself.
        chosenMode = storedMode
        modeLabel.value = labelOf(storedMode ?? 0)
        void loadTags(storedMode ?? 0)
        return false
      },
    )
  }

  return {
    playerName,
    summoner,
    rank,
    serverName,
    soloWinRate,
    flexWinRate,
    tags,
    recentData,
    modeLabel,
    lookupError,
    load,
    loadTags,
    chooseMode,
  }
}
