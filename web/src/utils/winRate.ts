/** Whole per cent, halves rounded up; 0 without games. */
export function calcWinRate(wins: number, losses: number): number {
  const total = wins + losses
  if (total === 0) return 0
  // Multiply first: (wins / total) * 100 can land just below a half (23 and 17
  // gives 57.49999…), which would then round down.
  return Math.round((wins * 100) / total)
}
