// The four merges of the live-game page over sequences of analysis events.
import { describe, expect, it } from 'vitest'
import { isReactive } from 'vue'
import type { SessionEvents } from '@/api/session'
import { createSession } from '@/views/Gaming/composables/useSession'
import { clone, filled, overview, record, update } from './support/session'

type Step = { [E in keyof SessionEvents]: [E, SessionEvents[E]] }[keyof SessionEvents]

function run(steps: Step[]) {
  const { state, handlers } = createSession()
  for (const [name, payload] of steps) (handlers[name] as (p: unknown) => void)(clone(payload))
  return state
}

// What the test reads of a team: puuid, loading flag, marker and shared-game count.
const seen = (team: ReturnType<typeof run>['teamOne']) =>
  team.map((p) => `${p.summoner.puuid}${p.isLoading ? '…' : ''}${p.preGroupMarkers.name ? `[${p.preGroupMarkers.name}]` : ''}${p.meetGames.length ? `+${p.meetGames.length}` : ''}`)

const met = (player: ReturnType<typeof filled>) => {
  player.meetGames = [{ gameId: 1 } as never]
  return player
}
const marked = (player: ReturnType<typeof filled>, name = '队伍1', type = 'success') => {
  player.preGroupMarkers = { name, type }
  return player
}

