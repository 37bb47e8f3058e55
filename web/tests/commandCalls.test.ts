import { afterEach, describe, expect, it } from 'vitest'
import { getGameModes, putConfig, readConfig } from '@/api/commandCalls'
import { call } from '@/api/shell'
import { installFakeShell, removeFakeShell } from './support/fakeShell'

afterEach(removeFakeShell)

describe('get_config', () => {
  it.each([
    ['a wrapped true', { value: true }],
    ['a wrapped false', { value: false }],
    ['a wrapped list', { value: [1, 2] }],
    ['a wrapped null', { value: null }],
    ['the default of a switch key', false],
    ['the default of a list key', []],
    ['the default of any other key', ''],
    ['a plain text', 'dark'],
    ['a plain number', 420],
    ['null', null],
    ['an object without "value"', { other: 1 }],
  ])('answers %s as it is stored', async (_what, stored) => {
    const shell = installFakeShell({ get_config: () => stored })
    await expect(call('get_config', { key: 'settings.auto.acceptMatchSwitch' })).resolves.toEqual(stored)
    expect(shell.calls).toEqual([{ cmd: 'get_config', args: { key: 'settings.auto.acceptMatchSwitch' } }])
  })

  it('passes a failure on unchanged', async () => {
    installFakeShell({
      get_config: () => {
        throw '读取失败'
      },
    })
    await expect(call('get_config', { key: 'x' })).rejects.toBe('读取失败')
    await expect(readConfig('x')).rejects.toBe('读取失败')
  })

  it('readConfig answers the stored value itself', async () => {
    installFakeShell({ get_config: () => 'light' })
    await expect(readConfig('theme')).resolves.toBe('light')
  })
})

describe('putConfig', () => {
  it.each([
    ['theme', 'dark'],
    ['settings.auto.pickChampionSlice', { value: [1, 2] }],
    ['settings.user.selectMode', 420],
  ])('sends %s with its value unchanged', async (key, value) => {
    const shell = installFakeShell({ put_config: () => null })
    await expect(putConfig(key, value)).resolves.toBeUndefined()
    expect(shell.calls).toEqual([{ cmd: 'put_config', args: { key, value } }])
  })

  it('rejects with the backend text', async () => {
    installFakeShell({
      put_config: () => {
        throw 'Permission denied'
      },
    })
    await expect(putConfig('theme', 'dark')).rejects.toBe('Permission denied')
  })
})

it('getGameModes answers the list unchanged', async () => {
  const modes = [
    { label: '全部', value: 0 },
    { label: '单双排', value: 420 },
  ]
  installFakeShell({ get_game_modes: () => modes })
  await expect(getGameModes()).resolves.toEqual(modes)
})
