import type { GameDetail } from '@/api/types'

/** Whole minutes, rounded up: 61 s is 2, 60 s is 1. */
export function durationMinutes(seconds: number): number {
  return Math.ceil(seconds / 60)
}

/** Month "/" day, two digits each, in local time. */
export function monthSlashDay(text: string): string {
  const date = new Date(text)
  if (Number.isNaN(date.getTime())) return ''
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${pad(date.getMonth() + 1)}/${pad(date.getDate())}`
}

/** A total in thousands, rounded to the nearest: 12,500 is "13k". */
export function thousands(total: number): string {
  return `${Math.round(total / 1000)}k`
}

export type CardPlayer = { index: number; championId: number; name: string }

/** Two rows of five from the game detail; missing entries are left out. */
export function playerRows(detail: GameDetail | undefined): CardPlayer[][] {
  const participants = detail?.participants ?? []
  const identities = detail?.participantIdentities ?? []
  const players = participants.slice(0, 10).map((participant, index) => {
    const player = identities[index]?.player
    return {
      index,
      championId: participant.championId,
      name: player ? `${player.gameName}#${player.tagLine}` : '',
    }
  })
  return [players.slice(0, 5), players.slice(5, 10)]
}
