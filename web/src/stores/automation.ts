// The automation settings: four switches and two champion priority lists, each
// stored wrapped as {"value": …} and read in both that and the plain form, as the
// automation tasks read them.
import { defineStore } from 'pinia'
import { ref, shallowRef } from 'vue'
import { getChampionOptions, putConfig, readConfig } from '@/api/ipc'
import type { ChampionOption, Wrapped } from '@/api/types'

export type SwitchName = 'accept' | 'pick' | 'ban' | 'start'
export type ListName = 'pick' | 'ban'

export const SWITCH_KEYS: Record<SwitchName, string> = {
  accept: 'settings.auto.acceptMatchSwitch',
  pick: 'settings.auto.pickChampionSwitch',
  ban: 'settings.auto.banChampionSwitch',
  start: 'settings.auto.startMatchSwitch',
}

export const LIST_KEYS: Record<ListName, string> = {
  pick: 'settings.auto.pickChampionSlice',
  ban: 'settings.auto.banChampionSlice',
}

// The order in which a load reads the six keys.
const LOAD_ORDER: ({ kind: 'switch'; name: SwitchName } | { kind: 'list'; name: ListName })[] = [
  { kind: 'switch', name: 'accept' },
  { kind: 'switch', name: 'pick' },
  { kind: 'switch', name: 'ban' },
  { kind: 'list', name: 'pick' },
  { kind: 'list', name: 'ban' },
  { kind: 'switch', name: 'start' },
]

export function automationDefaults() {
  return {
    championOptions: [] as ChampionOption[],
    switches: { accept: false, pick: false, ban: false, start: false } as Record<SwitchName, boolean>,
    lists: { pick: [] as number[], ban: [] as number[] } as Record<ListName, number[]>,
  }
}

function unwrap(stored: unknown): unknown {
  if (stored !== null && typeof stored === 'object' && !Array.isArray(stored) && 'value' in stored) {
    return (stored as Wrapped<unknown>).value
  }
  return stored
}

/** On only for true or {"value": true}; everything else reads as off. */
export function readSwitch(stored: unknown): boolean {
  return unwrap(stored) === true
}

/** The whole-number ids of a list or {"value": list}, in order; anything else is empty. */
export function readChampionList(stored: unknown): number[] {
  const list = unwrap(stored)
  return Array.isArray(list) ? list.filter((id): id is number => Number.isInteger(id)) : []
}

/** The list after choosing `id`; unchanged (the same array) for 0 or an id already in it. */
export function withChampion(list: number[], id: number): number[] {
  return id === 0 || list.includes(id) ? list : [...list, id]
}

/** The list without any entry of `id`. */
export function withoutChampion(list: number[], id: number): number[] {
  return list.filter((entry) => entry !== id)
}

export const useAutomationStore = defineStore('automation', () => {
  const defaults = automationDefaults()
  // A read-only list of some hundred and seventy entries: no deep reactivity over it.
  const championOptions = shallowRef(defaults.championOptions)
  const switches = ref(defaults.switches)
  const lists = ref(defaults.lists)
  let latestLoad = 0
  // What each control showed when it was last read or written. A write that fails puts the
  // control back to it, as the settings store goes back to what its file holds, unless the
  // control changed again meanwhile.
  let storedSwitches = { ...defaults.switches }
  let storedLists = { pick: [...defaults.lists.pick], ban: [...defaults.lists.ban] }

  /**
   * Starts from the defaults, then reads the champion options and the six keys one
   * after the other; the first failure stops it. Only the latest load sets state.
   */
  async function load(): Promise<void> {
    const load = ++latestLoad
    const fresh = automationDefaults()
    championOptions.value = fresh.championOptions
    switches.value = fresh.switches
    lists.value = fresh.lists
    storedSwitches = { ...fresh.switches }
    storedLists = { pick: [...fresh.lists.pick], ban: [...fresh.lists.ban] }
    const current = () => load === latestLoad
    try {
      const options = await getChampionOptions()
      if (!current()) return
      championOptions.value = options.filter((option) => option.value > 0)
      for (const step of LOAD_ORDER) {
        const key = step.kind === 'switch' ? SWITCH_KEYS[step.name] : LIST_KEYS[step.name]
        const stored = await readConfig(key)
        if (!current()) return
        if (step.kind === 'switch') {
          switches.value[step.name] = storedSwitches[step.name] = readSwitch(stored)
        } else {
          lists.value[step.name] = readChampionList(stored)
          storedLists[step.name] = [...lists.value[step.name]]
        }
      }
    } catch {
      // What was not read yet keeps its default.
    }
  }

  // Writes are not awaited one after the other; each resolves true when it was stored.
  function write(key: string, value: unknown, stored: () => void, restore: () => void): Promise<boolean> {
    return putConfig(key, { value } satisfies Wrapped<unknown>).then(
      () => {
        stored()
        return true
      },
      () => {
        restore()
        return false
      },
    )
  }

  function setSwitch(name: SwitchName, on: boolean): Promise<boolean> {
    switches.value[name] = on
    return write(
      SWITCH_KEYS[name],
      on,
      () => (storedSwitches[name] = on),
      () => {
        if (switches.value[name] === on) switches.value[name] = storedSwitches[name]
      },
    )
  }

  function storeList(name: ListName): Promise<boolean> {
    const shown = lists.value[name]
    const written = [...shown]
    return write(
      LIST_KEYS[name],
      written,
      () => (storedLists[name] = written),
      () => {
        if (lists.value[name] === shown) lists.value[name] = [...storedLists[name]]
      },
    )
  }

  function addChampion(name: ListName, id: number): Promise<boolean> {
    const next = withChampion(lists.value[name], id)
    if (next === lists.value[name]) return Promise.resolve(true)
    lists.value[name] = next
    return storeList(name)
  }

  function removeChampion(name: ListName, id: number): Promise<boolean> {
    lists.value[name] = withoutChampion(lists.value[name], id)
    return storeList(name)
  }

  /** Takes a new order of the same entries (after a drag) and stores it. */
  function reorder(name: ListName, order: number[]): Promise<boolean> {
    lists.value[name] = [...order]
    return storeList(name)
  }

  return { championOptions, switches, lists, load, setSwitch, addChampion, removeChampion, reorder, storeList }
})
