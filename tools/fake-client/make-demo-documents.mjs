#!/usr/bin/env node
// Writes the simulated client's demo documents (tests/fixtures/fake-client): three made-up
// players, 25 games of the signed-in one with their details, the game-data lists and small
// icons drawn here (plain shapes, no game art). The output is committed; run this again
// after changing it:   node tools/fake-client/make-demo-documents.mjs [out-dir]

import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.argv[2] ?? join(here, '../../tests/fixtures/fake-client'));

function write(relative, data) {
  const file = join(out, relative);
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, typeof data === 'string' || Buffer.isBuffer(data) ? data : `${JSON.stringify(data, null, 1)}\n`);
}

// ---- pictures -------------------------------------------------------------------------

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
// An RGBA picture as a PNG file.
function png(size, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0;
    Buffer.from(rgba.buffer, y * size * 4, size * 4).copy(raw, y * (size * 4 + 1) + 1);
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

function hsl(h, s, l) {
  const f = (n) => {
    const k = (n + h / 30) % 12;
    const a = s * Math.min(l, 1 - l);
    return Math.round(255 * (l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))));
  };
  return [f(0), f(8), f(4)];
}

// Shapes on the unit square centred at 0: true where (x, y) is inside.
const polygon = (points) => (x, y) => {
  let inside = false;
  for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
    const [xi, yi] = points[i];
    const [xj, yj] = points[j];
    if ((yi > y) !== (yj > y) && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
};
const regular = (n, r, turn = 0, inner = null) => polygon(Array.from({ length: inner ? 2 * n : n }, (_, i) => {
  const a = turn + (Math.PI * 2 * i) / (inner ? 2 * n : n) - Math.PI / 2;
  const radius = inner && i % 2 ? inner : r;
  return [radius * Math.cos(a), radius * Math.sin(a)];
}));
const SHAPES = [
  (x, y) => x * x + y * y < 0.16,                                            // disc
  regular(3, 0.42),                                                           // triangle
  regular(4, 0.42),                                                           // diamond
  regular(5, 0.44, 0, 0.19),                                                  // star
  regular(6, 0.4),                                                            // hexagon
  (x, y) => (Math.abs(x) < 0.12 && Math.abs(y) < 0.4) || (Math.abs(y) < 0.12 && Math.abs(x) < 0.4),  // cross
  (x, y) => x * x + y * y < 0.16 && (x - 0.16) ** 2 + (y + 0.1) ** 2 > 0.1,   // crescent
  (x, y) => { const d = x * x + y * y; return d < 0.17 && d > 0.07; },        // ring
  (x, y) => Math.abs(x) + Math.abs(y) < 0.45 && Math.abs(x) > 0.06,           // split diamond
  (x, y) => Math.abs(x) < 0.34 && Math.abs(y) < 0.34 && (Math.abs(x) > 0.14 || Math.abs(y) > 0.14),  // frame
];

// A square picture: background colour by height, a shape in the middle, a border, each
// pixel sampled 4 x 4 times so the edges are smooth.
function icon(size, { top, bottom, shape, ink, border, round = 0 }) {
  const rgba = new Uint8ClampedArray(size * size * 4);
  const S = 4;
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < S; sy++) {
        for (let sx = 0; sx < S; sx++) {
          const u = (px + (sx + 0.5) / S) / size - 0.5;
          const v = (py + (sy + 0.5) / S) / size - 0.5;
          // Rounded corners: outside is transparent.
          const cu = Math.max(Math.abs(u) - (0.5 - round), 0);
          const cv = Math.max(Math.abs(v) - (0.5 - round), 0);
          if (round > 0 && cu * cu + cv * cv > round * round) continue;
          const edge = Math.max(Math.abs(u), Math.abs(v)) > 0.5 - 1.6 / size ||
            (round > 0 && Math.hypot(cu, cv) > round - 1.6 / size);
          const t = v + 0.5;
          let c = edge ? border : [0, 1, 2].map((i) => top[i] * (1 - t) + bottom[i] * t);
          if (!edge && shape(u, v)) c = ink;
          r += c[0]; g += c[1]; b += c[2]; a += 255;
        }
      }
      const n = S * S;
      const i = (py * size + px) * 4;
      const cover = a / n / 255;
      rgba[i] = cover ? r / (n * cover) : 0;
      rgba[i + 1] = cover ? g / (n * cover) : 0;
      rgba[i + 2] = cover ? b / (n * cover) : 0;
      rgba[i + 3] = a / n;
    }
  }
  return png(size, rgba);
}

