import { onMounted, onUnmounted, reactive } from 'vue'
import {
  getSessionData,
  listenSession,
  SESSION_EVENTS,
  type PlayerUpdateEvent,
  type PreGroupMarker,
  type SessionData,
  type SessionEvents,
} from '@/api/session'
import { useGeneralStore } from '@/stores/general'
import {
  foreignToRoster,
  mergeBasicInfo,
  mergeFinal,
  mergeMarkers,
  mergeUpdate,
  puuidsOf,
  teamOf,
  type Team,
} from './sessionMerge'

export const REFRESH_MS = 5000

export type SessionState = { phase: string; type: string; queueId: number; teamOne: Team; teamTwo: Team }

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/**
 * The merges over one session state. The puuids that the latest overview
 * listed tell a newer run's players from those of an older run that is still
 * sending: the late records of a game that is over never replace the new one.
 */
export function createSession() {
  const state = reactive<SessionState>({ phase: '', type: '', queueId: 0, teamOne: [], teamTwo: [] })
  const roster: { teamOne?: string[]; teamTwo?: string[] } = {}

  function header(record: unknown): { record: Record<string, unknown>; teamOne: Team; teamTwo: Team } | undefined {
    if (!isObject(record) || typeof record.phase !== 'string' || record.phase === '') return undefined
    return { record, teamOne: teamOf(record.teamOne), teamTwo: teamOf(record.teamTwo) }
  }

  function takeHeader(record: Record<string, unknown>): void {
    state.phase = record.phase as string
    state.type = typeof record.type === 'string' ? record.type : ''
    state.queueId = typeof record.queueId === 'number' ? record.queueId : 0
  }

  function basicInfo(payload: SessionData): void {
    const taken = header(payload)
    if (!taken) return
    takeHeader(taken.record)
    mergeBasicInfo(state.teamOne, taken.teamOne)
    mergeBasicInfo(state.teamTwo, taken.teamTwo)
    if (taken.teamOne.length > 0) roster.teamOne = puuidsOf(taken.teamOne)
    if (taken.teamTwo.length > 0) roster.teamTwo = puuidsOf(taken.teamTwo)
  }

  function complete(payload: SessionData): void {
    const taken = header(payload)
    if (!taken) return
    if (foreignToRoster(roster.teamOne, puuidsOf(taken.teamOne))) return
    if (foreignToRoster(roster.teamTwo, puuidsOf(taken.teamTwo))) return
    takeHeader(taken.record)
    mergeFinal(state.teamOne, taken.teamOne)
    mergeFinal(state.teamTwo, taken.teamTwo)
  }

  function update(team: Team, payload: PlayerUpdateEvent): void {
    if (!isObject(payload) || !isObject(payload.player)) return
    mergeUpdate(team, payload)
  }

  function preGroup(payload: Record<string, PreGroupMarker>): void {
    if (!isObject(payload)) return
    const both = [...(roster.teamOne ?? []), ...(roster.teamTwo ?? [])]
    if (foreignToRoster(both, Object.keys(payload))) return
    mergeMarkers([state.teamOne, state.teamTwo], payload)
  }

  const handlers: { [E in keyof SessionEvents]: (payload: SessionEvents[E]) => void } = {
    'session-complete': complete,
    'session-basic-info': basicInfo,
    'session-pre-group': preGroup,
    'session-player-update-team-one': (payload) => update(state.teamOne, payload),
    'session-player-update-team-two': (payload) => update(state.teamTwo, payload),
    'session-error': () => {},
  }

  return { state, handlers }
}

/** The page's session state, fed by the analysis events while the page is shown. */
export function useSession() {
  const { state, handlers } = createSession()
  const general = useGeneralStore()
  const unlisteners: (() => void)[] = []
  let timer: ReturnType<typeof setInterval> | undefined
  let alive = true

  function requestRun(): Promise<void> {
    return getSessionData().then(
      () => {},
      () => {},
    )
  }

  async function startListening(): Promise<void> {
    // Each registration ends before the next begins, and all before the first
    // run, so no event of that run is missed.
    for (const name of SESSION_EVENTS) {
      if (!alive) return
      const handler = handlers[name] as (payload: unknown) => void
      unlisteners.push(await listenSession(name, (event) => handler(event.payload)))
    }
    if (!alive) return
    await requestRun()
    if (!alive) return
    timer = setInterval(() => void requestRun(), REFRESH_MS)
  }

  onMounted(() => {
    // The dialog's count of games per player.
    void general.load()
    void startListening()
  })

  onUnmounted(() => {
    alive = false
    for (const unlisten of unlisteners.splice(0)) unlisten()
    if (timer !== undefined) clearInterval(timer)
    timer = undefined
  })

  return { state }
}
