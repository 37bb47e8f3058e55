// Data that several pages share for the page's lifetime: the game modes and the
// champion options. Each fetch asks the backend again (there is no cache).
import { defineStore } from 'pinia'
import { shallowRef } from 'vue'
import { getChampionOptions, getGameModes } from '@/api/commandCalls'
import type { ChampionOption, GameModeOption } from '@/api/types'

export type GameModeEntry = { label: string; value: number; key: number }

// Read-only game data is held once, as frozen plain entries: the views only read it.
const ALL_MODES: readonly GameModeEntry[] = Object.freeze([Object.freeze({ label: '全部', value: 0, key: 0 })])

export function gameDataDefaults() {
  return { modes: ALL_MODES, championOptions: [] as ChampionOption[] }
}

/** The shared mode list for the given options: frozen entries keyed by their value. */
export function gameModeEntries(options: readonly GameModeOption[]): readonly GameModeEntry[] {
  return Object.freeze(options.map((option) => Object.freeze({ ...option, key: option.value })))
}

export const useGameDataStore = defineStore('gameData', () => {
  const defaults = gameDataDefaults()
  const modes = shallowRef(defaults.modes)
  // A read-only list of some hundred and seventy entries: held whole, without deep reactivity.
  const championOptions = shallowRef(defaults.championOptions)
  let latestOptions = 0

  /** Refills the mode list; a failure keeps what it had and rejects with the error text. */
  async function fetchGameModes(): Promise<readonly GameModeEntry[]> {
    modes.value = gameModeEntries(await getGameModes())
    return modes.value
  }

  /** `fetchGameModes` for a caller that shows no failure: never rejects. */
  async function loadGameModes(): Promise<void> {
    try {
      await fetchGameModes()
    } catch {
      // The list keeps its previous options.
    }
  }

  /**
   * Refills the champion options; a failure keeps what they were and rejects with the error
   * text. Only the latest request sets them, whatever order the answers arrive in.
   */
  async function fetchChampionOptions(): Promise<ChampionOption[]> {
    const request = ++latestOptions
    const options = await getChampionOptions()
    if (request === latestOptions) championOptions.value = options
    return options
  }

  /** Back to the defaults; an answer still on its way no longer counts. */
  function resetChampionOptions(): void {
    ++latestOptions
    championOptions.value = gameDataDefaults().championOptions
  }

  return { modes, championOptions, fetchGameModes, loadGameModes, fetchChampionOptions, resetChampionOptions }
})
