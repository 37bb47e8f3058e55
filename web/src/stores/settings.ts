// The page's look: the dark or the light theme, stored plain under "theme".
import { defineStore } from 'pinia'
import { shallowRef } from 'vue'
import { darkTheme, lightTheme, type GlobalTheme } from 'naive-ui'
import { putConfig, readConfig } from '@/api/commandCalls'

export const THEME_KEY = 'theme'

export function settingsDefaults(): { theme: GlobalTheme } {
  return { theme: darkTheme }
}

export const useSettingsStore = defineStore('settings', () => {
  const theme = shallowRef<GlobalTheme>(settingsDefaults().theme)
  // The theme last read or written: a failed write goes back to it, as the settings
  // store does, unless the switch moved again meanwhile.
  let stored = theme.value
  let latestToggle = 0
  let latestLoad = 0

  /**
   * Starts from the defaults and takes the stored choice ("light"; anything else is dark); a
   * failed read keeps the defaults. A switch flipped before the answer came stays.
   */
  async function load(): Promise<void> {
    const load = ++latestLoad
    stored = theme.value = settingsDefaults().theme
    try {
      const value = await readConfig(THEME_KEY)
      if (load === latestLoad && value === 'light') stored = theme.value = lightTheme
    } catch {
      // The default stays on screen.
    }
  }

  /** Flips the theme at once; resolves true when the choice was stored. */
  function toggleTheme(): Promise<boolean> {
    ++latestLoad
    const toggle = ++latestToggle
    const next = theme.value.name === 'dark' ? lightTheme : darkTheme
    theme.value = next
    return putConfig(THEME_KEY, next.name).then(
      () => {
        stored = next
        return true
      },
      () => {
        if (toggle === latestToggle) theme.value = stored
        return false
      },
    )
  }

  return { theme, load, toggleTheme }
})