const championIcon = (id, k) => icon(48, {
  top: hsl((id * 47) % 360, 0.55, 0.5), bottom: hsl((id * 47) % 360, 0.6, 0.28),
  shape: SHAPES[k % SHAPES.length], ink: [245, 240, 225], border: hsl((id * 47) % 360, 0.5, 0.18),
});
const itemIcon = (id, k) => icon(32, {
  top: [58, 52, 44], bottom: [28, 25, 22], shape: SHAPES[(k + 3) % SHAPES.length],
  ink: hsl((id * 71) % 360, 0.7, 0.6), border: [150, 120, 60], round: 0.12,
});
const spellIcon = (id, k) => icon(32, {
  top: hsl((id * 113) % 360, 0.6, 0.42), bottom: [20, 24, 40], shape: SHAPES[(k + 5) % SHAPES.length],
  ink: [255, 255, 255], border: [12, 16, 30], round: 0.2,
});
const profileIcon = (id, k) => icon(64, {
  top: hsl((id * 29) % 360, 0.45, 0.62), bottom: hsl((id * 29 + 40) % 360, 0.5, 0.3),
  shape: SHAPES[k % SHAPES.length], ink: [255, 250, 235], border: [30, 30, 36],
});

// ---- game-data lists ------------------------------------------------------------------

const CHAMPIONS = [
  [1, '黑暗之女', 'Annie', 'mage'], [11, '无极剑圣', 'MasterYi', 'assassin'],
  [21, '赏金猎人', 'MissFortune', 'marksman'], [22, '寒冰射手', 'Ashe', 'marksman'],
  [25, '堕落天使', 'Morgana', 'mage'], [51, '皮城女警', 'Caitlyn', 'marksman'],
  [53, '蒸汽机器人', 'Blitzcrank', 'tank'], [64, '盲僧', 'LeeSin', 'fighter'],
  [86, '德玛西亚之力', 'Garen', 'fighter'], [99, '光辉女郎', 'Lux', 'mage'],
  [103, '九尾妖狐', 'Ahri', 'mage'], [117, '仙灵女巫', 'Lulu', 'support'],
  [157, '疾风剑豪', 'Yasuo', 'fighter'], [222, '暴走萝莉', 'Jinx', 'marksman'],
  [266, '暗裔剑魔', 'Aatrox', 'fighter'], [412, '魂锁典狱长', 'Thresh', 'support'],
];
const SPELLS = [
  [3, '虚弱', 'SummonerExhaust'], [4, '闪现', 'Summoner_flash'], [6, '疾跑', 'SummonerHaste'],
  [7, '治疗术', 'SummonerHeal'], [11, '惩戒', 'SummonerSmite'], [12, '传送', 'SummonerTeleport'],
  [14, '点燃', 'SummonerIgnite'], [21, '屏障', 'SummonerBarrier'], [32, '标记', 'SummonerMark'],
];
const ITEMS = [
  [1001, '鞋子', 300, 300], [1055, '多兰之刃', 450, 450], [1056, '多兰之戒', 400, 400],
  [2003, '生命药水', 50, 50], [3006, '狂战士胫甲', 800, 1100], [3020, '法师之靴', 800, 1100],
  [3031, '无尽之刃', 1200, 3450], [3047, '铁板靴', 800, 1100], [3065, '振奋盔甲', 900, 2900],
  [3071, '黑色切割者', 1000, 3000], [3087, '斯塔缇克电刃', 800, 2900], [3089, '灭世者的死亡之帽', 1100, 3600],
  [3111, '水银之靴', 750, 1250], [3135, '虚空之杖', 1000, 3000], [3153, '破败王者之刃', 900, 3200],
  [3157, '中娅沙漏', 600, 3250], [3165, '莫雷洛秘典', 800, 2850], [3340, '侦察守卫', 0, 0],
  [3363, '远见改造', 0, 0], [3364, '神谕透镜', 0, 0], [3742, '亡者的板甲', 900, 2900],
];
const TRINKETS = [3340, 3363, 3364];
const BUILD = ITEMS.map(([id]) => id).filter((id) => !TRINKETS.includes(id));

