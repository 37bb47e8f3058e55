// The stores behind the settings pages, against a faked backend.
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import {
  LIST_KEYS,
  SWITCH_KEYS,
  readChampionList,
  readSwitch,
  useAutomationStore,
  withChampion,
  withoutChampion,
} from '@/stores/automation'
import { parseMatchHistoryCount, useGeneralStore } from '@/stores/general'
import { deferred, installFakeShell, removeFakeShell, settle } from './support/fakeShell'

beforeEach(() => setActivePinia(createPinia()))
afterEach(removeFakeShell)

const OPTIONS = [
  { label: '无', value: 0, realName: '', nickname: '' },
  { label: '未知', value: -1, realName: '', nickname: '' },
  { label: '九尾妖狐', value: 103, realName: '阿狸', nickname: '狐狸' },
  { label: '暗裔剑魔', value: 266, realName: '亚托克斯', nickname: '剑魔' },
]

describe('the stored count of recent games', () => {
  it.each([
    [7, 7],
    [0, 0],
    ['7', 7],
    ['  12 games', 12],
    ['+5', 5],
    ['-3', -3],
    ['0', 4],
    ['abc', 4],
    ['', 4],
    ['0x10', 4],
    [true, 4],
    [[6], 4],
    [{ value: 6 }, 4],
    [null, 4],
  ])('%j shows as %j', (stored, shown) => {
    expect(parseMatchHistoryCount(stored)).toBe(shown)
  })
})

describe('the general store', () => {
  it('a failed read keeps 4; a cleared field writes nothing; each change writes the plain number', async () => {
    const shell = installFakeShell({
      get_config: () => {
        throw '读取失败'
      },
      put_config: () => null,
    })
    const general = useGeneralStore()
    await general.load()
    expect(general.matchHistoryCount).toBe(4)
    await general.setMatchHistoryCount(5)
    await general.setMatchHistoryCount(6)
    await expect(general.setMatchHistoryCount(null)).resolves.toBe(false)
    expect(general.matchHistoryCount).toBe(null)
    expect(shell.callsOf('put_config')).toEqual([
      { key: 'matchHistoryCount', value: 5 },
      { key: 'matchHistoryCount', value: 6 },
    ])
  })

  it('a failed write rejects and the field shows the count last read or stored', async () => {
    const shell = installFakeShell({ get_config: () => 7, put_config: () => null })
    const general = useGeneralStore()
    await general.load()
    shell.handlers.put_config = () => {
      throw '写入失败'
    }
    await expect(general.setMatchHistoryCount(9)).rejects.toBe('写入失败')
    expect(general.matchHistoryCount).toBe(7)
    shell.handlers.put_config = () => null
    await general.setMatchHistoryCount(10)
    shell.handlers.put_config = () => {
      throw '写入失败'
    }
    await expect(general.setMatchHistoryCount(11)).rejects.toBe('写入失败')
    expect(general.matchHistoryCount).toBe(10)
  })
})

describe('automation values in both stored forms', () => {
  it.each([
    [{ value: true }, true],
    [true, true],
    [{ value: false }, false],
    [false, false],
    ['', false],
    ['true', false],
    [{ value: 'true' }, false],
    [null, false],
  ])('the switch %j reads as %j', (stored, on) => {
    expect(readSwitch(stored)).toBe(on)
  })

  it.each([
    [{ value: [103, 266] }, [103, 266]],
    [[266, 103], [266, 103]],
    [{ value: [103, 'x', 1.5, null, 7] }, [103, 7]],
    [[], []],
    ['', []],
    [{ value: 103 }, []],
    [{ other: [1] }, []],
  ])('the list %j reads as %j', (stored, list) => {
    expect(readChampionList(stored)).toEqual(list)
  })
})

describe('list edits', () => {
  it.each([
    ['appends a new id at the end', [103], 266, [103, 266]],
    ['skips an id already in the list', [103, 266], 103, [103, 266]],
    ['skips 0', [103], 0, [103]],
  ])('adding %s', (_what, list, id, expected) => {
    expect(withChampion(list, id)).toEqual(expected)
  })

  it('removing takes out every entry of the id', () => {
    expect(withoutChampion([103, 266, 103], 103)).toEqual([266])
    expect(withoutChampion([103], 103)).toEqual([])
  })
})

function automationBackend(stored: Record<string, unknown>, failAt?: string) {
  return installFakeShell({
    get_champion_options: () => {
      if (failAt === 'get_champion_options') throw '请求失败'
      return OPTIONS
    },
    get_config: ({ key }) => {
      if (key === failAt) throw '读取失败'
      return key in stored ? stored[key] : key.endsWith('Switch') ? false : []
    },
    put_config: () => null,
  })
}

const ALL_ON = {
  [SWITCH_KEYS.accept]: { value: true },
  [SWITCH_KEYS.pick]: true,
  [SWITCH_KEYS.ban]: { value: true },
  [LIST_KEYS.pick]: { value: [103, 266] },
  [LIST_KEYS.ban]: [266],
  [SWITCH_KEYS.start]: { value: true },
}

