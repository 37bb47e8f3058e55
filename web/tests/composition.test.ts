import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import { mount } from '@vue/test-utils'
import { NMessageProvider } from 'naive-ui'
import { championChooserOptions, filterChampionOption, renderChampionLabel, renderChampionTag } from '@/utils/championChooser'
import { divisionOrPoints } from '@/utils/rank'
import { useCopy } from '@/utils/clipboard'
import { settle } from './support/fakeShell'

const ahri = { label: '九尾妖狐', value: 103, realName: '阿狸', nickname: '狐狸 (Ahri)' }

describe('filterChampionOption', () => {
  it.each([
    ['', ahri, true],
    ['', {}, true],
    ['九尾', ahri, true],
    ['阿狸', ahri, true],
    ['ahri', ahri, true],
    ['AHRI', ahri, true],
    ['hr', ahri, true],
    ['zed', ahri, false],
    ['ahri', { label: 'Ahri' }, true],
    ['ahri', {}, false],
    ['ahri', { label: '', realName: '', nickname: '' }, false],
  ])('pattern %o on %o keeps it: %o', (pattern, option, kept) => {
    expect(filterChampionOption(pattern, option)).toBe(kept)
  })
})

describe('divisionOrPoints', () => {
  it.each([
    [{ tier: 'MASTER', division: 'I', leaguePoints: 120 }, 120],
    [{ tier: 'GRANDMASTER', division: 'I', leaguePoints: 0 }, 0],
    [{ tier: 'CHALLENGER', division: 'I', leaguePoints: 999 }, 999],
    [{ tier: 'DIAMOND', division: 'I', leaguePoints: 50 }, 'I'],
    [{ tier: 'GOLD', division: 'II', leaguePoints: 50 }, 'II'],
    [{ tier: '', division: '', leaguePoints: 0 }, ''],
    [{ tier: 'master', division: 'IV', leaguePoints: 7 }, 'IV'],
  ])('%o gives %o', (standing, expected) => {
    expect(divisionOrPoints(standing)).toBe(expected)
  })
})

describe('champion renderers', () => {
  const render = (node: () => unknown) => mount(defineComponent({ render: node as () => never }))

  it.each([
    [0, 'asset://localhost/champion/-1'],
    [103, 'asset://localhost/champion/103'],
  ])('the list row of value %i shows %s', async (value, src) => {
    const wrapper = render(() => renderChampionLabel({ ...ahri, value }))
    await nextTick()
    expect(wrapper.find('img').attributes('src')).toBe(src)
    expect(wrapper.text()).toContain('九尾妖狐')
  })

  it('the chosen tag shows the champion and its label', async () => {
    const wrapper = render(() => renderChampionTag({ option: ahri }))
    await nextTick()
    expect(wrapper.find('img').attributes('src')).toBe('asset://localhost/champion/103')
    expect(wrapper.text()).toBe('九尾妖狐')
  })
})

describe('useCopy', () => {
  afterEach(() => {
    document.body.innerHTML = ''
  })

  function mountCopier() {
    let copy!: (text: string) => void
    const Child = defineComponent({
      setup() {
        copy = useCopy().copy
        return () => null
      },
    })
    mount(defineComponent({ render: () => h(NMessageProvider, null, { default: () => h(Child) }) }), {
      attachTo: document.body,
    })
    return (text: string) => copy(text)
  }

  it.each([
    ['a granted write', () => Promise.resolve(), '复制成功'],
    ['a refused write', () => Promise.reject(new Error('denied')), '复制失败'],
    ['a write that throws', () => {
      throw new Error('no clipboard')
    }, '复制失败'],
  ])('reports %s', async (_what, writeText, text) => {
    const spy = vi.fn(writeText)
    vi.stubGlobal('navigator', { clipboard: { writeText: spy } })
    const copy = mountCopier()
    copy('Some One#TAG')
    await settle()
    expect(spy).toHaveBeenCalledWith('Some One#TAG')
    expect(document.body.textContent).toContain(text)
    vi.unstubAllGlobals()
  })
})

describe('championChooserOptions', () => {
  it('leaves out ids 0 and below and sorts by name', () => {
    const option = (value: number, label: string) => ({ value, label, realName: '', nickname: '' })
    const listed = championChooserOptions([
      option(-1, 'None'),
      option(103, '九尾妖狐'),
      option(0, '无'),
      option(1, '黑暗之女'),
      option(22, '寒冰射手'),
    ])
    expect(listed.map((o) => o.value)).toEqual([22, 1, 103])
    expect(championChooserOptions([])).toEqual([])
  })
})
