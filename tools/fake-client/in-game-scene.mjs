// An ARAM game in progress for the live-game page, put into a running simulated client
// through its control port: the demo player 晨星 with Ashen Fox (who shares enough of
// 晨星's games to be a premade) and three strangers against 夜航船, two players who queued
// together (three shared games on one side), one more stranger and a bot.

const ME = '7c1f0a52-3d1e-5b8a-9f64-0d2c4e6a8b10';
const FRIEND = 'a90e4c11-8b2d-5f37-b1c6-2e4d6f8a0c93';
const RIVAL = 'e3b5d7f9-1a2c-5e4f-8a6b-9c0d1e2f3a4b';

const newcomer = (n, gameName, tagLine) => ({
  gameName, tagLine, puuid: `f00d0000-0000-5000-8000-00000000000${n}`, accountId: 7100000 + n,
  profileIconId: 29, summonerLevel: 30 + n,
});
export const NEWCOMERS = {
  n1: newcomer(1, '青石', '1001'),
  n2: newcomer(2, 'Quiet Reed', 'NA1'),
  n3: newcomer(3, '远山', '3003'),
  g1: newcomer(4, '双子甲', '4004'),
  g2: newcomer(5, '双子乙', '5005'),
  n4: newcomer(6, 'Late Comer', 'EU2'),
};

export const QUEUE = { id: 450, type: 'ARAM_UNRANKED_5x5' };
// The client's team lists; the bot has no puuid.
export const TEAM_ONE = [[ME, 157], [FRIEND, 103], [NEWCOMERS.n1.puuid, 1], [NEWCOMERS.n2.puuid, 22], [NEWCOMERS.n3.puuid, 64]];
export const TEAM_TWO = [[RIVAL, 99], [NEWCOMERS.g1.puuid, 51], ['', 412], [NEWCOMERS.g2.puuid, 266], [NEWCOMERS.n4.puuid, 11]];

const SHARED_GAMES = [9200000000, 9200000001, 9200000002];

function summoner(p) {
  return { accountId: p.accountId, displayName: '', gameName: p.gameName, internalName: '', nameChangeFlag: false,
    percentCompleteForNextLevel: 10, privacy: 'PUBLIC', profileIconId: p.profileIconId, puuid: p.puuid,
    summonerId: p.accountId, summonerLevel: p.summonerLevel, tagLine: p.tagLine, unnamed: false };
}

function queueEntry(queueType, tier, division, leaguePoints) {
  return { division, highestDivision: division, highestTier: tier, isProvisional: false, leaguePoints, losses: 10,
    queueType, tier, wins: 12 };
}

function ranked(tier, division, leaguePoints = 0) {
  const queueMap = {
    RANKED_SOLO_5x5: queueEntry('RANKED_SOLO_5x5', tier, division, leaguePoints),
    RANKED_FLEX_SR: queueEntry('RANKED_FLEX_SR', '', 'NA', 0),
  };
  return { queueMap, queues: Object.values(queueMap) };
}

function stats(win, k) {
  return { win, kills: 5 + k, deaths: 3, assists: 12, goldEarned: 9000, goldSpent: 8800, item0: 0, item1: 0, item2: 0,
    item3: 0, item4: 0, item5: 0, item6: 0, perkPrimaryStyle: 8000, perkSubStyle: 8100, totalDamageDealt: 90000,
    totalDamageDealtToChampions: 20000 + k * 1000, totalDamageTaken: 18000, totalHeal: 3000, totalMinionsKilled: 40 };
}

