// Text colours by theme. The dark theme draws the figures' colours as they are; on
// the light theme's white ground each gets a darker shade of its own, so that every text
// keeps a contrast of at least 4.5:1 there.
import { computed } from 'vue'
import { BAD, GOOD, NEUTRAL_KDA } from '@/utils/statColours'
import { useSettingsStore } from '@/stores/settings'

export type ThemeName = 'dark' | 'light'

export const FRIENDS_HEADING = GOOD
export const RIVALS_HEADING = '#c9606f'
export const ASSISTS = '#D38B2A'
// The greys of the live-game page's small texts: the settings hint, the shared games' dates
// and the name under a card's spinner.
export const HINT = '#999999'
export const WAITING_NAME = '#AAAAAA'
// A record card's result and its kills and deaths in the dark theme.
export const RECORD_WIN = '#50E3C2'
export const RECORD_LOSS = '#FF5C5C'

// The light-theme shades that more than one colour takes.
export const LIGHT_GOOD = '#18794E'
export const LIGHT_BAD = '#A8324A'
export const LIGHT_ASSISTS = '#9A5B00'
// The grey of small texts: names' tag lines and dates in either theme, and the light
// theme's shade of the live-game greys.
export const MUTED = '#676768'

// Light-theme shade of each colour that the pages give a text in the dark theme.
export const LIGHT_SHADES: Readonly<Record<string, string>> = {
  [GOOD]: LIGHT_GOOD,
  [BAD]: LIGHT_BAD,
  [NEUTRAL_KDA]: '#1F2225',
  [RIVALS_HEADING.toUpperCase()]: '#A33B4C',
  [ASSISTS]: LIGHT_ASSISTS,
  [HINT]: MUTED,
  [WAITING_NAME]: MUTED,
}

// The light theme's status colours as text on their own tinted tag grounds: the library's
// warning, error and info shades read at 1.9, 4.3 and 3.4:1 there. Given to the live-game
// page's tags through its theme overrides.
export const LIGHT_STATUS = {
  warningColor: '#8A5100',
  errorColor: LIGHT_BAD,
  infoColor: '#1060C9',
} as const

// The status colours of the settings pages and the record cards, as the library's light theme
// draws them in either theme.
export const INFO = '#2080f0'
export const SUCCESS = '#18a058'
export const ERROR = '#d03050'

// The colours that style sheets read by name, as `var(--colour-…)`; set on the document
// root at start-up, so each is written only in this module.
export const STYLE_COLOURS: Readonly<Record<`--colour-${string}`, string>> = {
  '--colour-muted': MUTED,
  '--colour-grey': '#666',
  '--colour-bad': BAD,
  '--colour-info': INFO,
  '--colour-success': SUCCESS,
  '--colour-error': ERROR,
  '--colour-brand-gradient': 'linear-gradient(120deg, #05cdf0 30%, #ff8000)',
}

/** Gives the document the colours of `STYLE_COLOURS`. */
export function setupPalette(root: HTMLElement = document.documentElement): void {
  for (const [name, value] of Object.entries(STYLE_COLOURS)) root.style.setProperty(name, value)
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
