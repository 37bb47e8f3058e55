import { computed, onMounted, ref, toValue, watch, type MaybeRefOrGetter } from 'vue'
import { getAramBalance, type AramBalance } from '@/api/session'
import { ARAM_QUEUES, aramSummary, aramTags } from './gamingDisplay'

/** A card's ARAM record, asked for its champion while the game's queue is ARAM. */
export function useAramBalance(championId: MaybeRefOrGetter<number>, queueId: MaybeRefOrGetter<number>) {
  const balance = ref<AramBalance | null>(null)
  const isAram = computed(() => ARAM_QUEUES.includes(toValue(queueId)))
  // Only the answer to the latest request may set the record: an answer for a
  // champion the card no longer shows arrives too late to count.
  let latest = 0

  function fetch(): void {
    const id = toValue(championId)
    if (!id || !isAram.value) return
    const request = ++latest
    getAramBalance(id).then(
      (answer) => {
        if (request === latest) balance.value = answer ?? null
      },
      () => {},
    )
  }

  onMounted(fetch)
  watch([() => toValue(championId), isAram], fetch)

  const tags = computed(() => aramTags(balance.value))
  const summary = computed(() => aramSummary(tags.value))
  const showSummary = computed(() => isAram.value && tags.value.length > 0)
  return { balance, isAram, tags, summary, showSummary }
}
