// Every turning waiting icon (the loading view's, the side column's) turns in the same
// phase, counted from the page's start: each step of theirs then costs one repaint for all
// of them, where icons started at different moments would each repaint at their own steps.
export const WAITING_ANIMATION = 'rotating'

export function alignWaitingIcons(doc: Document = document): void {
  doc.addEventListener('animationstart', (event) => {
    if (event.animationName !== WAITING_ANIMATION) return
    const target = event.target as Element | null
    for (const animation of target?.getAnimations?.() ?? []) {
      if ((animation as CSSAnimation).animationName === WAITING_ANIMATION) animation.startTime = 0
    }
  })
}
