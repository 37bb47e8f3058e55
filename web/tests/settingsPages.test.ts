// The settings pages mounted in the real frame, against a faked backend.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia } from 'pinia'
import { NInputNumber } from 'naive-ui'
import App from '@/App.vue'
import { router } from '@/router'
import type { TagConfig } from '@/api/types'
import { installFakeShell, removeFakeShell, type Handler } from './support/fakeShell'

let wrapper: VueWrapper | undefined

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  removeFakeShell()
  document.body.innerHTML = ''
})

const RULE = {
  id: 'default_streak_win',
  name: '{N}连胜',
  desc: '最近胜率较高的大腿玩家哦',
  good: true,
  enabled: true,
  scope: 'global',
  triggers: [[{ winStreak: { min: 3, mode_filter: [420, 440], champion_id: null } }]],
  isDefault: true,
}
const OWN = { ...RULE, id: 'mine', name: '我的', isDefault: false, scope: { mode: [450] } }

function backend(overrides: Record<string, Handler> = {}) {
  return installFakeShell({
    get_config: ({ key }) => (key === 'theme' ? 'dark' : ''),
    put_config: () => null,
    get_game_modes: () => [
      { label: '全部', value: 0 },
      { label: '单双排', value: 420 },
      { label: '大乱斗', value: 450 },
    ],
    get_champion_options: () => [{ label: '九尾妖狐', value: 103, realName: '阿狸', nickname: '' }],
    get_all_tag_configs: () => [RULE, OWN],
    save_tag_configs: () => null,
    ...overrides,
  })
}

async function open(path: string) {
  await router.push(path)
  wrapper = mount(App, { global: { plugins: [createPinia(), router] }, attachTo: document.body })
  return wrapper
}

// The rule lists that "save_tag_configs" received.
const sentLists = (shell: ReturnType<typeof backend>) =>
  shell.callsOf('save_tag_configs') as { configs: TagConfig[] }[]

const until = (check: () => void) => vi.waitFor(check, { timeout: 20000, interval: 10 })
const messages = () => [...document.querySelectorAll('.n-message__content')].map((m) => m.textContent)

describe('the settings page', () => {
  it('"/Settings" opens the automation page with its entry highlighted', async () => {
    backend()
    const page = await open('/Settings')
    await until(() => expect(page.text()).toContain('基本设置'))
    expect(router.currentRoute.value.name).toBe('Automation')
    const menu = page.findAll('.settings-menu .n-menu-item-content')
    expect(menu.map((m) => m.text())).toEqual(['常规设置', '自动化', '标签管理', '关于我们'])
    expect(menu[1].classes()).toContain('n-menu-item-content--selected')
  })
})

describe('general options', () => {
  it.each([
    ['a stored text', '7', 7],
    ['no stored value', '', 4],
    ['a text without digits', 'abc', 4],
  ])('with %s the field shows the count', async (_what, stored, shown) => {
    const shell = backend({ get_config: ({ key }) => (key === 'matchHistoryCount' ? stored : '') })
    const page = await open('/Settings/General')
    await until(() => expect((page.find('.count-input input').element as HTMLInputElement).value).toBe(String(shown)))
    expect(shell.callsOf('put_config')).toEqual([])
  })

  it('each step writes once with its message; a failed write says so', async () => {
    const shell = backend()
    const page = await open('/Settings/General')
    await until(() => expect(page.find('.count-input').exists()).toBe(true))
    // The field's own stepping is the library's; what the page does with each new value is ours.
    const field = page.findComponent(NInputNumber)
    field.vm.$emit('update:value', 5)
    field.vm.$emit('update:value', 6)
    field.vm.$emit('update:value', null)
    await until(() => expect(messages().filter((m) => m === '设置已保存，下次获取数据时生效')).toHaveLength(2))
    expect(shell.callsOf('put_config')).toEqual([
      { key: 'matchHistoryCount', value: 5 },
      { key: 'matchHistoryCount', value: 6 },
    ])
    shell.handlers.put_config = () => {
      throw '写入失败'
    }
    field.vm.$emit('update:value', 7)
    await until(() => expect(messages()).toContain('保存失败'))
    // The field goes back to the count that is stored, as the program does.
    await until(() => expect((page.find('.count-input input').element as HTMLInputElement).value).toBe('6'))
  })
})