// A shared ARAM game: the two premades on team 100 beside three strangers, five more on 200.
function sharedGame(gameId, n) {
  const seats = [NEWCOMERS.g1, NEWCOMERS.g2, ...Array.from({ length: 8 }, (_, k) => ({
    gameName: `路人${n}${k}`, tagLine: String(30000 + n * 10 + k), puuid: `beef${n}${k}00-0000-5000-8000-000000000000`,
    accountId: 0, profileIconId: 0 }))];
  const champions = [51, 266, 1, 22, 64, 99, 11, 157, 103, 412];
  return {
    endOfGameResult: 'GameComplete', gameCreation: Date.parse('2026-12-20T10:00:00Z') - n * 3600000,
    gameCreationDate: new Date(Date.parse('2026-12-20T10:00:00Z') - n * 3600000).toISOString(), gameDuration: 1100,
    gameId, gameMode: 'ARAM', gameModeMutators: [], gameType: 'MATCHED_GAME', gameVersion: '16.24.1', mapId: 12,
    platformId: 'HN1', queueId: 450, seasonId: 0, teams: [],
    participantIdentities: seats.map((p, i) => ({ participantId: i + 1, player: { accountId: p.accountId,
      currentAccountId: p.accountId, currentPlatformId: 'HN1', gameName: p.gameName, matchHistoryUri: '',
      platformId: 'HN1', profileIcon: p.profileIconId, puuid: p.puuid, summonerId: p.accountId, summonerName: '',
      tagLine: p.tagLine } })),
    participants: seats.map((_, i) => ({ championId: champions[i], participantId: i + 1, spell1Id: 4, spell2Id: 32,
      stats: { ...stats(i < 5 ? n !== 1 : n === 1, i), participantId: i + 1 }, teamId: i < 5 ? 100 : 200 })),
  };
}

function history(p, games) {
  const own = games.map((d) => {
    const i = d.participantIdentities.findIndex((e) => e.player.puuid === p.puuid);
    return { ...d, participantIdentities: [{ ...d.participantIdentities[i], participantId: 1 }],
      participants: [{ ...d.participants[i], participantId: 1 }] };
  });
  return { accountId: p.accountId, platformId: 'HN1',
    games: { gameBeginDate: '', gameCount: own.length, gameEndDate: '', gameIndexBegin: 0,
      gameIndexEnd: Math.max(own.length - 1, 0), games: own } };
}

// Every document of the scene by path (the client's request path without its leading "/").
export function sceneDocuments() {
  const docs = new Map();
  const shared = SHARED_GAMES.map((id, n) => sharedGame(id, n));
  for (const d of shared) docs.set(`lol-match-history/v1/games/${d.gameId}`, d);
  const tiers = { n1: ['SILVER', 'III'], n2: ['PLATINUM', 'I'], n3: ['', ''], g1: ['EMERALD', 'IV'],
    g2: ['MASTER', 'I', 87], n4: ['BRONZE', 'II'] };
  for (const [key, p] of Object.entries(NEWCOMERS)) {
    docs.set(`lol-summoner/v2/summoners/puuid/${p.puuid}`, summoner(p));
    docs.set(`lol-ranked/v1/ranked-stats/${p.puuid}`, ranked(...tiers[key]));
    docs.set(`lol-match-history/v1/products/lol/${p.puuid}/matches`,
      history(p, key === 'g1' || key === 'g2' ? shared : []));
  }
  const entry = ([puuid, championId], n) => ({ championId, puuid, selectedPosition: '', summonerId: n, teamParticipantId: 0 });
  docs.set('lol-gameflow/v1/session', {
    phase: 'InProgress',
    gameData: { gameId: 9300000000, isCustomGame: false, queue: QUEUE,
      teamOne: TEAM_ONE.map(entry), teamTwo: TEAM_TWO.map(entry) },
  });
  return docs;
}

// Puts the scene into the client behind `control` (its control port) and sets the phase.
export async function loadInGameScene(control) {
  for (const [path, body] of sceneDocuments()) {
    const r = await fetch(`http://127.0.0.1:${control}/documents?path=${encodeURIComponent(path)}&type=application/json`,
      { method: 'PUT', body: JSON.stringify(body) });
    if (!r.ok) throw new Error(`the client refused ${path}: ${r.status}`);
  }
  const r = await fetch(`http://127.0.0.1:${control}/phase`, { method: 'PUT', body: 'InProgress' });
  if (!r.ok) throw new Error(`the client refused the phase: ${r.status}`);
}
