import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { SELECT_MODE_KEY, useUserRecord } from '@/views/Record/composables/useUserRecord'
import { emptyRank, emptyRecentData, emptySummoner, emptyWinRate, type UserTag } from '@/api/types'
import { deferred, installFakeShell, removeFakeShell, settle, type Handler } from './support/fakeShell'

// The shared game data lives in a store.
beforeEach(() => setActivePinia(createPinia()))
afterEach(removeFakeShell)

const NAME = 'Some One#TAG'
const summoner = { gameName: 'Some One', tagLine: 'TAG', summonerLevel: 321, profileIconId: 29, puuid: 'p-1' }
const rank = (() => {
  const r = emptyRank()
  r.queueMap.RANKED_SOLO_5x5.tier = 'GOLD'
  r.queueMap.RANKED_SOLO_5x5.tierCn = '荣耀黄金'
  return r
})()
const solo = { wins: 29, losses: 21, winRate: 58 }
const flex = { wins: 5, losses: 5, winRate: 50 }
const tagFor = (mode: number): UserTag => ({
  tag: [{ good: true, tagName: `mode ${mode}`, tagDesc: 'd' }],
  recentData: { ...emptyRecentData(), selectMode: mode, kda: 3.1 },
})

function backend(overrides: Record<string, Handler> = {}, storedMode: unknown = 420) {
  return installFakeShell({
    get_game_modes: () => [
      { label: '全部', value: 0 },
      { label: '单双排', value: 420 },
      { label: '灵活排', value: 440 },
    ],
    get_summoner_by_name: () => summoner,
    get_rank_by_name: () => rank,
    get_config: ({ key }) => (key === SELECT_MODE_KEY ? storedMode : ''),
    get_platform_name_by_name: () => '艾欧尼亚',
    get_win_rate_by_name_mode: ({ mode }) => (mode === 420 ? solo : flex),
    get_user_tag_by_name: ({ mode }) => tagFor(mode),
    put_config: () => null,
    ...overrides,
  })
}

const fail = (text: string) => () => {
  throw text
}

async function loaded(name = NAME) {
  const record = useUserRecord(name)
  await record.load()
  await settle()
  return record
}

