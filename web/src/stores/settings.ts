import { defineStore } from 'pinia'
import { shallowRef } from 'vue'
import { darkTheme, lightTheme, type GlobalTheme } from 'naive-ui'
import { putConfig, readConfig } from '@/api/commandCalls'

export const useSettingsStore = defineStore('settings', () => {
  // Dark until the stored choice says otherwise; the read is not awaited, so
  // the first drawing may be dark and switch when the answer arrives.
  const theme = shallowRef<GlobalTheme>(darkTheme)
  // The theme last read or written: a failed write goes back to it, as the settings
  // store does, unless the switch moved again meanwhile.
  let stored = theme.value
  let latestToggle = 0

  readConfig('theme')
    .then((value) => {
      if (value === 'light') stored = theme.value = lightTheme
    })
    .catch(() => {})

  /** Flips the theme at once; resolves true when the choice was stored. */
  function toggleTheme(): Promise<boolean> {
    const toggle = ++latestToggle
    const next = theme.value.name === 'dark' ? lightTheme : darkTheme
    theme.value = next
    return putConfig('theme', next.name).then(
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

  return { theme, toggleTheme }
})
