import { router } from '@/router'

/** Opens a player's record; "t" makes the address new so the page is rebuilt. */
export function searchSummoner(name: string): Promise<unknown> {
  return router.push({ path: '/Record', query: { name, t: Date.now() } })
}
