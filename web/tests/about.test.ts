// The about page in the real frame against a faked shell: version, check, offer, install.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia } from 'pinia'
import App from '@/App.vue'
import { router } from '@/router'
import { renderReleaseNotes } from '@/views/Settings/About/releaseNotes'
import { installFakeShell, removeFakeShell, type Handler } from './support/fakeShell'

let wrapper: VueWrapper | undefined

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  removeFakeShell()
  document.body.innerHTML = ''
})

const OFFER = { rid: 7, currentVersion: '1.6.6', version: '1.7.0', date: null, body: '* [说明](https://example.org/n)', rawJson: {} }

function backend(overrides: Record<string, Handler> = {}) {
  return installFakeShell({
    get_config: ({ key }) => (key === 'theme' ? 'dark' : ''),
    'plugin:app|version': () => '1.6.6',
    'plugin:updater|check': () => OFFER,
    'plugin:updater|download_and_install': () => null,
    'plugin:process|restart': () => null,
    'plugin:opener|open_url': () => null,
    ...overrides,
  })
}

async function open() {
  await router.push('/Settings/About')
  wrapper = mount(App, { global: { plugins: [createPinia(), router] }, attachTo: document.body })
  return wrapper
}

const until = (check: () => void) => vi.waitFor(check, { timeout: 20000, interval: 10 })
const text = (selector: string) => [...document.querySelectorAll(selector)].map((e) => e.textContent ?? '')
// A closed dialog stays in the document, hidden.
const leaving = (e: HTMLElement | null): boolean => e !== null && (e.style.display === 'none' || leaving(e.parentElement))
const dialogTitles = () =>
  [...document.querySelectorAll<HTMLElement>('.n-dialog')].filter((d) => !leaving(d)).map((d) => d.querySelector('.n-dialog__title')?.textContent ?? '')
const button = (label: string) =>
  [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label) as HTMLButtonElement

describe('release notes', () => {
  it.each([
    ['raw HTML as text', '<b>x</b><script>1</script>', '<p>&lt;b&gt;x&lt;/b&gt;&lt;script&gt;1&lt;/script&gt;</p>\n'],
    ['no bare links and no replacements', 'see https://example.org (c) -- "q"', '<p>see https://example.org (c) -- &quot;q&quot;</p>\n'],
    ['a Markdown link', '[a](https://example.org)', '<p><a href="https://example.org">a</a></p>\n'],
    ['a script link refused', '[a](javascript:alert(1))', '<p>[a](javascript:alert(1))</p>\n'],
    ['no notes', null, '<p>暂无更新日志</p>\n'],
    ['empty notes', '', '<p>暂无更新日志</p>\n'],
  ])('%s', (_what, notes, html) => {
    expect(renderReleaseNotes(notes)).toBe(html)
  })
})

