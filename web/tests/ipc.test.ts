import { afterEach, describe, expect, it } from 'vitest'
import { getConfig, getGameModes, putConfig, readConfig } from '@/api/ipc'
import { installFakeShell, removeFakeShell } from './support/fakeShell'

afterEach(removeFakeShell)

describe('getConfig', () => {
  it.each([
    ['a wrapped true', { value: true }, true],
    ['a wrapped false', { value: false }, false],
    ['a wrapped list', { value: [1, 2] }, [1, 2]],
    ['a wrapped null', { value: null }, null],
    ['the default of a switch key', false, undefined],
    ['the default of a list key', [], undefined],
    ['the default of any other key', '', undefined],
    ['a plain text', 'dark', undefined],
    ['a plain number', 420, undefined],
    ['null', null, undefined],
    ['an object without "value"', { other: 1 }, undefined],
  ])('answers the inner value of %s', async (_what, stored, expected) => {
    const shell = installFakeShell({ get_config: () => stored })
    await expect(getConfig('settings.auto.acceptMatchSwitch')).resolves.toEqual(expected)
    expect(shell.calls).toEqual([{ cmd: 'get_config', args: { key: 'settings.auto.acceptMatchSwitch' } }])
  })

  it('passes a failure on unchanged', async () => {
    installFakeShell({
      get_config: () => {
        throw '读取失败'
      },
    })
    await expect(getConfig('x')).rejects.toBe('读取失败')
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
