// The record page mounted in the real frame, against a faked backend.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia } from 'pinia'
import App from '@/App.vue'
import { router } from '@/router'
import { emptyRank, emptyRecentData, type RelatedSummoner } from '@/api/types'
import { installFakeShell, removeFakeShell, type Handler } from './support/fakeShell'
import { matchBackend } from './support/fakeBackend'

const summoner = { gameName: 'Some One', tagLine: 'TAG', summonerLevel: 321, profileIconId: 29, puuid: 'p-1' }
const rank = (() => {
  const r = emptyRank()
  Object.assign(r.queueMap.RANKED_SOLO_5x5, { tier: 'MASTER', tierCn: '超凡大师', leaguePoints: 123 })
  Object.assign(r.queueMap.RANKED_FLEX_SR, { tier: 'GOLD', tierCn: '荣耀黄金', division: 'II' })
  return r
})()
const friend: RelatedSummoner = {
  winRate: 75,
  wins: 3,
  losses: 1,
  Summoner: { ...summoner, gameName: 'Friend', puuid: 'f-1' },
  OneGamePlayer: [],
}

let wrapper: VueWrapper | undefined

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  removeFakeShell()
  document.body.innerHTML = ''
})

function backend(overrides: Record<string, Handler> = {}) {
  return installFakeShell({
    ...matchBackend(Array(50).fill(420)),
    get_config: ({ key }) => (key === 'theme' ? 'dark' : ''),
    get_game_modes: () => [
      { label: '全部', value: 0 },
      { label: '单双排', value: 420 },
    ],
    get_champion_options: () => [{ label: '九尾妖狐', value: 103, realName: '阿狸', nickname: '' }],
    get_summoner_by_name: () => summoner,
    get_rank_by_name: () => rank,
    get_platform_name_by_name: () => '艾欧尼亚',
    get_win_rate_by_name_mode: ({ mode }) => (mode === 420 ? { wins: 29, losses: 21, winRate: 58 } : { wins: 1, losses: 1, winRate: 50 }),
    get_user_tag_by_name: () => ({
      tag: [{ good: true, tagName: '3连胜', tagDesc: '最近胜率较高的大腿玩家哦' }],
      recentData: { ...emptyRecentData(), kda: 3.2, kills: 8.1, deaths: 2, assists: 10 },
    }),
    put_config: () => null,
    ...overrides,
  })
}

async function open(name: string) {
  await router.push({ path: '/Record', query: { name } })
  wrapper = mount(App, { global: { plugins: [createPinia(), router] }, attachTo: document.body })
  return wrapper
}

const until = (check: () => void) => vi.waitFor(check, { timeout: 20000, interval: 10 })

describe('record page', () => {
  it('shows the player, ranks, win rates, tags and a page of games', async () => {
    const shell = backend()
    const page = await open('Some One#TAG')
    await until(() => expect(page.findAll('.record-card')).toHaveLength(10))
    await until(() => expect(page.text()).toContain('3连胜'))
    const text = page.text()
    for (const shown of ['Some One', '#TAG', '艾欧尼亚', '超凡大师 123', '荣耀黄金 II', '胜率：58%', '胜场：29', '负场：21', '胜率：50%', '最近表现', '全部']) {
      expect(text).toContain(shown)
    }
    expect(text).not.toContain('好友/胜率')
    expect(text).not.toContain('宿敌/胜率')
    expect(page.find('.profile-icon').attributes('src')).toBe('asset://localhost/profile/29')
    expect(page.find('.page-number').text()).toBe('1')
    expect(shell.callsOf('get_match_history_by_name')).toEqual([{ name: 'Some One#TAG', begIndex: 0, endIndex: 9 }])
  })

  it('shows friends under their heading when there are some', async () => {
    backend({
      get_user_tag_by_name: () => ({
        tag: [],
        recentData: {
          ...emptyRecentData(),
          friendAndDispute: { friendsRate: 0, disputeRate: 0, friendsSummoner: [friend], disputeSummoner: [] },
        },
      }),
    })
    const page = await open('Some One#TAG')
    await until(() => expect(page.text()).toContain('好友/胜率'))
    expect(page.text()).not.toContain('宿敌/胜率')
    expect(page.find('.related-name').text()).toBe('Friend')
    expect(page.find('.related-rate').text()).toBe('75')
  })

  it.each([
    ['请求失败或认证失效', '请求失败或认证失效'],
    ['', '未找到该召唤师'],
  ])('an unknown player shows the error %o in place of a record, and an empty list', async (error, shown) => {
    const fail = () => {
      throw error
    }
    backend({ get_summoner_by_name: fail, get_match_history_by_name: fail })
    const page = await open('Nobody#0000')
    await until(() => expect(page.find('.lookup-error').exists()).toBe(true))
    await new Promise((resolve) => setTimeout(resolve, 50))
    expect(page.find('.lookup-name').text()).toBe('Nobody#0000')
    expect(page.find('.lookup-text').text()).toBe(shown)
    // No figures that would read as a real player's: no ranks, buttons or recent performance.
    for (const absent of ['最近表现', '胜率：', '单双排', '未知']) expect(page.text()).not.toContain(absent)
    expect(page.findAll('.rank-figures')).toHaveLength(0)
    expect(page.findAll('.record-card')).toHaveLength(0)
  })

  it('an address without a name sends no name key', async () => {
    const shell = backend()
    await router.push({ path: '/Record' })
    wrapper = mount(App, { global: { plugins: [createPinia(), router] }, attachTo: document.body })
    await until(() => expect(shell.callsOf('get_match_history_by_name')).toHaveLength(1))
    await until(() => expect(shell.callsOf('get_summoner_by_name')).toHaveLength(1))
    expect(shell.callsOf('get_match_history_by_name')[0]).toEqual({ begIndex: 0, endIndex: 9 })
    expect(shell.callsOf('get_summoner_by_name')[0]).toEqual({})
  })

  it('a narrow window hides the list without reloading it', async () => {
    const shell = backend()
    const page = await open('Some One#TAG')
    await until(() => expect(page.findAll('.record-card')).toHaveLength(10))
    const content = () => page.find('.record-content').element as HTMLElement
    window.innerWidth = 480
    window.dispatchEvent(new Event('resize'))
    await until(() => expect(content().style.display).toBe('none'))
    window.innerWidth = 1200
    window.dispatchEvent(new Event('resize'))
    await until(() => expect(content().style.display).toBe(''))
    expect(page.findAll('.record-card')).toHaveLength(10)
    expect(shell.callsOf('get_match_history_by_name')).toHaveLength(1)
  })

  it('pages forward through the pager', async () => {
    const shell = backend()
    const page = await open('Some One#TAG')
    await until(() => expect(page.findAll('.record-card')).toHaveLength(10))
    const [back, forward] = page.findAll('.pager button')
    expect(back.attributes('disabled')).toBeDefined()
    await forward.trigger('click')
    await until(() => expect(page.find('.page-number').text()).toBe('2'))
    expect(shell.callsOf('get_match_history_by_name').at(-1)).toEqual({ name: 'Some One#TAG', begIndex: 10, endIndex: 19 })
  })
})