write('lol-game-data/assets/v1/champion-summary.json', [
  { id: -1, name: 'None', alias: 'None', squarePortraitPath: '/lol-game-data/assets/v1/champion-icons/-1.png',
    roles: [], description: '', contentId: '' },
  ...CHAMPIONS.map(([id, name, alias, role]) => ({
    id, name, alias, squarePortraitPath: `/lol-game-data/assets/v1/champion-icons/${id}.png`,
    roles: [role], description: '', contentId: `c${id}`,
  })),
]);
write('lol-game-data/assets/v1/summoner-spells.json', SPELLS.map(([id, name, file]) => ({
  id, name, description: '', summonerLevel: 1, cooldown: 180, gameModes: ['CLASSIC', 'ARAM'],
  iconPath: `/lol-game-data/assets/DATA/Spells/Icons2D/${file}.png`,
})));
write('lol-game-data/assets/v1/items.json', ITEMS.map(([id, name, price, priceTotal]) => ({
  id, name, description: '', active: false, inStore: true, from: [], to: [], categories: [],
  maxStacks: 1, requiredChampion: '', requiredAlly: '', requiredBuffCurrencyName: '',
  requiredBuffCurrencyCost: 0, specialRecipe: 0, isEnchantment: false, price, priceTotal,
  iconPath: `/lol-game-data/assets/ASSETS/Items/Icons2D/${id}_demo.png`,
})));
CHAMPIONS.forEach(([id], k) => write(`lol-game-data/assets/v1/champion-icons/${id}.png`, championIcon(id, k)));
SPELLS.forEach(([id, , file], k) => write(`lol-game-data/assets/DATA/Spells/Icons2D/${file}.png`, spellIcon(id, k)));
ITEMS.forEach(([id], k) => write(`lol-game-data/assets/ASSETS/Items/Icons2D/${id}_demo.png`, itemIcon(id, k)));

// ---- players --------------------------------------------------------------------------

const ME = { gameName: '晨星', tagLine: '10086', puuid: '7c1f0a52-3d1e-5b8a-9f64-0d2c4e6a8b10',
  accountId: 4000123, profileIconId: 29, summonerLevel: 213 };
const FRIEND = { gameName: 'Ashen Fox', tagLine: 'EUW1', puuid: 'a90e4c11-8b2d-5f37-b1c6-2e4d6f8a0c93',
  accountId: 5000456, profileIconId: 4567, summonerLevel: 88 };
const RIVAL = { gameName: '夜航船', tagLine: '7777', puuid: 'e3b5d7f9-1a2c-5e4f-8a6b-9c0d1e2f3a4b',
  accountId: 6000789, profileIconId: 5012, summonerLevel: 157 };
const PLAYERS = [ME, FRIEND, RIVAL];
const PLATFORM = 'HN1';

function summonerDocument(p) {
  return {
    accountId: p.accountId, displayName: '', gameName: p.gameName, internalName: '', nameChangeFlag: false,
    percentCompleteForNextLevel: 41, privacy: 'PUBLIC', profileIconId: p.profileIconId, puuid: p.puuid,
    rerollPoints: { currentPoints: 250, maxRolls: 2, numberOfRolls: 1, pointsCostToRoll: 250, pointsToReroll: 0 },
    summonerId: p.accountId, summonerLevel: p.summonerLevel, tagLine: p.tagLine, unnamed: false,
    xpSinceLastLevel: 1200, xpUntilNextLevel: 2900,
  };
}
function queueEntry(queueType, tier, division, leaguePoints, wins, losses) {
  return {
    division, highestDivision: division, highestTier: tier, isProvisional: false, leaguePoints, losses,
    miniSeriesProgress: '', previousSeasonEndDivision: '', previousSeasonEndTier: '', provisionalGameThreshold: 5,
    provisionalGamesRemaining: 0, queueType, ratedRating: 0, ratedTier: 'NONE', tier, warnings: null, wins,
  };
}
function rankedDocument(solo, flex) {
  const queueMap = {
    RANKED_SOLO_5x5: queueEntry('RANKED_SOLO_5x5', ...solo),
    RANKED_FLEX_SR: queueEntry('RANKED_FLEX_SR', ...flex),
    RANKED_TFT: queueEntry('RANKED_TFT', '', 'NA', 0, 0, 0),
  };
  return { earnedRegaliaRewardIds: [], highestPreviousSeasonEndDivision: '', highestPreviousSeasonEndTier: '',
    queueMap, queues: Object.values(queueMap), seasons: {}, splitsProgress: {} };
}
const RANKS = new Map([
  [ME.puuid, rankedDocument(['GOLD', 'II', 54, 32, 30], ['', 'NA', 0, 0, 0])],
  [FRIEND.puuid, rankedDocument(['DIAMOND', 'IV', 12, 61, 55], ['MASTER', 'I', 123, 40, 28])],
  [RIVAL.puuid, rankedDocument(['SILVER', 'I', 77, 20, 24], ['', 'NA', 0, 0, 0])],
]);

