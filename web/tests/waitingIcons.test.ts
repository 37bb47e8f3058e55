// The waiting icons' animation: stepped rather than at the frame rate, and every icon in
// the phase of the page's start, so a step repaints all of them at once.
import { readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import { alignWaitingIcons, WAITING_ANIMATION } from '@/utils/waitingIcons'

const here = dirname(fileURLToPath(import.meta.url))

function iconWith(animations: { animationName: string; startTime: number | null }[]): HTMLElement {
  const el = document.createElement('i')
  Object.assign(el, { getAnimations: () => animations })
  document.body.append(el)
  return el
}

function started(el: Element, animationName: string): void {
  const event = new Event('animationstart', { bubbles: true })
  Object.assign(event, { animationName })
  el.dispatchEvent(event)
}

describe('waiting icons', () => {
  it('turn in steps, never at the frame rate', () => {
    const css = readFileSync(join(here, '../src/styles/main.css'), 'utf8')
    const rule = css.match(/\.rotating-icon\s*{([^}]*)}/)?.[1] ?? ''
    expect(rule).toMatch(new RegExp(`animation:\\s*${WAITING_ANIMATION}\\s+2s\\s+steps\\(8\\)\\s+infinite`))
  })

  it('start in the phase of the page, whenever they appear; other animations keep theirs', () => {
    alignWaitingIcons(document)
    const turning = { animationName: WAITING_ANIMATION, startTime: 1234.5 as number | null }
    const other = { animationName: 'fade', startTime: 99 as number | null }
    const icon = iconWith([turning, other])
    started(icon, WAITING_ANIMATION)
    expect(turning.startTime).toBe(0)
    expect(other.startTime).toBe(99)

    const late = { animationName: WAITING_ANIMATION, startTime: 5000 as number | null }
    const fading = iconWith([late])
    started(fading, 'fade')
    expect(late.startTime).toBe(5000)
    started(fading, WAITING_ANIMATION)
    expect(late.startTime).toBe(0)
  })
})