const cases: { name: string; steps: Step[]; one: string[]; two?: string[]; phase?: string }[] = [
  {
    name: 'one run fills the overview player by player',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a'), overview('b')], [overview('x')])],
      ['session-player-update-team-one', update(0, filled('a'))],
      ['session-player-update-team-two', update(0, filled('x'), false)],
    ],
    one: ['a', 'b…'],
    two: ['x'],
  },
  {
    name: 'a later overview keeps the full records of the same players',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a'), overview('b')])],
      ['session-player-update-team-one', update(0, filled('a'))],
      ['session-player-update-team-one', update(1, filled('b'))],
      ['session-basic-info', record('InProgress', [overview('a', 7), overview('c')])],
    ],
    one: ['a', 'c…'],
  },
  {
    name: 'an overview with empty teams leaves both columns',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a')], [overview('x')])],
      ['session-basic-info', record('InProgress', [], [])],
    ],
    one: ['a…'],
    two: ['x…'],
  },
  {
    name: 'a shorter overview cuts the team',
    steps: [
      ['session-basic-info', record('ChampSelect', [overview('a'), overview('b'), overview('c')])],
      ['session-basic-info', record('ChampSelect', [overview('a'), overview('b')])],
    ],
    one: ['a…', 'b…'],
  },
  {
    name: 'an update past the end of the team is ignored',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a')])],
      ['session-player-update-team-one', update(3, filled('zz'))],
    ],
    one: ['a…'],
  },
  {
    name: 'a bot shifts the index: the record still lands on its own player',
    // The client's list is a, bot, b: the overview leaves the bot out, the update of b says 2.
    steps: [
      ['session-basic-info', record('InProgress', [overview('a'), overview('b')])],
      ['session-player-update-team-one', update(2, filled('b'), true, 3)],
      ['session-player-update-team-one', update(0, filled('a'), true, 3)],
    ],
    one: ['a', 'b'],
  },
  {
    name: 'a player the overview could not look up is filled at its index',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a'), overview('')])],
      ['session-player-update-team-one', update(1, filled('b'))],
    ],
    one: ['a…', 'b'],
  },
  {
    name: 'an update of the same player keeps the markers and shared games on screen',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a'), overview('b')])],
      ['session-complete', record('InProgress', [met(marked(filled('a'))), filled('b')])],
      ['session-basic-info', record('InProgress', [overview('a'), overview('b')])],
      ['session-player-update-team-one', update(0, filled('a'))],
    ],
    one: ['a[队伍1]+1', 'b'],
  },
  {
    name: 'the marker merge sets markers by puuid over both teams, others keep theirs',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a'), overview('b')], [overview('x')])],
      ['session-complete', record('InProgress', [marked(filled('a'), '队伍2', 'warning'), filled('b')], [filled('x')])],
      ['session-pre-group', { b: { name: '队伍1', type: 'success' }, x: { name: '队伍3', type: 'error' } }],
    ],
    one: ['a[队伍2]', 'b[队伍1]'],
    two: ['x[队伍3]'],
  },
  {
    name: 'the final merge drops a skipped player and moves the rest up',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a'), overview(''), overview('c')])],
      ['session-complete', record('InProgress', [filled('a'), filled('c')])],
    ],
    one: ['a', 'c'],
  },
  {
    name: 'the final merge keeps a full record over a loading copy of the same player',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a')])],
      ['session-player-update-team-one', update(0, filled('a'))],
      ['session-complete', record('InProgress', [overview('a')])],
    ],
    one: ['a'],
  },
  {
    name: 'a complete record with a phase and empty teams clears both columns',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a')], [overview('x')])],
      ['session-complete', record('InProgress', [], [])],
    ],
    one: [],
    two: [],
  },
  {
    name: 'a complete record without a phase changes nothing',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a')], [overview('x')])],
      ['session-complete', record('', [], [])],
      ['session-error', '请求失败或认证失效'],
    ],
    one: ['a…'],
    two: ['x…'],
    phase: 'InProgress',
  },
  {
    name: 'overlapping runs of one game: the older run finishing late changes only what differs',
    steps: [
      ['session-basic-info', record('InProgress', [overview('a'), overview('b')])],
      ['session-player-update-team-one', update(0, filled('a'))],
      ['session-basic-info', record('InProgress', [overview('a'), overview('b')])],
      ['session-player-update-team-one', update(1, filled('b'))],
      ['session-complete', record('InProgress', [marked(filled('a')), filled('b')])],
      ['session-player-update-team-one', update(0, filled('a'))],
    ],
    one: ['a[队伍1]', 'b'],
  },
  {
    name: 'a run of the game that is over does not write over the new game',
    steps: [
      ['session-basic-info', record('InProgress', [overview('me'), overview('old')], [overview('x')])],
      ['session-basic-info', record('ChampSelect', [overview('me'), overview('new')])],
      ['session-player-update-team-one', update(1, filled('old'))],
      ['session-pre-group', { me: { name: '队伍1', type: 'success' }, old: { name: '队伍1', type: 'success' } }],
      ['session-complete', record('InProgress', [filled('me'), filled('old')], [filled('x')])],
    ],
    one: ['me…', 'new…'],
    two: ['x…'],
    phase: 'ChampSelect',
  },
  {
    name: 'before any overview a complete record is taken whole',
    steps: [['session-complete', record('InProgress', [filled('a')], [filled('x')])]],
    one: ['a'],
    two: ['x'],
  },
]