for (const p of PLAYERS) {
  const doc = summonerDocument(p);
  // The by-name look-up is answered by query: name=<game name>#<tag line>, percent-encoded.
  write(`lol-summoner/v1/summoners/@name=${encodeURIComponent(`${p.gameName}#${p.tagLine}`)}.json`, doc);
  write(`lol-summoner/v2/summoners/puuid/${p.puuid}.json`, doc);
  write(`lol-ranked/v1/ranked-stats/${p.puuid}.json`, RANKS.get(p.puuid));
  write(`lol-game-data/assets/v1/profile-icons/${p.profileIconId}.jpg`, profileIcon(p.profileIconId, PLAYERS.indexOf(p) + 2));
}
write('lol-summoner/v1/current-summoner.json', summonerDocument(ME));

// ---- games ----------------------------------------------------------------------------

// A small fixed-seed generator so the figures stay put between runs.
let seed = 20261221;
const rand = () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) / 2 ** 32);
const pick = (list) => list[Math.floor(rand() * list.length)];
const between = (lo, hi) => lo + Math.floor(rand() * (hi - lo + 1));

// Queue and own result of each game, most recent first: three ranked wins on top (a win
// streak), eleven of the first twenty off the ranked queues, flex mostly lost.
const SCHEDULE = [
  [420, true], [450, true], [420, true], [430, false], [440, true], [450, false], [420, false],
  [430, true], [450, true], [420, true], [430, false], [450, true], [440, false], [420, true],
  [430, true], [450, false], [420, false], [450, true], [430, true], [420, true], [440, false],
  [450, false], [420, true], [430, false], [420, true],
];
const MY_CHAMPIONS = [157, 103, 1, 22, 64, 99, 51, 412, 266, 11];
// The friend shares the team in the games at these positions, the rival meets the player
// in these, on the other side except where marked.
const WITH_FRIEND = new Set([0, 2, 4, 6, 9, 13, 19]);
const WITH_RIVAL = new Map([[1, 'enemy'], [3, 'ally'], [5, 'enemy'], [8, 'enemy'], [11, 'ally'], [14, 'enemy']]);
const FIRST_GAME_ID = 9100000000;
const START = Date.parse('2026-12-21T06:00:00.000Z');

function identity(n, p) {
  return { participantId: n, player: {
    accountId: p.accountId, currentAccountId: p.accountId, currentPlatformId: PLATFORM, gameName: p.gameName,
    matchHistoryUri: '', platformId: PLATFORM, profileIcon: p.profileIconId, puuid: p.puuid,
    summonerId: p.accountId, summonerName: '', tagLine: p.tagLine } };
}

function participant(n, teamId, championId, win, { aram, lead }) {
  const kills = lead ? between(6, 14) : between(0, 9);
  const deaths = between(1, 9);
  const assists = between(2, aram ? 30 : 16);
  const items = Array.from({ length: 6 }, () => (rand() < 0.85 ? pick(BUILD) : 0));
  const stats = {
    assists, champLevel: aram ? 18 : between(11, 18), deaths, doubleKills: between(0, 2), goldEarned: between(7000, 16000),
    goldSpent: 0, item0: items[0], item1: items[1], item2: items[2], item3: items[3], item4: items[4], item5: items[5],
    item6: aram ? 0 : pick(TRINKETS), kills, largestMultiKill: 1, participantId: n, pentaKills: 0,
    perkPrimaryStyle: pick([8000, 8100, 8200, 8300, 8400]), perkSubStyle: pick([8000, 8100, 8200, 8300, 8400]),
    quadraKills: 0, totalDamageDealt: between(60000, 220000), totalDamageDealtToChampions: between(6000, 42000),
    totalDamageTaken: between(9000, 38000), totalHeal: between(800, 16000), totalMinionsKilled: aram ? between(20, 80) : between(20, 240),
    tripleKills: 0, visionScore: aram ? 0 : between(5, 60), win,
  };
  stats.goldSpent = stats.goldEarned - between(0, 900);
  return { championId, participantId: n, spell1Id: 4, spell2Id: aram ? pick([3, 6, 7, 32]) : pick([7, 11, 12, 14, 21]),
    stats, teamId };
}

