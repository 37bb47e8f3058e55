// The whole page mounted as the program mounts it, with the shell faked.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, flushPromises, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import App from '@/App.vue'
import { router } from '@/router'
import { installDispatch } from '@/api/shell'
import { useSettingsStore } from '@/stores/settings'
import { emitEvent, installFakeShell, removeFakeShell, settle, type Handler } from './support/fakeShell'

const summoner = { gameName: 'Some One', tagLine: 'TAG', summonerLevel: 321, profileIconId: 29, puuid: 'p-1' }

let wrapper: VueWrapper | undefined

async function mountPage(path = '/') {
  setActivePinia(createPinia())
  installDispatch()
  await router.push(path)
  await router.isReady()
  const pinia = createPinia()
  wrapper = mount(App, { global: { plugins: [pinia, router] }, attachTo: document.body })
  await settle()
  await flushPromises()
  return { wrapper, settings: useSettingsStore(pinia) }
}

function emit(payload: unknown) {
  emitEvent('game-state-changed', payload)
}

// Route components load on first use, which takes a moment under the test runner.
async function until(check: () => boolean) {
  await vi.waitFor(() => expect(check()).toBe(true), { timeout: 20000, interval: 10 })
}

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  removeFakeShell()
  document.body.innerHTML = ''
})

describe('outside the program', () => {
  it('shows the loading view, the title bar and an empty menu', async () => {
    const { wrapper } = await mountPage()
    await until(() => wrapper.text().includes('等待连接客户端...'))
    expect(router.currentRoute.value.path).toBe('/Loading')
    expect(wrapper.text()).toContain('Brindlewick')
    expect(wrapper.find('input[placeholder="输入召唤师"]').exists()).toBe(true)
    expect(wrapper.findAll('.n-menu-item')).toHaveLength(0)
  })
})

