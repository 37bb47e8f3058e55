// The general options: how many recent games the live-game view shows per player.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { putConfig, readConfig } from '@/api/commandCalls'

export const MATCH_HISTORY_COUNT_KEY = 'matchHistoryCount'

export function generalDefaults() {
  return { matchHistoryCount: 4 }
}

/**
 * The stored count as the page shows it: a number unchanged; a text by its leading
 * whole number (white space and a sign allowed), 4 when none leads or it is 0;
 * anything else 4.
 */
export function parseMatchHistoryCount(stored: unknown): number {
  const fallback = generalDefaults().matchHistoryCount
  if (typeof stored === 'number') return stored
  if (typeof stored !== 'string' || !/^\s*[+-]?\d/.test(stored)) return fallback
  const count = Number.parseInt(stored, 10)
  return count === 0 ? fallback : count
}

export const useGeneralStore = defineStore('general', () => {
  // Null while the field is cleared.
  const matchHistoryCount = ref<number | null>(generalDefaults().matchHistoryCount)
  // What the field showed when it was last read or written: a failed write goes back to it,
  // as the settings store does.
  let stored: number | null = matchHistoryCount.value
  let latestLoad = 0

  /**
   * Starts from the defaults and takes the stored value; a failed read keeps the defaults. A
   * count chosen before the stored one was read stays.
   */
  async function load(): Promise<void> {
    const load = ++latestLoad
    matchHistoryCount.value = generalDefaults().matchHistoryCount
    stored = matchHistoryCount.value
    try {
      const value = await readConfig(MATCH_HISTORY_COUNT_KEY)
      if (load === latestLoad) stored = matchHistoryCount.value = parseMatchHistoryCount(value)
    } catch {
      // The default stays on screen.
    }
  }

  /**
   * Shows the new count; stores it unless the field was cleared. Rejects when the write
   * fails, and the field shows the count it had before (unless it changed meanwhile).
   */
  async function setMatchHistoryCount(count: number | null): Promise<boolean> {
    ++latestLoad
    matchHistoryCount.value = count
    if (count === null) return false
    try {
      await putConfig(MATCH_HISTORY_COUNT_KEY, count)
    } catch (error) {
      if (matchHistoryCount.value === count) matchHistoryCount.value = stored
      throw error
    }
    stored = count
    return true
  }

  return { matchHistoryCount, load, setMatchHistoryCount }
})
