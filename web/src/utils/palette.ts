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
// The greys of the live-game page's small texts: the settings hint, the shared games' dates
// and the name under a card's spinner.
export const HINT = '#999999'
export const WAITING_NAME = '#AAAAAA'

// Light-theme shade of each colour that the pages give a text in the dark theme.
export const LIGHT_SHADES: Readonly<Record<string, string>> = {
  [GOOD]: '#18794E',
  [BAD]: '#A8324A',
  [NEUTRAL_KDA]: '#1F2225',
  [FRIENDS_HEADING.toUpperCase()]: '#18794E',
  [RIVALS_HEADING.toUpperCase()]: '#A33B4C',
  [ASSISTS]: '#9A5B00',
  [HINT]: '#676768',
  [WAITING_NAME]: '#676768',
}

// The light theme's status colours as text on their own tinted tag grounds: the library's
// warning, error and info shades read at 1.9, 4.3 and 3.4:1 there. Given to the live-game
// page's tags through its theme overrides.
export const LIGHT_STATUS = {
  warningColor: '#8A5100',
  errorColor: '#A8324A',
  infoColor: '#1060C9',
} as const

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
