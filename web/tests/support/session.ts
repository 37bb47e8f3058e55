// Session players and records as the live-game analysis sends them.
import type { PlayerUpdateEvent, SessionData, SessionSummoner } from '@/api/session'
import { emptyRank, emptyRecentData, emptySummoner, type Game } from '@/api/types'
import { game } from './fakeBackend'

export function overview(puuid: string, championId = 1, gameName = puuid.toUpperCase()): SessionSummoner {
  return {
    championId,
    championKey: `champion_${championId}`,
    summoner: { ...emptySummoner(), puuid, gameName: puuid === '' ? '' : gameName, tagLine: 'T1' },
    matchHistory: { platformId: '', begIndex: 0, endIndex: 0, games: { games: [] } },
    userTag: { tag: [], recentData: emptyRecentData() },
    rank: emptyRank(),
    meetGames: [],
    preGroupMarkers: { name: '', type: '' },
    isLoading: true,
  }
}

export function filled(puuid: string, championId = 1, games: Game[] = [game(0)]): SessionSummoner {
  const player = overview(puuid, championId)
  player.summoner.summonerLevel = 30
  player.matchHistory = { platformId: 'HN1', begIndex: 0, endIndex: games.length - 1, games: { games } }
  player.userTag = { tag: [{ good: true, tagName: '连胜', tagDesc: '最近连胜' }], recentData: emptyRecentData() }
  player.isLoading = false
  return player
}

export function record(phase: string, teamOne: SessionSummoner[], teamTwo: SessionSummoner[] = [], queueId = 420, type = 'RANKED_SOLO_5x5'): SessionData {
  return { phase, type, typeCn: '', queueId, teamOne, teamTwo }
}

export function update(index: number, player: SessionSummoner, isTeamOne = true, total = 5): PlayerUpdateEvent {
  return { index, total, player, is_team_one: isTeamOne }
}

export const clone = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T
