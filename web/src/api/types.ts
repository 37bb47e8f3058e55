// Records as the native side sends them to the page.

export type Summoner = {
  gameName: string
  tagLine: string
  summonerLevel: number
  profileIconId: number
  puuid: string
}

export type QueueInfo = {
  queueType: string
  queueTypeCn: string
  division: string
  tier: string
  tierCn: string
  highestDivision: string
  highestTier: string
  isProvisional: boolean
  leaguePoints: number
  losses: number
  wins: number
}

export type Rank = { queueMap: { RANKED_SOLO_5x5: QueueInfo; RANKED_FLEX_SR: QueueInfo } }

export type Player = {
  accountId: number
  platformId: string
  summonerName: string
  gameName: string
  tagLine: string
  summonerId: number
  puuid: string
}

export type ParticipantIdentity = { player: Player }

export type Stats = {
  win: boolean
  item0: number
  item1: number
  item2: number
  item3: number
  item4: number
  item5: number
  item6: number
  perkPrimaryStyle: number
  perkSubStyle: number
  kills: number
  deaths: number
  assists: number
  goldEarned: number
  goldSpent: number
  totalDamageDealtToChampions: number
  totalDamageDealt: number
  totalDamageTaken: number
  totalHeal: number
  totalMinionsKilled: number
  groupRate: number
  goldEarnedRate: number
  damageDealtToChampionsRate: number
  damageTakenRate: number
  healRate: number
}

export type Participant = {
  participantId: number
  teamId: number
  championId: number
  spell1Id: number
  spell2Id: number
  stats: Stats
}

export type GameDetail = {
  endOfGameResult: string
  participantIdentities: ParticipantIdentity[]
  participants: Participant[]
}

export type Game = {
  mvp: string
  queueName: string
  gameDetail: GameDetail
  gameId: number
  gameCreationDate: string
  gameDuration: number
  gameMode: string
  gameType: string
  mapId: number
  queueId: number
  platformId: string
  participantIdentities: ParticipantIdentity[]
  participants: Participant[]
}

export type MatchHistory = {
  platformId: string
  begIndex: number
  endIndex: number
  games: { games: Game[] }
}

export type WinRate = { wins: number; losses: number; winRate: number }

export type RankTag = { good: boolean; tagName: string; tagDesc: string }

export type OneGamePlayer = {
  index: number
  gameId: number
  puuid: string
  gameCreatedAt: string
  isMyTeam: boolean
  gameName: string
  tagLine: string
  championId: number
  championKey: string
  kills: number
  deaths: number
  assists: number
  win: boolean
  queueIdCn: string
}

export type RelatedSummoner = {
  winRate: number
  wins: number
  losses: number
  Summoner: Summoner
  OneGamePlayer: OneGamePlayer[]
}

export type FriendAndDispute = {
  friendsRate: number
  disputeRate: number
  friendsSummoner: RelatedSummoner[]
  disputeSummoner: RelatedSummoner[]
}

export type RecentData = {
  kda: number
  kills: number
  deaths: number
  assists: number
  selectMode: number
  selectModeCn: string
  selectWins: number
  selectLosses: number
  groupRate: number
  averageGold: number
  goldRate: number
  averageDamageDealtToChampions: number
  damageDealtToChampionsRate: number
  friendAndDispute: FriendAndDispute
  oneGamePlayersMap: Record<string, OneGamePlayer[]> | null
}

export type UserTag = { recentData: RecentData; tag: RankTag[] }

export type GameModeOption = { label: string; value: number }

export type ChampionOption = { label: string; value: number; realName: string; nickname: string }

export type GameStatePayload = {
  connected: boolean
  phase: string | null
  summoner: Summoner | null
}

export function emptySummoner(): Summoner {
  return { gameName: '', tagLine: '', summonerLevel: 0, profileIconId: 0, puuid: '' }
}

export function emptyQueueInfo(): QueueInfo {
  return {
    queueType: '',
    queueTypeCn: '',
    division: '',
    tier: '',
    tierCn: '',
    highestDivision: '',
    highestTier: '',
    isProvisional: false,
    leaguePoints: 0,
    losses: 0,
    wins: 0,
  }
}

export function emptyRank(): Rank {
  return { queueMap: { RANKED_SOLO_5x5: emptyQueueInfo(), RANKED_FLEX_SR: emptyQueueInfo() } }
}

export function emptyWinRate(): WinRate {
  return { wins: 0, losses: 0, winRate: 0 }
}

export function emptyRecentData(): RecentData {
  return {
    kda: 0,
    kills: 0,
    deaths: 0,
    assists: 0,
    selectMode: 0,
    selectModeCn: '',
    selectWins: 0,
    selectLosses: 0,
    groupRate: 0,
    averageGold: 0,
    goldRate: 0,
    averageDamageDealtToChampions: 0,
    damageDealtToChampionsRate: 0,
    friendAndDispute: { friendsRate: 0, disputeRate: 0, friendsSummoner: [], disputeSummoner: [] },
    oneGamePlayersMap: null,
  }
}

// Player-tag rules in the form the backend stores and sends them.
export type StreakCondition = { min: number; mode_filter?: number[] | null; champion_id?: number | null }

export type TagStatCondition = {
  metric: string
  operator: string
  value: number
  championId?: number | null
  modeFilter?: number[] | null
  modeExclude?: number[] | null
}

export type TagCondition = { winStreak: StreakCondition } | { loseStreak: StreakCondition } | { stat: TagStatCondition }

export type TagScope = 'global' | { mode: number[] }

export type TagConfig = {
  id: string
  name: string
  desc: string
  good: boolean
  enabled: boolean
  scope: TagScope
  triggers: TagCondition[][]
  isDefault: boolean
}

/** How the page stores switches and champion lists: one member "value". */
export type Wrapped<T> = { value: T }
