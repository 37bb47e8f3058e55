import { afterEach, describe, expect, it, vi } from 'vitest'
import { isProxy, reactive } from 'vue'
import { appWindow, assetUrl, call, installDispatch, listen, NO_SHELL_TEXT } from '@/api/shell'
import type { TagConfig } from '@/api/types'
import { listenSession } from '@/api/session'
import { emitEvent, installFakeShell, removeFakeShell, settle } from './support/fakeShell'

afterEach(removeFakeShell)

describe('call', () => {
  it('resolves with the command value and always sends an args object', async () => {
    const shell = installFakeShell({ get_game_modes: () => [{ label: '全部', value: 0 }], get_summoner_by_name: (args) => args })
    await expect(call('get_game_modes')).resolves.toEqual([{ label: '全部', value: 0 }])
    await expect(call('get_summoner_by_name', { name: 'a#b' })).resolves.toEqual({ name: 'a#b' })
    expect(shell.calls).toEqual([
      { cmd: 'get_game_modes', args: {} },
      { cmd: 'get_summoner_by_name', args: { name: 'a#b' } },
    ])
  })

  it.each([
    ['an Error', () => Promise.reject(new Error('请求失败或认证失效'))],
    ['a plain text', () => Promise.reject('请求失败或认证失效')],
    ['an object with a message', () => Promise.reject({ message: '请求失败或认证失效' })],
  ])('turns a rejection with %s into the plain error text', async (_kind, reply) => {
    window.webkit = { messageHandlers: { ipc: { postMessage: reply } } }
    await expect(call('get_summoner_by_name', { name: 'x' })).rejects.toBe('请求失败或认证失效')
  })

  it('sends reactive arguments as plain JSON', async () => {
    const seen: unknown[] = []
    window.webkit = {
      messageHandlers: {
        ipc: {
          postMessage: (message) => {
            seen.push(message.args)
            return Promise.resolve('null')
          },
        },
      },
    }
    const configs = reactive([{ id: 'a', scope: 'global', missing: undefined }])
    // A partial rule: only how it travels counts here.
    await call('save_tag_configs', { configs: configs as unknown as TagConfig[] })
    expect(isProxy((seen[0] as { configs: unknown }).configs)).toBe(false)
    expect(seen[0]).toStrictEqual({ configs: [{ id: 'a', scope: 'global' }] })
  })

  it('parses the answer text, so object keys keep the order they were written in', async () => {
    window.webkit = {
      messageHandlers: { ipc: { postMessage: () => Promise.resolve('{"puuid":"p","gameName":"晨星","tagLine":"10086","accountId":1}') } },
    }
    const summoner = await call('get_summoner_by_name', { name: '晨星#10086' })
    expect(Object.keys(summoner)).toEqual(['puuid', 'gameName', 'tagLine', 'accountId'])
  })

  it('rejects with a clear text outside the program', async () => {
    removeFakeShell()
    await expect(call('get_config', { key: 'theme' })).rejects.toBe(NO_SHELL_TEXT)
  })
})