describe('the automation page', () => {
  it('shows stored lists by label, "英雄 {id}" without an option, and a switch flip writes it wrapped', async () => {
    const shell = backend({
      get_config: ({ key }) =>
        (
          {
            'settings.auto.pickChampionSlice': { value: [103, 999] },
            'settings.auto.acceptMatchSwitch': true,
          } as Record<string, unknown>
        )[key] ?? (key.endsWith('Switch') ? false : []),
    })
    const page = await open('/Settings/Automation')
    await until(() => expect(page.findAll('.list-pick .champion-entry')).toHaveLength(2))
    expect(page.findAll('.list-pick .champion-entry').map((t) => t.text())).toEqual(['九尾妖狐', '英雄 999'])
    expect(page.find('.switch-accept .n-switch').classes()).toContain('n-switch--active')
    await page.find('.switch-start .n-switch').trigger('click')
    await until(() => expect(shell.callsOf('put_config')).toEqual([
      { key: 'settings.auto.startMatchSwitch', value: { value: true } },
    ]))
    await page.find('.list-pick .champion-entry .n-tag__close').trigger('click')
    await until(() => expect(shell.callsOf('put_config')[1]).toEqual({
      key: 'settings.auto.pickChampionSlice',
      value: { value: [999] },
    }))
  })
})

describe('a failed automation write', () => {
  it('puts the switch and the list back and says so', async () => {
    const shell = backend({
      get_config: ({ key }) =>
        key === 'settings.auto.pickChampionSlice' ? { value: [103] } : key.endsWith('Switch') ? false : [],
    })
    const page = await open('/Settings/Automation')
    await until(() => expect(page.findAll('.list-pick .champion-entry')).toHaveLength(1))
    shell.handlers.put_config = () => {
      throw '写入失败'
    }
    await page.find('.switch-accept .n-switch').trigger('click')
    await until(() => expect(messages()).toEqual(['保存失败']))
    expect(shell.callsOf('put_config')).toEqual([{ key: 'settings.auto.acceptMatchSwitch', value: { value: true } }])
    await until(() => expect(page.find('.switch-accept .n-switch').classes()).not.toContain('n-switch--active'))

    await page.find('.list-pick .champion-entry .n-tag__close').trigger('click')
    await until(() => expect(messages()).toEqual(['保存失败', '保存失败']))
    await until(() => expect(page.findAll('.list-pick .champion-entry')).toHaveLength(1))
  })
})

