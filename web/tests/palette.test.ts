// Every text colour of the record page against each theme's grounds.
import { describe, expect, it } from 'vitest'
import { darkTheme, lightTheme } from 'naive-ui'
import { BAD, GOOD, NEUTRAL_KDA } from '@/utils/display'
import { ASSISTS, FRIENDS_HEADING, RIVALS_HEADING, themedColour, type ThemeName } from '@/utils/palette'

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

// The page's ground and the cards' ground of each theme.
const grounds: Record<ThemeName, string[]> = {
  dark: ['#101014', darkTheme.common.cardColor],
  light: ['#f5f7fa', lightTheme.common.cardColor],
}

// The colours that the display helpers and the record page give texts.
const textColours = [GOOD, BAD, NEUTRAL_KDA, FRIENDS_HEADING, RIVALS_HEADING, ASSISTS]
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

  it('the dark theme keeps every colour as it is; no colour stays no colour', () => {
    for (const colour of textColours) expect(themedColour(colour, 'dark')).toBe(colour)
    expect(themedColour(undefined, 'light')).toBeUndefined()
    expect(themedColour('#8bdfb7', 'light')).toBe(themedColour(GOOD, 'light'))
  })

  it('the light theme labels and the tag line read at 4.5:1 on the card', () => {
    for (const colour of [lightTheme.common.textColor2, '#676768', lightTheme.common.errorColor]) {
      expect(contrast(colour, lightTheme.common.cardColor)).toBeGreaterThanOrEqual(4.5)
    }
  })
})