describe('load chain', () => {
  it('fills every item in order and passes the name unchanged', async () => {
    const shell = backend()
    const record = await loaded()
    expect(record.summoner.value).toEqual(summoner)
    expect(record.rank.value).toEqual(rank)
    expect(record.serverName.value).toBe('艾欧尼亚')
    expect(record.soloWinRate.value).toEqual(solo)
    expect(record.flexWinRate.value).toEqual(flex)
    expect(record.modeLabel.value).toBe('单双排')
    expect(record.tags.value).toEqual(tagFor(420).tag)
    expect(record.recentData.value.selectMode).toBe(420)
    expect(shell.calls.map((c) => [c.cmd, c.args])).toEqual([
      ['get_game_modes', {}],
      ['get_summoner_by_name', { name: NAME }],
      ['get_rank_by_name', { name: NAME }],
      ['get_config', { key: SELECT_MODE_KEY }],
      ['get_platform_name_by_name', { name: NAME }],
      ['get_win_rate_by_name_mode', { name: NAME, mode: 420 }],
      ['get_win_rate_by_name_mode', { name: NAME, mode: 440 }],
      ['get_user_tag_by_name', { name: NAME, mode: 420 }],
    ])
  })

  // Which step fails, and which items that leaves at their initial values.
  it.each([
    ['get_summoner_by_name', ['summoner', 'rank', 'serverName', 'soloWinRate', 'flexWinRate', 'tags']],
    ['get_rank_by_name', ['rank', 'serverName', 'soloWinRate', 'flexWinRate', 'tags']],
    ['get_config', ['serverName', 'soloWinRate', 'flexWinRate', 'tags']],
    ['get_win_rate_by_name_mode', ['soloWinRate', 'flexWinRate', 'tags']],
  ])('a failed %s stops the chain there', async (cmd, untouched) => {
    backend({ [cmd]: fail('请求失败或认证失效') })
    const record = await loaded()
    const initial: Record<string, unknown> = {
      summoner: emptySummoner(),
      rank: emptyRank(),
      serverName: '未知',
      soloWinRate: emptyWinRate(),
      flexWinRate: emptyWinRate(),
      tags: [],
    }
    for (const item of Object.keys(initial)) {
      const value = (record as unknown as Record<string, { value: unknown }>)[item].value
      if (untouched.includes(item)) expect(value, item).toEqual(initial[item])
      else expect(value, item).not.toEqual(initial[item])
    }
  })

  it.each([
    ['get_summoner_by_name', '请求失败或认证失效', '请求失败或认证失效'],
    ['get_summoner_by_name', '', '未找到该召唤师'],
    ['get_rank_by_name', '请求失败或认证失效', null],
    ['get_win_rate_by_name_mode', 'x', null],
  ])('a failed %s with %o sets the look-up error to %o', async (cmd, error, shown) => {
    backend({ [cmd]: fail(error) })
    const record = await loaded()
    expect(record.lookupError.value).toBe(shown)
  })

  it('an unknown server shows "未知" and the chain goes on', async () => {
    backend({ get_platform_name_by_name: fail('未找到对应的服务器名称') })
    const record = await loaded()
    expect(record.serverName.value).toBe('未知')
    expect(record.soloWinRate.value).toEqual(solo)
    expect(record.flexWinRate.value).toEqual(flex)
    expect(record.tags.value).toEqual(tagFor(420).tag)
  })

  it('any other server failure still ends the chain', async () => {
    backend({ get_platform_name_by_name: fail('开始索引 0 超出范围，总游戏数 0') })
    const record = await loaded()
    expect(record.summoner.value).toEqual(summoner)
    expect(record.serverName.value).toBe('未知')
    expect(record.soloWinRate.value).toEqual(emptyWinRate())
    expect(record.tags.value).toEqual([])
  })

  it('a failed tag load keeps the initial tags and recent data', async () => {
    backend({ get_user_tag_by_name: fail('x') })
    const record = await loaded()
    expect(record.flexWinRate.value).toEqual(flex)
    expect(record.tags.value).toEqual([])
    expect(record.recentData.value).toEqual(emptyRecentData())
  })

  it.each([
    ['', 0, '全部'],
    [false, 0, '全部'],
    [null, 0, '全部'],
    [0, 0, '全部'],
    [440, 440, '灵活排'],
    [1700, 1700, '全部'], // not in the list: label "全部", tags still for 1700
  ])('a stored mode %o loads tags for %i under the label %s', async (stored, mode, label) => {
    const shell = backend({}, stored)
    const record = await loaded()
    expect(record.modeLabel.value).toBe(label)
    expect(shell.callsOf('get_user_tag_by_name')).toEqual([{ name: NAME, mode }])
  })
})