describe('game state', () => {
  const record: Record<string, Handler> = {
    get_config: () => '',
    get_game_modes: () => [{ label: '全部', value: 0 }],
    get_champion_options: () => [],
    get_platform_name_by_name: () => '艾欧尼亚',
    get_summoner_by_name: () => summoner,
  }

  it('a connected event opens the own record and fills the menu', async () => {
    const shell = installFakeShell(record)
    const { wrapper } = await mountPage('/Loading')
    emit({ connected: true, phase: 'Lobby', summoner })
    await until(() => router.currentRoute.value.path === '/Record')
    expect(router.currentRoute.value.query).toEqual({ name: 'Some One#TAG' })
    await until(() => wrapper.findAll('.side-navigation .n-menu-item').length === 3)
    await until(() => wrapper.text().includes('Some One'))
    expect(shell.callsOf('get_summoner_by_name')).toEqual([{ name: 'Some One#TAG' }])
  })

  it('the own card names the server, asked once however often the state repeats', async () => {
    const shell = installFakeShell(record)
    const { wrapper } = await mountPage('/Loading')
    emit({ connected: true, phase: 'Lobby', summoner })
    emit({ connected: true, phase: 'Lobby', summoner })
    emit({ connected: true, phase: 'ChampSelect', summoner })
    await until(() => router.currentRoute.value.path === '/Record')
    await wrapper.find('.own-button').trigger('mouseenter')
    await until(() => document.body.textContent!.includes('艾欧尼亚'))
    expect(document.body.textContent).toContain('#TAG')
    expect(shell.callsOf('get_platform_name_by_name')).toEqual([{ name: 'Some One#TAG' }])
  })

  it('the own card waits for a connection while no player is known', async () => {
    installFakeShell(record)
    const { wrapper } = await mountPage('/Loading')
    await wrapper.find('.own-button').trigger('mouseenter')
    await until(() => document.body.textContent!.includes('等待连接服务器'))
  })

  it('the own icon turns only while no player is known, not after its picture failed', async () => {
    installFakeShell(record)
    const { wrapper } = await mountPage('/Loading')
    expect(wrapper.find('.own-button .rotating-icon').exists()).toBe(true)
    emit({ connected: true, phase: 'Lobby', summoner })
    await until(() => wrapper.find('.own-button img').exists())
    await wrapper.find('.own-button img').trigger('error')
    await until(() => !wrapper.find('.own-button img').exists())
    expect(wrapper.find('.own-button .n-icon').exists()).toBe(true)
    expect(wrapper.find('.own-button .rotating-icon').exists()).toBe(false)
  })

  it.each([
    ['not connected', { connected: false, phase: null, summoner: null }],
    ['connected without a summoner', { connected: true, phase: 'Lobby', summoner: null }],
  ])('an event %s leaves any page for the loading view', async (_what, payload) => {
    installFakeShell(record)
    await mountPage('/Settings/Tags')
    emit(payload)
    await until(() => router.currentRoute.value.path === '/Loading')
  })

  it('a connected event elsewhere leaves the user where they are', async () => {
    installFakeShell(record)
    const { wrapper } = await mountPage('/Settings/Tags')
    emit({ connected: true, phase: 'Lobby', summoner })
    emit({ connected: true, phase: 'Lobby', summoner })
    await settle()
    expect(router.currentRoute.value.path).toBe('/Settings/Tags')
    // "/Settings/Tags" highlights the settings entry.
    await until(() => wrapper.findAll('.side-navigation .n-menu-item').length === 3)
    // The settings page's own menu highlights its child; the side column highlights 设置.
    expect(wrapper.findAll('.side-navigation .n-menu-item-content--selected')).toHaveLength(1)
    expect(wrapper.find('.side-navigation .n-menu-item-content--selected').text()).toBe('设置')
  })

  it('"/Settings" goes to its automation child and unknown paths show an empty content view', async () => {
    installFakeShell(record)
    await mountPage('/Settings')
    expect(router.currentRoute.value.path).toBe('/Settings/Automation')
    vi.spyOn(console, 'warn').mockImplementation(() => {}) // the router's "No match found"
    await router.push('/Nowhere')
    await settle()
    expect(router.currentRoute.value.matched).toEqual([])
    expect(wrapper!.find('.content').text()).toBe('')
  })
})

describe('search', () => {
  it('opens the typed name without its surrounding spaces, twice with different times, and empties the box', async () => {
    installFakeShell({ get_config: () => '', get_game_modes: () => [], get_champion_options: () => [] })
    const { wrapper } = await mountPage('/Loading')
    const input = wrapper.find('input[placeholder="输入召唤师"]')
    const paths: string[] = []
    for (let round = 0; round < 2; round++) {
      const before = router.currentRoute.value.fullPath
      await new Promise((resolve) => setTimeout(resolve, 2))
      await input.setValue(' \u3000Some One #TAG \t')
      await input.trigger('keydown', { key: 'Enter' })
      await until(() => router.currentRoute.value.fullPath !== before)
      paths.push(router.currentRoute.value.fullPath)
      expect(router.currentRoute.value.path).toBe('/Record')
      expect(router.currentRoute.value.query.name).toBe('Some One #TAG')
      expect(String(router.currentRoute.value.query.t)).toMatch(/^\d+$/)
      await until(() => (input.element as HTMLInputElement).value === '')
    }
    expect(paths[0]).not.toBe(paths[1])
  })

  it('the search button opens the record; an Enter that ends a composition does not', async () => {
    installFakeShell({ get_config: () => '', get_game_modes: () => [], get_champion_options: () => [] })
    const { wrapper } = await mountPage('/Loading')
    const input = wrapper.find('input[placeholder="输入召唤师"]')
    await input.setValue('九尾')
    await input.trigger('keydown', { key: 'Enter', isComposing: true })
    await settle()
    expect(router.currentRoute.value.path).toBe('/Loading')
    await wrapper.find('.search button').trigger('click')
    await until(() => router.currentRoute.value.path === '/Record')
    expect(router.currentRoute.value.query.name).toBe('九尾')
  })

  it('an empty box opens the record with an empty name', async () => {
    installFakeShell({ get_config: () => '', get_game_modes: () => [], get_champion_options: () => [] })
    const { wrapper } = await mountPage('/Loading')
    await wrapper.find('input[placeholder="输入召唤师"]').trigger('keydown', { key: 'Enter' })
    await until(() => router.currentRoute.value.path === '/Record')
    expect(router.currentRoute.value.query.name).toBe('')
  })
})