describe('the tag rules editor', () => {
  it('lists the rules; default rules have no edit or delete', async () => {
    backend()
    const page = await open('/Settings/Tags')
    await until(() => expect(page.findAll('tbody tr')).toHaveLength(2))
    const rows = page.findAll('tbody tr').map((r) => r.findAll('td').map((c) => c.text()))
    expect(rows[0].slice(1, 4)).toEqual(['{N}连胜', '最近胜率较高的大腿玩家哦', '是'])
    expect(rows[1][3]).toBe('否')
    expect(page.findAll('tbody tr')[0].find('.edit-rule').exists()).toBe(false)
    expect(page.findAll('tbody tr')[1].find('.edit-rule').exists()).toBe(true)
  })

  it('switching a default rule off stores the whole list; a failure flips it back', async () => {
    const shell = backend()
    const page = await open('/Settings/Tags')
    await until(() => expect(page.findAll('tbody tr')).toHaveLength(2))
    await page.findAll('tbody tr')[0].find('.n-switch').trigger('click')
    await until(() => expect(messages()).toContain('已禁用'))
    const [sent] = sentLists(shell)
    expect(sent.configs).toHaveLength(2)
    expect(sent.configs[0]).toMatchObject({ id: 'default_streak_win', enabled: false })
    expect(sent.configs[0].triggers).toEqual([[{ winStreak: { min: 3, mode_filter: [420, 440] } }]])
    expect(sent.configs[1].scope).toEqual({ mode: [450] })
    shell.handlers.save_tag_configs = () => {
      throw '保存出错'
    }
    await page.findAll('tbody tr')[0].find('.n-switch').trigger('click')
    await until(() => expect(messages()).toContain('保存出错'))
    await until(() => expect(page.findAll('tbody tr')[0].find('.n-switch').classes()).not.toContain('n-switch--active'))
  })

  it('a new rule: refused without a name, then appended with one empty group and the global scope', async () => {
    const shell = backend()
    const page = await open('/Settings/Tags')
    await until(() => expect(page.findAll('tbody tr')).toHaveLength(2))
    await page.find('.new-rule').trigger('click')
    await until(() => expect(document.querySelector('.rule-editor')).not.toBeNull())
    const save = document.querySelector('.editor-save') as HTMLButtonElement
    save.click()
    await until(() => expect(messages()).toContain('请输入名称'))
    expect(shell.callsOf('save_tag_configs')).toEqual([])
    const name = document.querySelector('.rule-name input') as HTMLInputElement
    name.value = '新标签'
    name.dispatchEvent(new Event('input'))
    save.click()
    await until(() => expect(shell.callsOf('save_tag_configs')).toHaveLength(1))
    const { configs } = sentLists(shell)[0]
    expect(configs).toHaveLength(3)
    expect(configs[2]).toMatchObject({ name: '新标签', desc: '', good: true, enabled: true, isDefault: false, scope: 'global', triggers: [[]] })
    expect(configs[2].id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
    await until(() => expect(messages()).toContain('保存成功'))
    await until(() => expect(shell.callsOf('get_all_tag_configs')).toHaveLength(2))
  })

  it('editing keeps the id and place and opens a mode-scoped rule on 特定模式', async () => {
    const shell = backend()
    const page = await open('/Settings/Tags')
    await until(() => expect(page.findAll('tbody tr')).toHaveLength(2))
    await page.find('.edit-rule').trigger('click')
    await until(() => expect(document.querySelector('.rule-modes')).not.toBeNull())
    expect(document.querySelectorAll('.condition-row')).toHaveLength(1)
    ;(document.querySelector('.add-group') as HTMLButtonElement).click()
    await until(() => expect(document.querySelectorAll('.condition-group')).toHaveLength(2))
    ;(document.querySelectorAll('.add-condition')[1] as HTMLButtonElement).click()
    await until(() => expect(document.querySelectorAll('.condition-row')).toHaveLength(2))
    ;(document.querySelector('.editor-save') as HTMLButtonElement).click()
    await until(() => expect(shell.callsOf('save_tag_configs')).toHaveLength(1))
    const { configs } = sentLists(shell)[0]
    expect(configs.map((c) => c.id)).toEqual(['default_streak_win', 'mine'])
    expect(configs[1].scope).toEqual({ mode: [450] })
    expect(configs[1].triggers).toEqual([
      [{ winStreak: { min: 3, mode_filter: [420, 440] } }],
      [{ stat: { metric: 'gameCount', operator: '>', value: 10 } }],
    ])
  })

  it('the library\'s own texts are Chinese: an empty mode list and the delete confirmation', async () => {
    backend()
    const page = await open('/Settings/Tags')
    await until(() => expect(page.findAll('tbody tr')).toHaveLength(2))
    await page.find('.delete-rule').trigger('click')
    await until(() => expect(document.querySelector('.n-popconfirm__action')).not.toBeNull())
    const actions = [...document.querySelectorAll('.n-popconfirm__action button')].map((b) => b.textContent?.trim())
    expect(actions).toEqual(['取消', '确认'])
    await page.find('.new-rule').trigger('click')
    await until(() => expect(document.querySelector('.rule-editor')).not.toBeNull())
    ;(document.querySelectorAll('.rule-editor .n-radio input')[1] as HTMLInputElement).click()
    await until(() => expect(document.querySelector('.rule-modes')).not.toBeNull())
    expect(document.querySelector('.rule-modes .n-base-selection-placeholder')?.textContent?.trim()).toBe('请选择')
  })

  it('a failed load says so', async () => {
    backend({
      get_all_tag_configs: () => {
        throw '坏了'
      },
      get_game_modes: () => {
        throw 'x'
      },
    })
    await open('/Settings/Tags')
    await until(() => expect(messages()).toEqual(expect.arrayContaining(['加载标签失败: 坏了', '加载游戏模式失败'])))
  })
})
