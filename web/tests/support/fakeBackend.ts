// A small model of the backend's match-history commands for one player whose
// history holds `queues.length` games (the queue id of each position).
import type { Game, MatchHistory } from '@/api/types'

export function game(position: number, queueId = 420, championId = 1): Game {
  const stats = { win: position % 2 === 0 } as Game['participants'][0]['stats']
  return {
    mvp: '',
    queueName: '',
    gameDetail: { endOfGameResult: '', participantIdentities: [], participants: [] },
    gameId: 1000 + position,
    gameCreationDate: '2026-03-07T10:00:00.000Z',
    gameDuration: 1200,
    gameMode: '',
    gameType: '',
    mapId: 11,
    queueId,
    platformId: 'HN1',
    participantIdentities: [],
    participants: [{ participantId: 1, teamId: 100, championId, spell1Id: 4, spell2Id: 14, stats }],
  }
}

function history(begIndex: number, endIndex: number, games: Game[]): MatchHistory {
  return { platformId: 'HN1', begIndex, endIndex, games: { games } }
}

export function matchBackend(queues: number[]) {
  const all = queues.map((queue, position) => game(position, queue))
  function check(begIndex: number, endIndex: number): void {
    if (begIndex < 0 || endIndex < 0) throw '索引不能为负数'
    if (begIndex >= endIndex) throw '开始索引必须小于结束索引'
    if (begIndex >= all.length) throw `开始索引 ${begIndex} 超出范围，总游戏数 ${all.length}`
  }
  return {
    get_match_history_by_name({ begIndex, endIndex }: Record<string, number>) {
      check(begIndex, endIndex)
      return history(begIndex, endIndex, all.slice(begIndex, endIndex + 1))
    },
    get_filter_match_history_by_name({ begIndex, endIndex, filterQueueId, filterChampionId }: Record<string, number>) {
      if (begIndex < 0 || endIndex < 0) throw '索引不能为负数'
      if (begIndex >= all.length) throw `开始索引 ${begIndex} 超出范围，总游戏数 ${all.length}`
      const kept: Game[] = []
      let resume = Math.min(endIndex, 49) - 1
      if (begIndex < Math.min(endIndex, 49)) {
        for (let position = begIndex; position <= 49 && position < all.length; position++) {
          const g = all[position]
          const queueOk = filterQueueId < 1 || g.queueId === filterQueueId
          const championOk = filterChampionId < 1 || g.participants.some((p) => p.championId === filterChampionId)
          if (queueOk && championOk) kept.push(g)
          if (kept.length === 10) {
            resume = position
            break
          }
        }
      }
      return history(begIndex, resume, kept)
    },
  }
}
