// Every text colour of the record and live-game pages against each theme's grounds.
import { readdirSync, readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import { darkTheme, lightTheme } from 'naive-ui'
import { BAD, GOOD, NEUTRAL_KDA } from '@/utils/statColours'
import {
  ASSISTS,
  FRIENDS_HEADING,
  HINT,
  LIGHT_STATUS,
  RIVALS_HEADING,
  STYLE_COLOURS,
  WAITING_NAME,
  setupPalette,
  themedColour,
  type ThemeName,
} from '@/utils/palette'

function luminance(given: string): number {
  const colour = /^#[0-9a-f]{3}$/i.test(given) ? given.replace(/[0-9a-f]/gi, (d) => d + d) : given
  const rgb = colour.match(/^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i)
  const parsed = rgb ? rgb.slice(1).map((h) => parseInt(h, 16)) : colour.match(/\d+/g)!.slice(0, 3).map(Number)
  const [r, g, b] = parsed.map((v) => v / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4))
  return 0.2126 * r + 0.7152 * g + 0.0722 * b
}

const contrast = (a: string, b: string) => {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p)
  return (x + 0.05) / (y + 0.05)
}

// `colour` at `alpha` over a ground of `under`, as rgb() of whole numbers.
function over(colour: string, alpha: number, under: string): string {
  const channels = (given: string) => {
    const c = /^#[0-9a-f]{3}$/i.test(given) ? given.replace(/[0-9a-f]/gi, (d) => d + d) : given
    return c.startsWith('#') ? [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16)) : c.match(/[\d.]+/g)!.slice(0, 3).map(Number)
  }
  const [top, bottom] = [channels(colour), channels(under)]
  return `rgb(${top.map((v, i) => Math.round(v * alpha + bottom[i] * (1 - alpha))).join(', ')})`
}

// The page's ground and the cards' ground of each theme.
const grounds: Record<ThemeName, string[]> = {
  dark: ['#101014', darkTheme.common.cardColor],
  light: ['#f5f7fa', lightTheme.common.cardColor],
}
// The live-game page's games and recent-data panel: the action colour (translucent in the
// dark theme) on the card, and the colours of the texts drawn on it.
const darkAction = Number(darkTheme.common.actionColor.match(/[\d.]+/g)![3])
const panels: Record<ThemeName, string> = {
  dark: over(darkTheme.common.actionColor, darkAction, darkTheme.common.cardColor),
  light: lightTheme.common.actionColor,
}
const panelColours = [GOOD, BAD, NEUTRAL_KDA, ASSISTS]

// The colours that the display helpers and the pages give texts.
const textColours = [GOOD, BAD, NEUTRAL_KDA, FRIENDS_HEADING, RIVALS_HEADING, ASSISTS, HINT, WAITING_NAME]
// Drawn by the dark theme exactly as it always was, although below 4.5:1 on its ground.
const keptInTheDarkTheme = [BAD]

describe('text contrast', () => {
  it.each(
    (['dark', 'light'] as const).flatMap((theme) =>
      textColours.flatMap((colour) => grounds[theme].map((ground) => [theme, colour, ground] as const)),
    ),
  )('%s theme: %s on %s reads at 4.5:1 or more', (theme, colour, ground) => {
    if (theme === 'dark' && keptInTheDarkTheme.includes(colour)) return
    expect(contrast(themedColour(colour, theme)!, ground)).toBeGreaterThanOrEqual(4.5)
  })

  it.each((['dark', 'light'] as const).flatMap((theme) => panelColours.map((colour) => [theme, colour] as const)))(
    '%s theme: %s on the panels of the live-game page reads at 4.5:1 or more',
    (theme, colour) => {
      if (theme === 'dark' && keptInTheDarkTheme.includes(colour)) return
      expect(contrast(themedColour(colour, theme)!, panels[theme])).toBeGreaterThanOrEqual(4.5)
    },
  )

  it('the dark theme keeps every colour as it is; no colour stays no colour', () => {
    for (const colour of textColours) expect(themedColour(colour, 'dark')).toBe(colour)
    expect(themedColour(undefined, 'light')).toBeUndefined()
    expect(themedColour('#8bdfb7', 'light')).toBe(themedColour(GOOD, 'light'))
  })

  // A tag draws its text in the status colour on a tint of that colour (the library's
  // alphas) over the white card.
  it.each([
    ['success', lightTheme.common.successColor, 0.12],
    ['warning', LIGHT_STATUS.warningColor, 0.15],
    ['error', LIGHT_STATUS.errorColor, 0.1],
    ['info', LIGHT_STATUS.infoColor, 0.12],
  ] as const)('light theme: a %s tag reads at 4.5:1 or more on its tint', (_type, given, alpha) => {
    // The program's light theme overrides the success colour with the record page's green.
    const colour = _type === 'success' ? themedColour(GOOD, 'light')! : given
    expect(contrast(colour, over(colour, alpha, lightTheme.common.cardColor))).toBeGreaterThanOrEqual(4.5)
  })

  it('the light theme labels and the tag line read at 4.5:1 on the card', () => {
    for (const colour of [lightTheme.common.textColor2, '#676768', lightTheme.common.errorColor]) {
      expect(contrast(colour, lightTheme.common.cardColor)).toBeGreaterThanOrEqual(4.5)
    }
  })
})

describe('style colours', () => {
  const sources = join(dirname(fileURLToPath(import.meta.url)), '../src')
  const files = readdirSync(sources, { recursive: true, encoding: 'utf8' }).filter((f) => /\.(vue|ts|css)$/.test(f))
  const used = new Set(
    files.flatMap((f) => [...readFileSync(join(sources, f), 'utf8').matchAll(/var\((--colour-[a-z-]+)/g)].map((m) => m[1])),
  )

  it('every colour the pages read by name is one of the palette', () => {
    expect(used.size).toBeGreaterThan(0)
    for (const name of used) expect(Object.keys(STYLE_COLOURS)).toContain(name)
  })

  it('the start-up gives the document root each of them', () => {
    const root = document.createElement('div')
    setupPalette(root)
    for (const [name, value] of Object.entries(STYLE_COLOURS)) expect(root.style.getPropertyValue(name)).toBe(value)
  })
})