describe('session merges', () => {
  it.each(cases)('$name', ({ steps, one, two = [], phase }) => {
    const state = run(steps)
    expect(seen(state.teamOne)).toEqual(one)
    expect(seen(state.teamTwo)).toEqual(two)
    if (phase !== undefined) expect(state.phase).toBe(phase)
  })

  it('the overview of the same player takes only champion and summoner', () => {
    const later = overview('a', 99, 'Renamed')
    const state = run([
      ['session-basic-info', record('InProgress', [overview('a')])],
      ['session-player-update-team-one', update(0, filled('a', 5))],
      ['session-basic-info', record('PreEndOfGame', [later], [], 450, 'ARAM_UNRANKED_5x5')],
    ])
    const [a] = state.teamOne
    expect([a.championId, a.championKey, a.summoner.gameName, a.isLoading, a.matchHistory.games.games.length]).toEqual([
      99,
      'champion_99',
      'Renamed',
      false,
      1,
    ])
    expect([state.phase, state.type, state.queueId]).toEqual(['PreEndOfGame', 'ARAM_UNRANKED_5x5', 450])
  })

  it('teams that are not lists count as empty, and malformed payloads are dropped', () => {
    const state = run([
      ['session-basic-info', record('InProgress', [overview('a')])],
      ['session-basic-info', { phase: 'InProgress', teamOne: 'nope', teamTwo: null } as never],
      ['session-player-update-team-one', { index: 0 } as never],
      ['session-pre-group', null as never],
    ])
    expect(seen(state.teamOne)).toEqual(['a…'])
    const cleared = run([
      ['session-basic-info', record('InProgress', [overview('a')])],
      ['session-complete', { phase: 'InProgress', queueId: 'x' } as never],
    ])
    expect(cleared.teamOne).toEqual([])
    expect(cleared.queueId).toBe(0)
  })

  // One poll's run as the analysis sends it when the summoner of c cannot be looked up:
  // the overview keeps c's seat with an empty name, its update is not loading and nameless.
  const failed = (puuid: string) => {
    const player = overview(puuid)
    player.summoner.gameName = ''
    player.isLoading = false
    return player
  }
  const waiting = (puuid: string) => {
    const player = overview(puuid)
    player.summoner.gameName = ''
    return player
  }
  // The overview's summoner is the one the update carries (the analysis reads it once).
  const listed = (puuid: string) => {
    const player = overview(puuid)
    player.summoner.summonerLevel = 30
    return player
  }
  // An update carries the players met in each game, the complete record does not.
  const withMap = (player: ReturnType<typeof filled>) => {
    player.userTag.recentData.oneGamePlayersMap = { g1: [] } as never
    return player
  }
  const poll = (): Step[] => [
    ['session-basic-info', record('InProgress', [listed('a'), waiting('c'), listed('b')], [listed('x')])],
    ['session-player-update-team-one', update(0, withMap(filled('a')))],
    ['session-player-update-team-one', update(1, failed('c'))],
    ['session-player-update-team-one', update(2, withMap(filled('b')))],
    ['session-player-update-team-two', update(0, filled('x'), false)],
    ['session-pre-group', { a: { name: '队伍1', type: 'success' }, b: { name: '队伍1', type: 'success' } }],
    ['session-complete', record('InProgress', [marked(filled('a')), failed('c'), marked(filled('b'))], [filled('x')])],
  ]

  it('a failed player keeps its card and no card changes across three polls', () => {
    const { state, handlers } = createSession()
    const shown: unknown[][] = []
    for (let n = 0; n < 3; n++) {
      for (const [name, payload] of poll()) {
        ;(handlers[name] as (p: unknown) => void)(clone(payload))
        // Between the events of a poll no card falls back to a loading view.
        if (n > 0) expect(seen(state.teamOne)).toEqual(['a[队伍1]', 'c', 'b[队伍1]'])
      }
      shown.push([...state.teamOne, ...state.teamTwo])
    }
    expect(seen(state.teamOne)).toEqual(['a[队伍1]', 'c', 'b[队伍1]'])
    const c = state.teamOne[1]
    expect([c.summoner.puuid, c.summoner.gameName, c.isLoading]).toEqual(['c', '', false])
    // The later polls carried what the cards show: the very same records stay, held raw.
    for (let i = 0; i < shown[0].length; i++) {
      expect(shown[1][i]).toBe(shown[0][i])
      expect(shown[2][i]).toBe(shown[0][i])
      expect(isReactive(shown[0][i])).toBe(false)
    }
  })

  it('a change replaces the record rather than writing into it', () => {
    const { state, handlers } = createSession()
    handlers['session-basic-info'](record('InProgress', [overview('a')]))
    handlers['session-player-update-team-one'](update(0, filled('a')))
    const before = state.teamOne[0]
    handlers['session-pre-group']({ a: { name: '队伍2', type: 'warning' } })
    expect(state.teamOne[0]).not.toBe(before)
    expect(before.preGroupMarkers.name).toBe('')
    expect(state.teamOne[0].preGroupMarkers.name).toBe('队伍2')
  })
})
