// The live-game page mounted in the real frame, against a faked backend whose
// analysis events the test sends.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia } from 'pinia'
import App from '@/App.vue'
import { router } from '@/router'
import type { AramBalance, SessionEvents } from '@/api/session'
import { emblems } from '@/utils/rank'
import { installFakeShell, removeFakeShell, deferred, emitEvent, type Handler } from './support/fakeShell'
import { game } from './support/fakeBackend'
import { filled, overview, record, update } from './support/session'

let wrapper: VueWrapper | undefined

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  removeFakeShell()
  vi.useRealTimers()
  document.body.innerHTML = ''
})

// The one place that speaks the shell's event dispatch.
function emit<E extends keyof SessionEvents>(name: E, payload: SessionEvents[E]): void {
  emitEvent(name, payload)
}

const aram: AramBalance = {
  dmg_dealt: 1.05,
  dmg_taken: 0.9,
  healing: 0.8,
  shielding: null,
  ability_haste: null,
  mana_regen: null,
  energy_regen: null,
  attack_speed: null,
  movement_speed: null,
  tenacity: null,
}

function backend(overrides: Record<string, Handler> = {}) {
  return installFakeShell({
    get_config: ({ key }) => (key === 'matchHistoryCount' ? '7abc' : ''),
    put_config: () => null,
    get_session_data: () => null,
    get_aram_balance: ({ id }) => (id === 103 ? aram : null),
    ...overrides,
  })
}

async function open() {
  await router.push({ path: '/Gaming', query: { name: 'Me#1' } })
  wrapper = mount(App, { global: { plugins: [createPinia(), router] }, attachTo: document.body })
  return wrapper
}

const until = (check: () => void) => vi.waitFor(check, { timeout: 20000, interval: 10 })
const cards = (page: VueWrapper, side: 'one' | 'two') => page.findAll(`.team-${side} .player-card`)

function rich(puuid: string, championId: number) {
  const player = filled(puuid, championId, [game(0, 450, 22), game(1, 450, 22)])
  player.matchHistory.games.games[0].queueName = '大乱斗'
  player.summoner.gameName = `Player ${puuid}`
  Object.assign(player.rank.queueMap.RANKED_SOLO_5x5, { tier: 'GOLD', tierCn: '荣耀黄金', division: 'II' })
  player.userTag.recentData = { ...player.userTag.recentData, selectModeCn: '大乱斗', kda: 3.1, selectWins: 6, selectLosses: 4 }
  return player
}

