// The champion drop-downs: which options they list, how a typed text filters them,
// and how an option and a chosen tag are drawn.
import { h, type VNodeChild } from 'vue'
import { NAvatar } from 'naive-ui'
import { assetUrl } from '@/api/shell'

// A champion option as "get_champion_options" gives it, seen through the
// drop-down, which hands its options over untyped.
type ChampionLike = { label?: unknown; value?: unknown; realName?: unknown; nickname?: unknown }

/**
 * The entries a champion chooser lists: real champions only (the client also lists
 * id -1, "None", which must leave the chooser's -1 to its placeholder), by name.
 */
export function championChooserOptions<T extends { label: string; value: number }>(options: readonly T[]): T[] {
  const byName = new Intl.Collator('zh-CN')
  return options.filter((option) => option.value > 0).sort((a, b) => byName.compare(a.label, b.label))
}

export function filterChampionOption(pattern: string, option: ChampionLike): boolean {
  if (!pattern) return true
  const needle = pattern.toLowerCase()
  return [option.label, option.realName, option.nickname].some(
    (text) => typeof text === 'string' && text !== '' && text.toLowerCase().includes(needle),
  )
}

export function renderChampionTag({ option }: { option: ChampionLike }): VNodeChild {
  return h('div', { style: 'display: flex; align-items: center; max-width: 160px' }, [
    h(NAvatar, {
      src: assetUrl('champion', Number(option.value)),
      round: true,
      size: 24,
      style: 'margin-right: 6px; flex: 0 0 auto',
    }),
    h(
      'span',
      { style: 'flex: 1 1 auto; min-width: 0; white-space: nowrap; overflow: hidden; text-overflow: ellipsis' },
      String(option.label ?? ''),
    ),
  ])
}

export function renderChampionLabel(option: ChampionLike): VNodeChild {
  // Value 0 stands for "no champion"; the client's id for that is -1.
  const id = option.value === 0 ? -1 : Number(option.value)
  return h('div', { style: 'display: flex; align-items: center' }, [
    h(NAvatar, { src: assetUrl('champion', id), round: true, size: 'small' }),
    h('div', { style: 'margin-left: 12px; padding: 4px 0' }, [String(option.label ?? '')]),
  ])
}
