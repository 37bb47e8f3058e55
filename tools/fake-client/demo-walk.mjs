// Walks a running simulated client through one game, a phase at a time: lobby,
// matchmaking, ready check, champion select (the user's team of in-game-scene.mjs), the
// ten-player ARAM game in progress, and its end.
//   node demo-walk.mjs <control-port> [--pause SECONDS] [--phase NAME]
// --pause: how long each phase stays (default 8 s; the program reads the phase every 2 s);
// --phase: go to that one phase only (Lobby, Matchmaking, ReadyCheck, ChampSelect,
// InProgress, EndOfGame, None) and stay there.

import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { QUEUE, TEAM_ONE, TEAM_TWO, sceneDocuments } from './in-game-scene.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ownFixture = (relative) => JSON.parse(readFileSync(join(here, '../../tests/fixtures/lcu', relative), 'utf8'));

const args = process.argv.slice(2);
const control = Number(args[0]);
if (!Number.isInteger(control) || control <= 0) {
  console.error('usage: node demo-walk.mjs <control-port> [--pause SECONDS] [--phase NAME]');
  process.exit(2);
}
const option = (name) => {
  const i = args.indexOf(name);
  return i > 0 ? args[i + 1] : undefined;
};
const pause = Number(option('--pause') ?? 8);
const only = option('--phase');

async function put(path, body) {
  const r = await fetch(`http://127.0.0.1:${control}/documents?path=${encodeURIComponent(path)}&type=application/json`,
    { method: 'PUT', body: JSON.stringify(body) });
  if (!r.ok) throw new Error(`the client refused ${path}: ${r.status}`);
}

async function phase(name) {
  const r = await fetch(`http://127.0.0.1:${control}/phase`, { method: 'PUT', body: name });
  if (!r.ok) throw new Error(`the client refused the phase: ${r.status}`);
}

const entry = ([puuid, championId], n) => ({ championId, puuid, selectedPosition: '', summonerId: n, teamParticipantId: 0 });
function session(name, teamOne = [], teamTwo = []) {
  return { phase: name, gameData: { gameId: 9300000000, isCustomGame: false, queue: QUEUE,
    teamOne: teamOne.map(entry), teamTwo: teamTwo.map(entry) } };
}

// The project's own champion-select document with the scene's team in its cells.
function champSelect() {
  const doc = ownFixture('champ-select/ban-pick.json');
  const template = doc.myTeam[0];
  doc.myTeam = TEAM_ONE.map(([puuid, championId], cellId) => ({ ...template, cellId, championId, puuid,
    gameName: '', tagLine: '', summonerId: 0 }));
  doc.theirTeam = [];
  doc.localPlayerCellId = 0;
  return doc;
}

const readyCheck = { declinerIds: [], dodgeWarning: 'None', playerResponse: 'None', state: 'InProgress',
  suppressUx: false, timer: 3 };

const steps = [
  ['Lobby', 'in the lobby', async () => put('lol-lobby/v2/lobby', ownFixture('lobby/ranked-duo.json'))],
  ['Matchmaking', 'looking for a game', async () => {}],
  ['ReadyCheck', 'a game was found: the ready check', async () => put('lol-matchmaking/v1/ready-check', readyCheck)],
  ['ChampSelect', 'champion select (the own team only)', async () => put('lol-champ-select/v1/session', champSelect())],
  ['InProgress', 'the game in progress, ten players', async () => {}],
  ['EndOfGame', 'the game has ended', async () => {}],
  ['None', 'back to no phase', async () => {}],
];

// Everything the analysis of the ten players reads is there before the first phase.
for (const [path, body] of sceneDocuments()) await put(path, body);

const chosen = only ? steps.filter(([name]) => name === only) : steps.slice(0, -1);
if (chosen.length === 0) {
  console.error(`no phase ${only}; one of ${steps.map(([name]) => name).join(', ')}`);
  process.exit(2);
}
for (const [n, [name, text, prepare]] of chosen.entries()) {
  await prepare();
  const teams = name === 'InProgress' || name === 'EndOfGame' ? [TEAM_ONE, TEAM_TWO] : [];
  await put('lol-gameflow/v1/session', session(name, ...teams));
  await phase(name);
  console.log(`demo: ${name}: ${text}`);
  if (n + 1 < chosen.length) await new Promise((resolve) => setTimeout(resolve, pause * 1000));
}