describe('title bar', () => {
  it('drags on a press outside its controls and runs the window buttons', async () => {
    const shell = installFakeShell({ get_config: () => '' })
    const { wrapper } = await mountPage('/Loading')
    await wrapper.find('.title').trigger('mousedown', { button: 0 })
    await wrapper.find('input[placeholder="输入召唤师"]').trigger('mousedown', { button: 0 })
    await wrapper.find('.title').trigger('mousedown', { button: 2 })
    for (const button of wrapper.findAll('.window-button')) {
      await button.trigger('mousedown', { button: 0 })
      await button.trigger('click')
    }
    await settle()
    expect(shell.calls.map((c) => c.cmd).filter((c) => c.startsWith('plugin:'))).toEqual([
      'plugin:window|start_dragging',
      'plugin:window|minimize',
      'plugin:window|toggle_maximize',
      'plugin:window|close',
    ])
  })

  it('a double click on it toggles maximized; on a control it does not', async () => {
    const shell = installFakeShell({ get_config: () => '' })
    const { wrapper } = await mountPage('/Loading')
    for (const at of ['.title', '.logo', 'input[placeholder="输入召唤师"]', '.window-button']) {
      await wrapper.find(at).trigger('mousedown', { button: 0, detail: 1 })
      await wrapper.find(at).trigger('mousedown', { button: 0, detail: 2 })
    }
    await settle()
    expect(shell.calls.map((c) => c.cmd).filter((c) => c.startsWith('plugin:'))).toEqual([
      'plugin:window|start_dragging',
      'plugin:window|toggle_maximize',
      'plugin:window|start_dragging',
      'plugin:window|toggle_maximize',
    ])
  })

  it('the project button goes to the opener service', async () => {
    const shell = installFakeShell({ get_config: () => '', 'plugin:opener|open_url': () => null })
    const { wrapper } = await mountPage('/Loading')
    await wrapper.find('.project').trigger('click')
    await settle()
    expect(shell.callsOf('plugin:opener|open_url')).toHaveLength(1)
    expect(String(shell.callsOf('plugin:opener|open_url')[0].url)).toMatch(/^https:\/\//)
  })
})

describe('theme', () => {
  it.each([
    ['light', 'light'],
    ['Light', 'dark'],
    ['dark', 'dark'],
    [1, 'dark'],
    [{ value: 'light' }, 'dark'],
    ['', 'dark'],
  ])('a stored %o starts in the %s theme', async (stored, name) => {
    installFakeShell({ get_config: ({ key }) => (key === 'theme' ? stored : '') })
    const { settings } = await mountPage('/Loading')
    expect(settings.theme.name).toBe(name)
  })

  it('a failed read keeps the dark theme', async () => {
    installFakeShell({
      get_config: () => {
        throw 'x'
      },
    })
    const { settings } = await mountPage('/Loading')
    expect(settings.theme.name).toBe('dark')
  })

  it('the switch flips the theme at once and stores the plain choice', async () => {
    const shell = installFakeShell({ get_config: () => '', put_config: () => null })
    const { wrapper, settings } = await mountPage('/Loading')
    await wrapper.find('.theme-switch').trigger('click')
    expect(settings.theme.name).toBe('light')
    await wrapper.find('.theme-switch').trigger('click')
    expect(settings.theme.name).toBe('dark')
    await settle()
    expect(shell.callsOf('put_config')).toEqual([
      { key: 'theme', value: 'light' },
      { key: 'theme', value: 'dark' },
    ])
  })
})
