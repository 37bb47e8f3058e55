// The game data the pages share, against a faked backend.
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { isReactive } from 'vue'
import { createPinia, setActivePinia } from 'pinia'
import { useGameDataStore } from '@/stores/gameData'
import { installFakeShell, removeFakeShell } from './support/fakeShell'

beforeEach(() => setActivePinia(createPinia()))
afterEach(removeFakeShell)

describe('the game modes', () => {
  it('starts with "全部", keeps it after a failed load and takes a successful answer with keys', async () => {
    const gameData = useGameDataStore()
    expect(gameData.modes).toEqual([{ label: '全部', value: 0, key: 0 }])
    installFakeShell({
      get_game_modes: () => {
        throw 'x'
      },
    })
    await expect(gameData.loadGameModes()).resolves.toBeUndefined()
    expect(gameData.modes).toEqual([{ label: '全部', value: 0, key: 0 }])

    installFakeShell({
      get_game_modes: () => [
        { label: '全部', value: 0 },
        { label: '单双排', value: 420 },
        { label: '匹配', value: 430 },
      ],
    })
    await gameData.loadGameModes()
    expect(gameData.modes).toEqual([
      { label: '全部', value: 0, key: 0 },
      { label: '单双排', value: 420, key: 420 },
      { label: '匹配', value: 430, key: 430 },
    ])
    // Read-only data shared by every view: plain frozen entries, never deep proxies.
    expect(isReactive(gameData.modes)).toBe(false)
    expect(gameData.modes.every((entry) => Object.isFrozen(entry) && !isReactive(entry))).toBe(true)
  })
})
