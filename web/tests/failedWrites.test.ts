// Choices outside the settings pages that are stored as settings, mounted in the real
// frame: a write that fails shows the stored choice again and says so.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia } from 'pinia'
import { NDropdown } from 'naive-ui'
import App from '@/App.vue'
import { router } from '@/router'
import { emptyRank, emptyRecentData } from '@/api/types'
import { SELECT_MODE_KEY } from '@/views/Record/composables/useUserRecord'
import { deferred, installFakeShell, removeFakeShell } from './support/fakeShell'
import { matchBackend } from './support/fakeBackend'

let wrapper: VueWrapper | undefined

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  removeFakeShell()
  document.body.innerHTML = ''
})

const summoner = { gameName: 'Some One', tagLine: 'TAG', summonerLevel: 321, profileIconId: 29, puuid: 'p-1' }
const STORED: Record<string, unknown> = { theme: 'dark', [SELECT_MODE_KEY]: 420 }

function backend(write: Promise<unknown>) {
  return installFakeShell({
    ...matchBackend(Array(10).fill(420)),
    get_config: ({ key }) => STORED[key] ?? '',
    put_config: () => write,
    get_game_modes: () => [
      { label: '全部', value: 0 },
      { label: '单双排', value: 420 },
      { label: '灵活排', value: 440 },
    ],
    get_champion_options: () => [],
    get_summoner_by_name: () => summoner,
    get_rank_by_name: () => emptyRank(),
    get_platform_name_by_name: () => '艾欧尼亚',
    get_win_rate_by_name_mode: () => ({ wins: 1, losses: 1, winRate: 50 }),
    get_user_tag_by_name: ({ mode }) => ({
      tag: [{ good: true, tagName: `mode ${mode}`, tagDesc: 'd' }],
      recentData: emptyRecentData(),
    }),
  })
}

const until = (check: () => void) => vi.waitFor(check, { timeout: 20000, interval: 10 })
const messages = () => [...document.querySelectorAll('.n-message__content')].map((m) => m.textContent)
const isLight = (page: VueWrapper) => page.find('.theme-switch').classes().includes('n-switch--active')
const modeShown = (page: VueWrapper) => `${page.find('.recent-title .n-button').text()} / ${page.find('.rank-tag').text()}`

describe('a choice whose write fails', () => {
  it.each([
    {
      control: 'the theme switch',
      path: '/Loading',
      ready: (page: VueWrapper) => page.find('.theme-switch').exists(),
      choose: (page: VueWrapper) => page.find('.theme-switch').trigger('click'),
      sent: { key: 'theme', value: 'light' },
      shown: isLight,
      chosen: true,
      stored: false,
    },
    {
      control: 'the record mode',
      path: '/Record?name=Some%20One%23TAG',
      ready: (page: VueWrapper) => page.find('.rank-tag').exists(),
      // The menu's own opening is the library's; what the page does with a chosen entry is ours.
      choose: (page: VueWrapper) => page.findComponent(NDropdown).vm.$emit('select', 440),
      sent: { key: SELECT_MODE_KEY, value: 440 },
      shown: modeShown,
      chosen: '灵活排 / mode 440',
      stored: '单双排 / mode 420',
    },
  ])('$control shows the stored choice again and says so', async ({ path, ready, choose, sent, shown, chosen, stored }) => {
    const write = deferred()
    const shell = backend(write.promise)
    await router.push(path)
    const page = mount(App, { global: { plugins: [createPinia(), router] }, attachTo: document.body })
    wrapper = page
    await until(() => expect(ready(page)).toBe(true))
    await until(() => expect(shown(page)).toEqual(stored))
    const before = shell.callsOf('put_config').length
    await choose(page)
    await until(() => expect(shown(page)).toEqual(chosen))
    expect(shell.callsOf('put_config').slice(before)).toEqual([sent])
    write.reject('Permission denied')
    await until(() => expect(messages()).toEqual(['保存失败']))
    await until(() => expect(shown(page)).toEqual(stored))
  })
})