let stranger = 0;
function strangerPlayer() {
  const k = stranger++;
  return { gameName: `玩家${k}`, tagLine: String(20000 + k), puuid: `${k.toString(16).padStart(8, '0')}-0000-5000-8000-000000000000`,
    accountId: 0, profileIconId: 0 };
}

const details = SCHEDULE.map(([queueId, win], pos) => {
  const aram = queueId === 450;
  const gameId = FIRST_GAME_ID + pos;
  const creation = START - pos * 5 * 3600 * 1000;
  const myTeam = pos % 3 === 2 ? 200 : 100;
  const otherTeam = 300 - myTeam;
  // Five seats a side; the player sits at a seat that moves from game to game.
  const seats = { [myTeam]: [], [otherTeam]: [] };
  seats[myTeam][pos % 5] = { who: ME, champion: MY_CHAMPIONS[pos % MY_CHAMPIONS.length] };
  const place = (team, who) => {
    const free = [0, 1, 2, 3, 4].filter((s) => !seats[team][s]);
    seats[team][free[0]] = { who };
  };
  if (WITH_FRIEND.has(pos)) place(myTeam, FRIEND);
  if (WITH_RIVAL.has(pos)) place(WITH_RIVAL.get(pos) === 'ally' ? myTeam : otherTeam, RIVAL);
  const taken = new Set([seats[myTeam][pos % 5].champion]);
  const identities = [];
  const participants = [];
  for (const team of [100, 200]) {
    for (let s = 0; s < 5; s++) {
      const seat = seats[team][s] ?? { who: strangerPlayer() };
      let champion = seat.champion;
      while (champion === undefined || (taken.has(champion) && seat.champion === undefined)) champion = pick(CHAMPIONS)[0];
      taken.add(champion);
      const n = identities.length + 1;
      identities.push(identity(n, seat.who));
      participants.push(participant(n, team, champion, team === myTeam ? win : !win, { aram, lead: seat.who === ME }));
    }
  }
  const teams = [100, 200].map((teamId) => ({ bans: [], baronKills: 0, dragonKills: between(0, 4), firstBlood: false,
    inhibitorKills: between(0, 2), teamId, towerKills: between(1, 11), win: (teamId === myTeam) === win ? 'Win' : 'Fail' }));
  return {
    endOfGameResult: 'GameComplete', gameCreation: creation, gameCreationDate: new Date(creation).toISOString(),
    gameDuration: aram ? between(900, 1500) : between(1300, 2400), gameId, gameMode: aram ? 'ARAM' : 'CLASSIC',
    gameModeMutators: [], gameType: 'MATCHED_GAME', gameVersion: '16.24.1', mapId: aram ? 12 : 11,
    participantIdentities: identities, participants, platformId: PLATFORM, queueId, seasonId: 0, teams,
  };
});
for (const d of details) write(`lol-match-history/v1/games/${d.gameId}.json`, d);

// A player's history as the client lists it: each game with only that player's entry.
for (const p of PLAYERS) {
  const games = details.flatMap((d) => {
    const i = d.participantIdentities.findIndex((e) => e.player.puuid === p.puuid);
    if (i < 0) return [];
    return [{ ...d, participantIdentities: [{ ...d.participantIdentities[i], participantId: 1 }],
      participants: [{ ...d.participants[i], participantId: 1, stats: { ...d.participants[i].stats, participantId: 1 } }] }];
  });
  write(`lol-match-history/v1/products/lol/${p.puuid}/matches.json`, {
    accountId: p.accountId,
    games: { gameBeginDate: '', gameCount: games.length, gameEndDate: '', gameIndexBegin: 0,
      gameIndexEnd: Math.max(games.length - 1, 0), games },
    platformId: PLATFORM,
  });
}
