// The colours of a player's figures on the record and live-game pages: good, bad or
// neither, by fixed thresholds per figure.

export const GOOD = '#8BDFB7'
export const BAD = '#BA3F53'
export const NEUTRAL_KDA = '#FFFFFF'

type Colour = string | undefined

// Every bound is inclusive and the first test wins; a missing value or one
// that is not a number fails both tests.
function threshold(value: unknown, first: (v: number) => Colour, second: (v: number) => Colour, otherwise: Colour): Colour {
  if (typeof value !== 'number' || Number.isNaN(value)) return otherwise
  return first(value) ?? second(value) ?? otherwise
}

export const kdaColor = (v: number) =>
  threshold(v, (x) => (x >= 2.6 ? GOOD : undefined), (x) => (x <= 1.3 ? BAD : undefined), NEUTRAL_KDA)
export const killsColor = (v: number) =>
  threshold(v, (x) => (x >= 8 ? GOOD : undefined), (x) => (x <= 3 ? BAD : undefined), undefined)
export const deathsColor = (v: number) =>
  threshold(v, (x) => (x >= 8 ? BAD : undefined), (x) => (x <= 3 ? GOOD : undefined), undefined)
export const assistsColor = (v: number) =>
  threshold(v, (x) => (x >= 10 ? GOOD : undefined), (x) => (x <= 3 ? BAD : undefined), undefined)
export const groupRateColor = (v: number) =>
  threshold(v, (x) => (x >= 45 ? GOOD : undefined), (x) => (x <= 15 ? BAD : undefined), undefined)
export const shareColor = (v: number) =>
  threshold(v, (x) => (x >= 25 ? GOOD : undefined), (x) => (x <= 15 ? BAD : undefined), undefined)
export const takenShareColor = (v: number) =>
  threshold(v, (x) => (x >= 25 ? GOOD : undefined), () => undefined, undefined)
export const winRateColor = (v: number) =>
  threshold(v, (x) => (x >= 57 ? GOOD : undefined), (x) => (x <= 49 ? BAD : undefined), undefined)
