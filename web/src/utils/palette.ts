// Text colours by theme. The dark theme draws the display helpers' colours as they are; on
// the light theme's white ground each gets a darker shade of its own, so that every text
// keeps a contrast of at least 4.5:1 there.
import { computed } from 'vue'
import { BAD, GOOD, NEUTRAL_KDA } from '@/utils/display'
import { useSettingsStore } from '@/stores/settings'

export type ThemeName = 'dark' | 'light'

export const FRIENDS_HEADING = '#8bdfb7'
export const RIVALS_HEADING = '#c9606f'
export const ASSISTS = '#D38B2A'

// Light-theme shade of each colour that the pages give a text in the dark theme.
export const LIGHT_SHADES: Readonly<Record<string, string>> = {
  [GOOD]: '#18794E',
  [BAD]: '#A8324A',
  [NEUTRAL_KDA]: '#1F2225',
  [FRIENDS_HEADING.toUpperCase()]: '#18794E',
  [RIVALS_HEADING.toUpperCase()]: '#A33B4C',
  [ASSISTS]: '#9A5B00',
}

/** The colour a text takes in `theme`; no colour stays no colour (the text inherits). */
export function themedColour(colour: string | undefined, theme: ThemeName): string | undefined {
  if (colour === undefined || theme === 'dark') return colour
  return LIGHT_SHADES[colour.toUpperCase()] ?? colour
}

/** `themedColour` for the page's current theme; call during setup. */
export function useThemedColour() {
  const settings = useSettingsStore()
  const theme = computed<ThemeName>(() => (settings.theme.name === 'light' ? 'light' : 'dark'))
  return {
    theme,
    tone: (colour: string | undefined) => themedColour(colour, theme.value),
  }
}