describe('live-game page', () => {
  it('waits, registers all six listeners before the first run, and fills both teams', async () => {
    const seenAtFirstRun: string[] = []
    const shell = backend({
      get_session_data: () => {
        // Every event of the run that this call starts must find its listener.
        if (seenAtFirstRun.length === 0) {
          emit('session-basic-info', record('InProgress', [overview('a', 103), overview('b', 22)], [overview('x', 1)], 450))
          emit('session-player-update-team-one', update(0, rich('a', 103)))
          emit('session-player-update-team-two', update(0, rich('x', 1), false))
          emit('session-pre-group', { a: { name: '队伍1', type: 'success' } })
          seenAtFirstRun.push('run')
        }
        return null
      },
    })
    const page = await open()
    expect(page.text()).toContain('等待加入游戏...')
    await until(() => expect(cards(page, 'one')).toHaveLength(2))
    await until(() => expect(cards(page, 'one')[0].text()).toContain('Player a'))
    const first = cards(page, 'one')[0]
    expect(first.text()).toContain('#T1')
    expect(first.text()).toContain('黄金 II')
    expect(first.text()).toContain('队伍1')
    expect(first.text()).toContain('连胜')
    expect(first.find('.emblem').attributes('src')).toBe(emblems.gold)
    expect(first.findAll('.game-item').map((item) => item.text().replace(/\s+/g, ''))).toEqual([
      '胜0/0/0大乱斗',
      '负0/0/0其他',
    ])
    expect(first.find('.game-champion').attributes('src')).toBe('asset://localhost/champion/22')
    expect(first.find('.level').text()).toBe('30')
    // The second player is still analysed: a spinner with the name.
    expect(cards(page, 'one')[1].find('.waiting-name').text()).toBe('B')
    expect(cards(page, 'one')[1].find('.card-spinner').classes()).toContain('rotating-icon')
    expect(cards(page, 'two')[0].text()).toContain('Player x')
    // Queue 450: each card asked for its champion's ARAM record.
    await until(() => expect(first.find('.aram-summary').exists()).toBe(true))
    expect(first.find('.aram-summary').text()).toBe('增强')
    expect(cards(page, 'two')[0].find('.aram-summary').exists()).toBe(false)
    expect(shell.callsOf('get_aram_balance')).toEqual(expect.arrayContaining([{ id: 103 }, { id: 1 }]))
    expect(shell.callsOf('get_session_data')).toEqual([{}])
  })

  it('a player who could not be looked up shows its seat and the failure; a queue name has its tooltip', async () => {
    backend({
      get_session_data: () => {
        const nameless = overview('c', 64)
        nameless.summoner.gameName = ''
        emit('session-basic-info', record('InProgress', [overview('a', 103), nameless]))
        emit('session-player-update-team-one', update(0, rich('a', 103)))
        emit('session-player-update-team-one', update(1, { ...nameless, isLoading: false }))
        return null
      },
    })
    const page = await open()
    await until(() => expect(cards(page, 'one')[1]?.find('.failed-text').exists()).toBe(true))
    const failed = cards(page, 'one')[1]
    expect(failed.find('.failed-text').text()).toBe('2号位 查询失败')
    expect(failed.find('.failed-avatar').attributes('src')).toBe('asset://localhost/champion/64')
    expect(failed.find('.card-spinner').exists()).toBe(false)
    expect(cards(page, 'one')[0].find('.game-queue').attributes('title')).toBe(' 大乱斗')
  })

  it('the recent-data panel opens and its card keeps it when another player takes the place', async () => {
    const shell = backend()
    const page = await open()
    await until(() => expect(shell.callsOf('get_session_data')).toHaveLength(1))
    expect(page.text()).toContain('等待加入游戏...')
    emit('session-complete', record('InProgress', [rich('a', 22)]))
    await until(() => expect(cards(page, 'one')).toHaveLength(1))
    const recent = () => cards(page, 'one')[0].find('.recent-card')
    expect(recent().text().replace(/\s+/g, '')).toBe('近期数据模式大乱斗KDA3.1胜率60%')
    await recent().find('.recent-header').trigger('click')
    expect(recent().classes()).toContain('expanded')
    expect(recent().text()).toContain('参团')
    emit('session-complete', record('InProgress', [rich('c', 22)]))
    await until(() => expect(cards(page, 'one')[0].text()).toContain('Player c'))
    expect(recent().classes()).toContain('expanded')
  })

  it('queue 420 asks for no ARAM data; a champion change in ARAM asks again and a late answer is dropped', async () => {
    const answers = [deferred<AramBalance | null>(), deferred<AramBalance | null>()]
    let asked = 0
    const shell = backend({ get_aram_balance: () => answers[asked++].promise })
    const page = await open()
    await until(() => expect(shell.callsOf('get_session_data')).toHaveLength(1))
    emit('session-complete', record('InProgress', [rich('a', 22)], [], 420))
    await until(() => expect(cards(page, 'one')).toHaveLength(1))
    expect(shell.callsOf('get_aram_balance')).toEqual([])
    emit('session-complete', record('InProgress', [rich('a', 22)], [], 450))
    await until(() => expect(shell.callsOf('get_aram_balance')).toEqual([{ id: 22 }]))
    emit('session-basic-info', record('InProgress', [overview('a', 103)], [], 450))
    await until(() => expect(shell.callsOf('get_aram_balance')).toEqual([{ id: 22 }, { id: 103 }]))
    answers[1].resolve({ ...aram, dmg_dealt: 0.9, dmg_taken: 1.1, healing: null })
    answers[0].resolve(aram)
    await until(() => expect(cards(page, 'one')[0].find('.aram-summary').exists()).toBe(true))
    expect(cards(page, 'one')[0].find('.aram-summary').text()).toBe('削弱')
  })

  it('the stored count shows in the dialog, and a change is saved plain', async () => {
    const shell = backend()
    const page = await open()
    await until(() => expect(shell.callsOf('get_session_data')).toHaveLength(1))
    emit('session-basic-info', record('ChampSelect', [overview('a')]))
    await until(() => expect(page.find('.settings-button').exists()).toBe(true))
    await page.find('.settings-button').trigger('click')
    await until(() => expect(document.body.textContent).toContain('显示设置'))
    const input = document.querySelector('.settings-dialog input') as HTMLInputElement
    await until(() => expect(input.value).toBe('7'))
    expect(document.body.textContent).toContain('设置将在下一次刷新或对局时生效')
    input.value = '12'
    input.dispatchEvent(new Event('input'))
    input.dispatchEvent(new Event('blur'))
    await until(() => expect(shell.callsOf('put_config')).toEqual([{ key: 'matchHistoryCount', value: 12 }]))
    await until(() => expect(document.body.textContent).toContain('设置已保存'))
  })

  it('a failed save shows its message', async () => {
    const shell = backend({
      put_config: () => {
        throw '写入失败'
      },
    })
    const page = await open()
    await until(() => expect(shell.callsOf('get_session_data')).toHaveLength(1))
    emit('session-basic-info', record('ChampSelect', [overview('a')]))
    await until(() => expect(page.find('.settings-button').exists()).toBe(true))
    await page.find('.settings-button').trigger('click')
    await until(() => expect(document.querySelector('.settings-dialog input')).not.toBeNull())
    const input = document.querySelector('.settings-dialog input') as HTMLInputElement
    await until(() => expect(input.value).toBe('7'))
    input.value = '3'
    input.dispatchEvent(new Event('input'))
    input.dispatchEvent(new Event('blur'))
    await until(() => expect(document.body.textContent).toContain('保存失败'))
    // The count goes back to the stored one, as the program keeps it.
    await until(() => expect(input.value).toBe('7'))
  })

  it('asks for a run every 5000 ms while shown and stops when left', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] })
    const shell = backend()
    await open()
    await until(() => expect(shell.callsOf('get_session_data')).toHaveLength(1))
    vi.advanceTimersByTime(5000)
    vi.advanceTimersByTime(5000)
    await until(() => expect(shell.callsOf('get_session_data')).toHaveLength(3))
    await router.push({ path: '/Record', query: { name: 'Me#1' } })
    await until(() => expect(router.currentRoute.value.path).toBe('/Record'))
    vi.advanceTimersByTime(20000)
    expect(shell.callsOf('get_session_data')).toHaveLength(3)
  })
})
