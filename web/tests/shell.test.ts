import { afterEach, describe, expect, it, vi } from 'vitest'
import { isProxy, reactive } from 'vue'
import { appWindow, assetUrl, dropRepeatedTexts, installDispatch, invoke, listen, NO_SHELL_TEXT } from '@/api/shell'
import { emitEvent, installFakeShell, removeFakeShell, settle } from './support/fakeShell'

afterEach(removeFakeShell)

describe('invoke', () => {
  it('resolves with the command value and always sends an args object', async () => {
    const shell = installFakeShell({ get_game_modes: () => [{ label: '全部', value: 0 }], echo: (args) => args })
    await expect(invoke('get_game_modes')).resolves.toEqual([{ label: '全部', value: 0 }])
    await expect(invoke('echo', { name: 'a#b' })).resolves.toEqual({ name: 'a#b' })
    expect(shell.calls).toEqual([
      { cmd: 'get_game_modes', args: {} },
      { cmd: 'echo', args: { name: 'a#b' } },
    ])
  })

  it.each([
    ['an Error', () => Promise.reject(new Error('请求失败或认证失效'))],
    ['a plain text', () => Promise.reject('请求失败或认证失效')],
    ['an object with a message', () => Promise.reject({ message: '请求失败或认证失效' })],
  ])('turns a rejection with %s into the plain error text', async (_kind, reply) => {
    window.webkit = { messageHandlers: { ipc: { postMessage: reply } } }
    await expect(invoke('get_summoner_by_name', { name: 'x' })).rejects.toBe('请求失败或认证失效')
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
    await invoke('save_tag_configs', { configs })
    expect(isProxy((seen[0] as { configs: unknown }).configs)).toBe(false)
    expect(seen[0]).toStrictEqual({ configs: [{ id: 'a', scope: 'global' }] })
  })

  it('parses the answer text, so object keys keep the order they were written in', async () => {
    window.webkit = {
      messageHandlers: { ipc: { postMessage: () => Promise.resolve('{"puuid":"p","gameName":"晨星","tagLine":"10086","accountId":1}') } },
    }
    const summoner = await invoke<Record<string, unknown>>('get_summoner_by_name', { name: '晨星#10086' })
    expect(Object.keys(summoner)).toEqual(['puuid', 'gameName', 'tagLine', 'accountId'])
  })

  it('rejects with a clear text outside the program', async () => {
    removeFakeShell()
    await expect(invoke('get_config', { key: 'theme' })).rejects.toBe(NO_SHELL_TEXT)
  })
})

describe('events', () => {
  it('delivers every event of a name to its subscribers in order until they unlisten', () => {
    installDispatch()
    const seen: string[] = []
    const first = listen<number>('game-state-changed', (e) => seen.push(`a:${e.event}:${e.payload}`))
    const second = listen<number>('game-state-changed', (e) => seen.push(`b:${e.payload}`))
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
    const a = listen('boom', () => {
      throw new Error('bad handler')
    })
    const b = listen('boom', (e) => ids.push(e.id))
    emitEvent('boom', null)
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

  it('a name that drops repeats skips a text among its last ones; other names and new subscribers get every one', () => {
    dropRepeatedTexts('repeating-record', 2)
    const seen: unknown[] = []
    const off = listen('repeating-record', (e) => seen.push(e.payload))
    const other: unknown[] = []
    const offOther = listen('game-state-changed', (e) => other.push(e.payload))
    const dispatch = window.__KESTRUNE__!.dispatch!
    for (const text of ['1', '2', '1', '2', '3', '1']) dispatch('repeating-record', text)
    // '1' fell out of the last two when '3' came.
    expect(seen).toEqual([1, 2, 3, 1])
    dispatch('game-state-changed', '1')
    dispatch('game-state-changed', '1')
    expect(other).toEqual([1, 1])
    off()
    const again: unknown[] = []
    const offAgain = listen('repeating-record', (e) => again.push(e.payload))
    dispatch('repeating-record', '1')
    expect(again).toEqual([1])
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
