// A file of its own: the router here has not made its first navigation yet.
import { afterEach, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia } from 'pinia'
import App from '@/App.vue'
import { router } from '@/router'
import { installDispatch } from '@/api/shell'
import { emitEvent, installFakeShell, removeFakeShell } from './support/fakeShell'

const summoner = { gameName: 'Some One', tagLine: 'TAG', summonerLevel: 321, profileIconId: 29, puuid: 'p-1' }
let wrapper: VueWrapper | undefined

afterEach(() => {
  wrapper?.unmount()
  removeFakeShell()
  document.body.innerHTML = ''
})

it('a connected event that arrives while "/" still leads to "/Loading" opens the own record', async () => {
  installFakeShell({
    get_config: () => '',
    get_game_modes: () => [{ label: '全部', value: 0 }],
    get_champion_options: () => [],
    get_platform_name_by_name: () => '艾欧尼亚',
    get_summoner_by_name: () => summoner,
  })
  installDispatch()
  wrapper = mount(App, { global: { plugins: [createPinia(), router] }, attachTo: document.body })
  expect(router.currentRoute.value.path).toBe('/')
  emitEvent('game-state-changed', { connected: true, phase: 'Lobby', summoner })
  await vi.waitFor(() => expect(router.currentRoute.value.path).toBe('/Record'), { timeout: 20000, interval: 10 })
  expect(router.currentRoute.value.query).toEqual({ name: 'Some One#TAG' })
})
