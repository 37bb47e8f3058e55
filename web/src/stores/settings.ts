import { defineStore } from 'pinia'
import { shallowRef } from 'vue'
import { darkTheme, lightTheme, type GlobalTheme } from 'naive-ui'
import { putConfig, readConfig } from '@/api/ipc'

export const useSettingsStore = defineStore('settings', () => {
  // Dark until the stored choice says otherwise; the read is not awaited, so
  // the first drawing may be dark and switch when the answer arrives.
  const theme = shallowRef<GlobalTheme>(darkTheme)

  readConfig('theme')
    .then((stored) => {
      if (stored === 'light') theme.value = lightTheme
    })
    .catch(() => {})

  function toggleTheme(): void {
    const next = theme.value.name === 'dark' ? 'light' : 'dark'
    theme.value = next === 'light' ? lightTheme : darkTheme
    putConfig('theme', next).catch(() => {})
  }

  return { theme, toggleTheme }
})