describe('events', () => {
  it('delivers every event of a name to its subscribers in order until they unlisten', () => {
    installDispatch()
    const seen: string[] = []
    const first = listen('game-state-changed', (e) => seen.push(`a:${e.event}:${e.payload}`))
    const second = listen('game-state-changed', (e) => seen.push(`b:${e.payload}`))
    listen('session-complete', () => seen.push('other'))
    const dispatch = window.__KESTRUNE__!.dispatch!
    dispatch('game-state-changed', '1')
    first()
    dispatch('game-state-changed', '2')
    second()
    dispatch('game-state-changed', '3')
    expect(seen).toEqual(['a:game-state-changed:1', 'b:1', 'b:2'])
  })

  it('gives each subscription its own id and keeps going when a handler throws', () => {
    const ids: number[] = []
    const spy = vi.spyOn(console, 'error').mockImplementation(() => {})
    const a = listen('session-error', () => {
      throw new Error('bad handler')
    })
    const b = listen('session-error', (e) => ids.push(e.id))
    emitEvent('session-error', null)
    expect(ids).toHaveLength(1)
    expect(spy).toHaveBeenCalled()
    a()
    b()
  })

  it('the ending function can also be awaited', async () => {
    const seen: unknown[] = []
    const unlisten = await listen('session-complete', (e) => seen.push(e.payload))
    emitEvent('session-complete', 1)
    unlisten()
    emitEvent('session-complete', 2)
    const viaThen = await new Promise<() => void>((resolve) => listen('session-complete', (e) => seen.push(e.payload)).then(resolve))
    emitEvent('session-complete', 3)
    viaThen()
    emitEvent('session-complete', 4)
    expect(seen).toEqual([1, 3])
  })

  it('parses each payload text once and drops one that is not JSON', () => {
    const seen: unknown[] = []
    const spy = vi.spyOn(console, 'error').mockImplementation(() => {})
    const off = listen('game-state-changed', (e) => seen.push(e.payload))
    const dispatch = window.__KESTRUNE__!.dispatch!
    dispatch('game-state-changed', '{"connected":true,"phase":null}')
    dispatch('game-state-changed', '{"connected":')
    expect(seen).toEqual([{ connected: true, phase: null }])
    expect(spy).toHaveBeenCalled()
    off()
  })

  it('a session text equal to the last one of its seat is dropped; a change, a new overview or a new subscriber lets it through', () => {
    const seen: string[] = []
    const offs = (['session-basic-info', 'session-player-update-team-one', 'session-pre-group'] as const).map((name) =>
      listenSession(name, (e) => seen.push(`${name.replace('session-', '')} ${JSON.stringify(e.payload)}`)),
    )
    const other: unknown[] = []
    const offOther = listen('game-state-changed', (e) => other.push(e.payload))
    const dispatch = window.__KESTRUNE__!.dispatch!
    const seat = (index: number, games: number) => `{"index":${index},"total":5,"player":{"games":${games}}}`
    const steps: [string, string][] = [
      ['session-basic-info', '{"phase":"InProgress"}'],
      ['session-player-update-team-one', seat(0, 1)],
      ['session-player-update-team-one', seat(1, 1)],
      ['session-pre-group', '{}'],
      // the next poll sends the same texts: none is parsed
      ['session-basic-info', '{"phase":"InProgress"}'],
      ['session-player-update-team-one', seat(0, 1)],
      ['session-player-update-team-one', seat(1, 1)],
      ['session-pre-group', '{}'],
      // seat 0 changes and changes back: both reach the page
      ['session-player-update-team-one', seat(0, 2)],
      ['session-player-update-team-one', seat(0, 1)],
      // a new overview forgets every seat's last text
      ['session-basic-info', '{"phase":"EndOfGame"}'],
      ['session-player-update-team-one', seat(1, 1)],
      ['session-pre-group', '{}'],
    ]
    for (const [name, text] of steps) dispatch(name, text)
    expect(seen).toEqual([
      'basic-info {"phase":"InProgress"}',
      'player-update-team-one {"index":0,"total":5,"player":{"games":1}}',
      'player-update-team-one {"index":1,"total":5,"player":{"games":1}}',
      'pre-group {}',
      'player-update-team-one {"index":0,"total":5,"player":{"games":2}}',
      'player-update-team-one {"index":0,"total":5,"player":{"games":1}}',
      'basic-info {"phase":"EndOfGame"}',
      'player-update-team-one {"index":1,"total":5,"player":{"games":1}}',
      'pre-group {}',
    ])
    // events of other names are never dropped
    dispatch('game-state-changed', '1')
    dispatch('game-state-changed', '1')
    expect(other).toEqual([1, 1])
    // a page opened again is filled again
    offs.forEach((off) => off())
    const again: unknown[] = []
    const offAgain = listenSession('session-player-update-team-one', (e) => again.push(e.payload))
    dispatch('session-player-update-team-one', seat(1, 1))
    expect(again).toEqual([{ index: 1, total: 5, player: { games: 1 } }])
    offAgain()
    offOther()
  })

  it('an unknown event name is ignored', () => {
    expect(() => emitEvent('nobody-listens', {})).not.toThrow()
  })
})

describe('window operations', () => {
  it('send the shell operations and swallow refusals', async () => {
    const shell = installFakeShell({
      'plugin:window|minimize': () => null,
      'plugin:window|toggle_maximize': () => {
        throw 'not allowed'
      },
    })
    appWindow.minimize()
    appWindow.toggleMaximize()
    appWindow.close()
    appWindow.startDragging()
    await settle()
    expect(shell.calls.map((c) => c.cmd)).toEqual([
      'plugin:window|minimize',
      'plugin:window|toggle_maximize',
      'plugin:window|close',
      'plugin:window|start_dragging',
    ])
  })
})

describe('asset addresses', () => {
  it('default to the program scheme', () => {
    expect(assetUrl('profile', 29)).toBe('asset://localhost/profile/29')
    expect(assetUrl('item', 0)).toBe('asset://localhost/item/0')
  })

  it('take the base the shell injects', async () => {
    vi.resetModules()
    window.__KESTRUNE__ = { assetBaseUrl: 'asset://elsewhere' }
    const fresh = await import('@/api/shell')
    expect(fresh.assetBaseUrl).toBe('asset://elsewhere')
    expect(fresh.assetUrl('champion', 901)).toBe('asset://elsewhere/champion/901')
    delete window.__KESTRUNE__
  })
})