describe('the about page', () => {
  it('shows the version, or "未知版本" when the shell cannot tell', async () => {
    backend()
    const page = await open()
    await until(() => expect(page.find('.version-tag').text()).toBe('1.6.6'))
    expect(page.text()).toContain('一款为英雄联盟玩家而生的分析工具')
    expect(page.findAll('.link-row').map((r) => r.text())).toEqual([
      '更新日志查看', '官方网站查看', '意见反馈反馈', '许可证查看', '邮件联系邮件',
    ])
    wrapper!.unmount()
    wrapper = undefined
    backend({ 'plugin:app|version': () => { throw 'no' } })
    const again = await open()
    await until(() => expect(again.find('.version-tag').text()).toBe('未知版本'))
  })

  it('a failed check and "no update" notify with their texts; the check asks with 10 s', async () => {
    const shell = backend({ 'plugin:updater|check': () => { throw '超时了' } })
    await open()
    await until(() => expect(button('检查更新')).toBeTruthy())
    button('检查更新').click()
    await until(() => expect(text('.n-notification')).toEqual([expect.stringContaining('检查更新时出错: 超时了')]))
    expect(text('.n-notification-main__header')).toEqual(['更新检查失败'])
    expect(shell.callsOf('plugin:updater|check')).toEqual([{ timeout: 10000 }])
    shell.handlers['plugin:updater|check'] = () => null
    button('检查更新').click()
    await until(() => expect(text('.n-notification-main__header')).toContain('没有更新'))
    expect(text('.n-notification')).toContainEqual(expect.stringContaining('您使用的是最新版本。'))
  })

  it('the offer shows the notes; a link opens outside; "稍后" closes and a later check offers again', async () => {
    const shell = backend()
    await open()
    await until(() => expect(button('检查更新')).toBeTruthy())
    button('检查更新').click()
    await until(() => expect(dialogTitles()).toEqual(['发现新版本']))
    expect(text('.n-dialog__content')[0]).toContain('检测到新版本 1.7.0，是否立即更新？')
    expect(text('.n-dialog__content')[0]).toContain('更新内容：')
    const link = document.querySelector('.update-log-content a') as HTMLAnchorElement
    const click = new MouseEvent('click', { bubbles: true, cancelable: true })
    link.dispatchEvent(click)
    expect(click.defaultPrevented).toBe(true)
    await until(() => expect(shell.callsOf('plugin:opener|open_url')).toEqual([{ url: 'https://example.org/n' }]))
    button('稍后').click()
    await until(() => expect(dialogTitles()).toEqual([]))
    expect(shell.callsOf('plugin:updater|download_and_install')).toEqual([])
    button('检查更新').click()
    await until(() => expect(dialogTitles()).toEqual(['发现新版本']))
    expect(shell.callsOf('plugin:updater|check')).toHaveLength(2)
  })

  it('a running check shows it is busy and takes no second press; one offer at a time', async () => {
    let answer!: (offer: typeof OFFER) => void
    const shell = backend({ 'plugin:updater|check': () => new Promise((resolve) => (answer = resolve)) })
    await open()
    await until(() => expect(button('检查更新')).toBeTruthy())
    for (let i = 0; i < 3; i++) button('检查更新').click()
    await until(() => expect(button('检查更新').disabled).toBe(true))
    expect(button('检查更新').classList).toContain('n-button--loading')
    expect(shell.callsOf('plugin:updater|check')).toHaveLength(1)
    answer(OFFER)
    await until(() => expect(dialogTitles()).toEqual(['发现新版本']))
    expect(button('检查更新').disabled).toBe(false)
    // The offer covers the page; a press that reaches the button all the same opens nothing.
    button('检查更新').click()
    await new Promise((r) => setTimeout(r, 50))
    expect(dialogTitles()).toEqual(['发现新版本'])
    expect(shell.callsOf('plugin:updater|check')).toHaveLength(1)
    button('稍后').click()
    await until(() => expect(dialogTitles()).toEqual([]))
    shell.handlers['plugin:updater|check'] = () => { throw '超时了' }
    button('检查更新').click()
    await until(() => expect(text('.n-notification-main__header')).toEqual(['更新检查失败']))
    expect(shell.callsOf('plugin:updater|check')).toHaveLength(2)
    expect(button('检查更新').disabled).toBe(false)
  })

  it('"立即更新" installs with the handle and a channel, then restarts', async () => {
    let finish!: () => void
    const shell = backend({
      'plugin:updater|download_and_install': () => new Promise<null>((resolve) => (finish = () => resolve(null))),
    })
    await open()
    await until(() => expect(button('检查更新')).toBeTruthy())
    button('检查更新').click()
    await until(() => expect(button('立即更新')).toBeTruthy())
    button('立即更新').click()
    await until(() => expect(dialogTitles()).toEqual(['发现新版本', '正在更新']))
    expect(text('.n-dialog__content')[1]).toBe('正在下载并安装更新，请稍候...')
    // The progress dialog has no close button and ignores Escape.
    expect(document.querySelectorAll('.n-dialog')[1].querySelector('.n-dialog__close')).toBeNull()
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    const [args] = shell.callsOf('plugin:updater|download_and_install')
    expect(args).toEqual({ rid: 7, onEvent: expect.any(Number) })
    finish()
    await until(() => expect(shell.callsOf('plugin:process|restart')).toHaveLength(1))
    expect(text('.n-dialog__content')).toContain('更新完成，正在重启...')
  })

  it('a failed installation removes the progress dialog and says "更新失败" with the error', async () => {
    backend({ 'plugin:updater|download_and_install': () => { throw 'the update signature does not match the downloaded file' } })
    await open()
    await until(() => expect(button('检查更新')).toBeTruthy())
    button('检查更新').click()
    await until(() => expect(button('立即更新')).toBeTruthy())
    button('立即更新').click()
    await until(() => expect(text('.n-notification-main__header')).toEqual(['更新失败']))
    expect(text('.n-notification')[0]).toContain('the update signature does not match the downloaded file')
    await until(() => expect(dialogTitles()).toEqual([]))
  })
})
