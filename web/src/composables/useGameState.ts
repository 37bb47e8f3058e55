import { onMounted, onUnmounted, ref } from 'vue'
import { useRouter } from 'vue-router'
import { listen, type Unlisten } from '@/api/shell'
import type { GameStatePayload, Summoner } from '@/api/types'

/** Follows "game-state-changed" and routes between the loading view and the own record. */
export function useGameState() {
  const router = useRouter()
  const isConnected = ref(false)
  const currentPhase = ref<string | null>(null)
  const summoner = ref<Summoner | null>(null)
  let unlisten: Unlisten | undefined

  function apply(payload: GameStatePayload): void {
    isConnected.value = payload.connected
    currentPhase.value = payload.phase
    summoner.value = payload.summoner
    // Until the first navigation ("/" to "/Loading") has ended, the current path
    // is still "/", and a connected event would be passed over.
    void router.isReady().then(
      () => route(payload),
      () => {},
    )
  }

  function route(payload: GameStatePayload): void {
    const path = router.currentRoute.value.path
    if (payload.connected && payload.summoner) {
      if (path === '/Loading') {
        const { gameName, tagLine } = payload.summoner
        router.push({ path: '/Record', query: { name: `${gameName}#${tagLine}` } })
      }
    } else if (path !== '/Loading') {
      router.push('/Loading')
    }
  }

  onMounted(() => {
    unlisten = listen('game-state-changed', (event) => apply(event.payload))
  })
  onUnmounted(() => unlisten?.())

  return { isConnected, currentPhase, summoner }
}