describe('choosing a mode', () => {
  it('stores the mode, shows the label at once and loads the tags for it', async () => {
    const shell = backend({}, '')
    const record = await loaded()
    record.chooseMode(420, '单双排')
    expect(record.modeLabel.value).toBe('单双排')
    await settle()
    expect(shell.callsOf('put_config')).toEqual([{ key: SELECT_MODE_KEY, value: 420 }])
    expect(record.tags.value).toEqual(tagFor(420).tag)
  })

  it('a failed tag load keeps the previous tags but shows the new label', async () => {
    const shell = backend({}, '')
    const record = await loaded()
    shell.handlers.get_user_tag_by_name = fail('x')
    await expect(record.chooseMode(440, '灵活排')).resolves.toBe(true)
    await settle()
    expect(record.modeLabel.value).toBe('灵活排')
    expect(record.tags.value).toEqual(tagFor(0).tag)
  })

  it('a failed store puts the stored mode, its label and its tags back', async () => {
    const shell = backend({}, 420)
    const record = await loaded()
    shell.handlers.put_config = fail('Permission denied')
    await expect(record.chooseMode(440, '灵活排')).resolves.toBe(false)
    await settle()
    expect(record.modeLabel.value).toBe('单双排')
    expect(record.tags.value).toEqual(tagFor(420).tag)
    shell.handlers.put_config = () => null
    await expect(record.chooseMode(0, '全部')).resolves.toBe(true)
    shell.handlers.put_config = fail('Permission denied')
    await expect(record.chooseMode(440, '灵活排')).resolves.toBe(false)
    await settle()
    expect(record.modeLabel.value).toBe('全部')
    expect(record.tags.value).toEqual(tagFor(0).tag)
  })

  it('a failed store leaves a later choice as it is', async () => {
    const shell = backend({}, 420)
    const record = await loaded()
    const first = deferred<null>()
    shell.handlers.put_config = () => first.promise
    const failed = record.chooseMode(440, '灵活排')
    shell.handlers.put_config = () => null
    await expect(record.chooseMode(0, '全部')).resolves.toBe(true)
    first.reject('Permission denied')
    await expect(failed).resolves.toBe(false)
    await settle()
    expect(record.modeLabel.value).toBe('全部')
    expect(record.tags.value).toEqual(tagFor(0).tag)
  })

  it('a store that fails before the stored mode is read leaves the chain to show it', async () => {
    const summonerAnswer = deferred<typeof summoner>()
    backend({ get_summoner_by_name: () => summonerAnswer.promise, put_config: fail('Permission denied') }, 440)
    const record = useUserRecord(NAME)
    const chain = record.load()
    await settle()
    await expect(record.chooseMode(0, '全部')).resolves.toBe(false)
    summonerAnswer.resolve(summoner)
    await chain
    await settle()
    expect(record.modeLabel.value).toBe('灵活排')
    expect(record.tags.value).toEqual(tagFor(440).tag)
  })

  it('only the answer to the latest choice sets tags and recent data', async () => {
    const shell = backend({}, '')
    const record = await loaded()
    const answers = new Map<number, ReturnType<typeof deferred<UserTag>>>()
    shell.handlers.get_user_tag_by_name = ({ mode }) => {
      const d = deferred<UserTag>()
      answers.set(mode, d)
      return d.promise
    }
    record.chooseMode(420, '单双排')
    record.chooseMode(440, '灵活排')
    await settle()
    answers.get(440)!.resolve(tagFor(440))
    await settle()
    answers.get(420)!.resolve(tagFor(420))
    await settle()
    expect(record.modeLabel.value).toBe('灵活排')
    expect(record.tags.value).toEqual(tagFor(440).tag)
    expect(record.recentData.value.selectMode).toBe(440)
  })

  it('a choice made while the chain runs is kept: its label and its mode\'s tags', async () => {
    const soloRate = deferred<typeof solo>()
    const shell = backend({ get_win_rate_by_name_mode: ({ mode }) => (mode === 420 ? soloRate.promise : flex) }, 420)
    const record = useUserRecord(NAME)
    const chain = record.load()
    await settle()
    expect(record.modeLabel.value).toBe('单双排')
    record.chooseMode(440, '灵活排')
    await settle()
    soloRate.resolve(solo)
    await chain
    await settle()
    expect(record.modeLabel.value).toBe('灵活排')
    expect(record.tags.value).toEqual(tagFor(440).tag)
    expect(record.recentData.value.selectMode).toBe(440)
    expect(shell.callsOf('get_user_tag_by_name').at(-1)).toEqual({ name: NAME, mode: 440 })
  })

  it('a choice made before the stored mode is read keeps its label', async () => {
    const summonerAnswer = deferred<typeof summoner>()
    backend({ get_summoner_by_name: () => summonerAnswer.promise }, 420)
    const record = useUserRecord(NAME)
    const chain = record.load()
    await settle()
    record.chooseMode(0, '全部')
    summonerAnswer.resolve(summoner)
    await chain
    await settle()
    expect(record.modeLabel.value).toBe('全部')
    expect(record.tags.value).toEqual(tagFor(0).tag)
  })

  it('a choice made while the first tag load runs wins over it', async () => {
    const first = deferred<UserTag>()
    const shell = backend({ get_user_tag_by_name: () => first.promise }, 420)
    const record = await loaded()
    shell.handlers.get_user_tag_by_name = ({ mode }) => tagFor(mode)
    record.chooseMode(0, '全部')
    await settle()
    first.resolve(tagFor(420))
    await settle()
    expect(record.tags.value).toEqual(tagFor(0).tag)
  })
})

// An address without "name" leaves the key out, so the backend refuses the call
// with its argument error; an empty "name" is sent as the empty text.
it.each([
  [undefined, {}],
  ['', { name: '' }],
])('with the name %o the summoner call gets %o and the panel stays initial', async (name, args) => {
  const shell = backend({ get_summoner_by_name: fail('invalid args `name` for command `get_summoner_by_name`') })
  const record = useUserRecord(name)
  await record.load()
  await settle()
  expect(shell.callsOf('get_summoner_by_name')).toEqual([args])
  expect(record.summoner.value).toEqual(emptySummoner())
})