describe('the automation load', () => {
  it('reads the options above 0, then the six keys in order', async () => {
    const shell = automationBackend(ALL_ON)
    const automation = useAutomationStore()
    await automation.load()
    expect(automation.championOptions.map((o) => o.value)).toEqual([103, 266])
    expect(automation.switches).toEqual({ accept: true, pick: true, ban: true, start: true })
    expect(automation.lists).toEqual({ pick: [103, 266], ban: [266] })
    expect(shell.calls.map((c) => c.args.key ?? c.cmd)).toEqual([
      'get_champion_options',
      SWITCH_KEYS.accept,
      SWITCH_KEYS.pick,
      SWITCH_KEYS.ban,
      LIST_KEYS.pick,
      LIST_KEYS.ban,
      SWITCH_KEYS.start,
    ])
    expect(shell.callsOf('put_config')).toEqual([])
  })

  it.each([
    ['the options', 'get_champion_options', { accept: false, pick: false, ban: false, start: false }, { pick: [], ban: [] }, 1],
    ['the ban switch', SWITCH_KEYS.ban, { accept: true, pick: true, ban: false, start: false }, { pick: [], ban: [] }, 4],
    ['the ban list', LIST_KEYS.ban, { accept: true, pick: true, ban: true, start: false }, { pick: [103, 266], ban: [] }, 6],
  ])('stops at the first failure (%s), keeping the rest at its defaults', async (_what, failAt, switches, lists, calls) => {
    const shell = automationBackend(ALL_ON, failAt)
    const automation = useAutomationStore()
    await automation.load()
    expect(automation.switches).toEqual(switches)
    expect(automation.lists).toEqual(lists)
    expect(shell.calls).toHaveLength(calls)
  })

  it('only the latest load sets the state; an earlier, slower answer is dropped', async () => {
    const slow = deferred<unknown>()
    let first = true
    const shell = automationBackend({ [SWITCH_KEYS.accept]: { value: true } })
    shell.handlers.get_config = ({ key }) => {
      if (key === SWITCH_KEYS.accept && first) {
        first = false
        return slow.promise
      }
      return key === SWITCH_KEYS.accept ? { value: false } : key.endsWith('Switch') ? false : []
    }
    const automation = useAutomationStore()
    const earlier = automation.load()
    await settle()
    await automation.load()
    slow.resolve({ value: true })
    await earlier
    expect(automation.switches.accept).toBe(false)
    // The earlier load stopped at its stale answer and read nothing further.
    expect(shell.callsOf('get_config').filter((a) => a.key === SWITCH_KEYS.pick)).toHaveLength(1)
  })

  it('a new load starts from everything off and empty', async () => {
    automationBackend(ALL_ON)
    const automation = useAutomationStore()
    await automation.load()
    automationBackend({}, 'get_champion_options')
    await automation.load()
    expect(automation.switches).toEqual({ accept: false, pick: false, ban: false, start: false })
    expect(automation.lists).toEqual({ pick: [], ban: [] })
    expect(automation.championOptions).toEqual([])
  })
})

describe('automation writes', () => {
  it('every change writes the whole value wrapped; a plain stored switch is replaced by the wrapped form', async () => {
    const shell = automationBackend({ [SWITCH_KEYS.pick]: true, [LIST_KEYS.pick]: [103] })
    const automation = useAutomationStore()
    await automation.load()
    await automation.setSwitch('pick', false)
    await automation.addChampion('pick', 266)
    await automation.addChampion('pick', 266)
    await automation.addChampion('pick', 0)
    await automation.reorder('pick', [266, 103])
    await automation.removeChampion('pick', 266)
    await automation.removeChampion('pick', 103)
    expect(shell.callsOf('put_config')).toEqual([
      { key: SWITCH_KEYS.pick, value: { value: false } },
      { key: LIST_KEYS.pick, value: { value: [103, 266] } },
      { key: LIST_KEYS.pick, value: { value: [266, 103] } },
      { key: LIST_KEYS.pick, value: { value: [103] } },
      { key: LIST_KEYS.pick, value: { value: [] } },
    ])
  })

  it('a failed write puts the control back to what was last read or stored', async () => {
    const shell = automationBackend({ [SWITCH_KEYS.pick]: true, [LIST_KEYS.pick]: [103] })
    const automation = useAutomationStore()
    await automation.load()
    const failing = () => {
      throw '写入失败'
    }
    shell.handlers.put_config = failing
    await expect(automation.setSwitch('pick', false)).resolves.toBe(false)
    expect(automation.switches.pick).toBe(true)
    await expect(automation.setSwitch('accept', true)).resolves.toBe(false)
    expect(automation.switches.accept).toBe(false)
    await expect(automation.addChampion('pick', 266)).resolves.toBe(false)
    expect(automation.lists.pick).toEqual([103])

    shell.handlers.put_config = () => null
    await expect(automation.addChampion('pick', 266)).resolves.toBe(true)
    shell.handlers.put_config = failing
    await expect(automation.reorder('pick', [266, 103])).resolves.toBe(false)
    expect(automation.lists.pick).toEqual([103, 266])
    await expect(automation.removeChampion('pick', 103)).resolves.toBe(false)
    expect(automation.lists.pick).toEqual([103, 266])
  })

  it('a failed write leaves a control that changed again meanwhile as it is', async () => {
    const shell = automationBackend({})
    const automation = useAutomationStore()
    await automation.load()
    const first = deferred<null>()
    const second = deferred<null>()
    shell.handlers.put_config = () => first.promise
    const failed = automation.addChampion('ban', 103)
    shell.handlers.put_config = () => second.promise
    const stored = automation.addChampion('ban', 266)
    first.reject('写入失败')
    await expect(failed).resolves.toBe(false)
    expect(automation.lists.ban).toEqual([103, 266])
    second.resolve(null)
    await expect(stored).resolves.toBe(true)
    expect(automation.lists.ban).toEqual([103, 266])
  })
})
