// Data that several pages share for the page's lifetime: the game modes and the
// champion options. Each fetch asks the backend again (there is no cache) and
// rejects with the error text, so that the caller decides what to show.
import { defineStore } from 'pinia'
import { shallowRef } from 'vue'
import { getChampionOptions, getGameModes } from '@/api/ipc'
import type { ChampionOption } from '@/api/types'
import { gameModeEntries, gameModes, type GameModeEntry } from '@/utils/display'

export const useGameDataStore = defineStore('gameData', () => {
  // The record pages read the same list through the display helpers.
  const modes = gameModes
  // Read-only lists: held whole, without deep reactivity.
  const championOptions = shallowRef<ChampionOption[]>([])

  async function fetchGameModes(): Promise<readonly GameModeEntry[]> {
    modes.value = gameModeEntries(await getGameModes())
    return modes.value
  }

  async function fetchChampionOptions(): Promise<ChampionOption[]> {
    championOptions.value = await getChampionOptions()
    return championOptions.value
  }

  return { modes, championOptions, fetchGameModes, fetchChampionOptions }
})
