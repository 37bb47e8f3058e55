import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, type Component } from 'vue'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { darkTheme, lightTheme, NConfigProvider } from 'naive-ui'
import MettingPlayersCard from '@/components/MettingPlayersCard.vue'
import RecordButton from '@/views/Record/components/RecordButton.vue'
import RecordCard from '@/views/Record/components/RecordCard.vue'
import UserRecordRankCard from '@/views/Record/components/UserRecordRankCard.vue'
import { emptyQueueInfo, type Game, type OneGamePlayer } from '@/api/types'
import { useSettingsStore } from '@/stores/settings'
import { emblems, placeholderImage } from '@/utils/display'
import { router } from '@/router'
import { game } from './support/fakeBackend'
import { removeFakeShell } from './support/fakeShell'

afterEach(removeFakeShell)

// The DOM may keep a colour as written or turn it into rgb().
function hasColour(style: string | undefined, hex: string): boolean {
  const text = (style ?? '').toLowerCase().replace(/\s+/g, '')
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16))
  return text.includes(hex.toLowerCase()) || text.includes(`rgb(${r},${g},${b})`)
}

function mountIn(component: Component, props: Record<string, unknown>, theme = darkTheme) {
  const pinia = createPinia()
  setActivePinia(pinia)
  const settings = useSettingsStore()
  settings.theme = theme
  return mount(
    defineComponent({ render: () => h(NConfigProvider, { theme }, { default: () => h(component, props) }) }),
    { global: { plugins: [pinia, router] } },
  )
}

describe('MettingPlayersCard', () => {
  const meet = (over: Partial<OneGamePlayer>): OneGamePlayer => ({
    index: 0,
    gameId: 1,
    puuid: 'x',
    gameCreatedAt: '2026-12-01T10:00:00',
    isMyTeam: true,
    gameName: 'a',
    tagLine: 'b',
    championId: 103,
    championKey: 'champion_103',
    kills: 7,
    deaths: 2,
    assists: 11,
    win: true,
    queueIdCn: '单双排',
    ...over,
  })

  it('an empty list shows an empty container', () => {
    const wrapper = mount(MettingPlayersCard, { props: { meetGames: [] } })
    expect(wrapper.find('.meet-container').exists()).toBe(true)
    expect(wrapper.findAll('.meet-cell')).toHaveLength(0)
  })

  it('shows score, mode, month-day, result and side per game', () => {
    const wrapper = mount(MettingPlayersCard, {
      props: {
        meetGames: [
          meet({}),
          meet({ gameId: 2, win: false, isMyTeam: false, queueIdCn: '', gameCreatedAt: '2026-03-07T10:00:00' }),
        ],
      },
    })
    const [won, lost] = wrapper.findAll('.meet-cell')
    expect(won.classes()).toContain('won')
    expect(won.find('.meet-kda').text()).toBe('7/2/11')
    expect(won.find('.meet-meta').text()).toBe('单双排12-01')
    expect(won.find('.meet-right').text()).toBe('胜利友方')
    expect(won.find('img').attributes('src')).toBe('asset://localhost/champion/103')
    expect(lost.classes()).toContain('lost')
    expect(lost.find('.meet-meta').text()).toBe('其他03-07')
    expect(lost.find('.meet-right').text()).toBe('失败敌方')
  })

  it.each([
    ['dark', '#8BDFB7', '#BA3F53', '#D38B2A', '#999999'],
    ['light', '#18794E', '#A8324A', '#9A5B00', '#676768'],
  ] as const)('the %s theme draws wins, losses, assists and dates in its shades', (theme, good, bad, assists, meta) => {
    const wrapper = mount(MettingPlayersCard, { props: { meetGames: [meet({})], theme } })
    const style = wrapper.find('.meet-container').attributes('style')
    for (const [name, colour] of [['good', good], ['bad', bad], ['assists', assists], ['meta', meta]]) {
      expect(style?.toLowerCase()).toContain(`--meet-${name}: ${colour.toLowerCase()}`)
    }
  })
})

describe('RecordButton', () => {
  it.each([
    ['good', 'n-button--success-type', true],
    ['bad', 'n-button--error-type', true],
    ['', 'n-button--default-type', false],
    ['other', 'n-button--default-type', false],
  ])('%o is drawn as %s', (recordType, typeClass, arrow) => {
    const wrapper = mount(RecordButton, { props: { recordType }, slots: { default: '胜率：50%' } })
    expect(wrapper.classes()).toContain(typeClass)
    expect(wrapper.text()).toContain('胜率：50%')
    expect(wrapper.find('.record-arrow').exists()).toBe(arrow)
  })
})

describe('UserRecordRankCard', () => {
  it.each([
    [{ tier: 'MASTER', tierCn: '超凡大师', leaguePoints: 123, division: 'I' }, 'master', '超凡大师 123'],
    [{ tier: 'GOLD', tierCn: '荣耀黄金', leaguePoints: 40, division: 'II' }, 'gold', '荣耀黄金 II'],
    [{ tier: 'EMERALD', tierCn: '流光翡翠', leaguePoints: 1, division: 'IV' }, 'emerald', '流光翡翠 IV'],
    [{ tier: '', tierCn: '', leaguePoints: 0, division: '' }, 'unranked', ''],
    [{ tier: 'WOOD', tierCn: '无', leaguePoints: 0, division: '' }, 'unranked', '无'],
  ])('%o shows the %s emblem and "%s"', (queue, emblem, standing) => {
    const wrapper = mountIn(UserRecordRankCard, {
      label: '单双排',
      queue: { ...emptyQueueInfo(), ...queue },
      winRate: { wins: 1, losses: 1, winRate: 50 },
    })
    expect(wrapper.find('.rank-emblem img').attributes('src')).toBe(emblems[emblem])
    expect(wrapper.find('.rank-standing').text()).toBe(standing)
  })

  it.each([
    [58, 'n-button--success-type'],
    [57, 'n-button--default-type'],
    [50, 'n-button--default-type'],
    [49, 'n-button--error-type'],
    [0, 'n-button--error-type'],
  ])('a win rate of %i gives %s', (winRate, typeClass) => {
    const wrapper = mountIn(UserRecordRankCard, {
      label: '单双排',
      queue: emptyQueueInfo(),
      winRate: { wins: 3, losses: 4, winRate },
    })
    const buttons = wrapper.findAll('button')
    expect(buttons[0].classes()).toContain(typeClass)
    expect(buttons.map((b) => b.text())).toEqual([`胜率：${winRate}%`, '胜场：3', '负场：4'])
  })
})

describe('RecordCard', () => {
  function withDetail(over: Partial<Game> = {}): Game {
    const g = game(0, 420, 103)
    g.queueName = '单双排'
    g.gameDuration = 61
    g.participants[0].stats = {
      ...g.participants[0].stats,
      win: true,
      kills: 9,
      deaths: 1,
      assists: 12,
      item0: 3031,
      item1: 0,
      item2: 0,
      item3: 0,
      item4: 0,
      item5: 0,
      item6: 3340,
      totalDamageDealtToChampions: 12500,
      totalDamageTaken: 12499,
      totalHeal: 0,
      damageDealtToChampionsRate: 31,
      damageTakenRate: 10,
      healRate: 25,
    }
    g.participants[0].spell2Id = 0
    const me = { accountId: 0, platformId: 'HN1', summonerName: '', gameName: 'Me', tagLine: 'T', summonerId: 0, puuid: 'me' }
    g.participantIdentities = [{ player: me }]
    g.gameDetail.participants = Array.from({ length: 10 }, (_, i) => ({ ...g.participants[0], championId: 200 + i }))
    g.gameDetail.participantIdentities = Array.from({ length: 10 }, (_, i) => ({
      player: i === 3 ? me : { ...me, gameName: `P${i}`, puuid: `p${i}` },
    }))
    return { ...g, ...over }
  }

  it('shows result, minutes rounded up, mode, score, spells, items and shares', () => {
    const wrapper = mountIn(RecordCard, { games: withDetail() })
    expect(wrapper.find('.result-text').text()).toBe('胜利')
    expect(hasColour(wrapper.find('.result-text').attributes('style'), '#50e3c2')).toBe(true)
    expect(wrapper.find('.result .grey').text()).toBe('2分')
    expect(wrapper.find('.mode-text').text()).toBe('单双排')
    expect(wrapper.find('.kda').text().replace(/\s+/g, '')).toBe('9/1/12')
    const spells = wrapper.findAll('.spell')
    expect(spells.map((s) => s.attributes('src'))).toEqual(['asset://localhost/spell/4', placeholderImage])
    expect(spells[0].attributes('alt')).toBe('item image')
    expect(wrapper.findAll('.items img').map((i) => i.attributes('src'))).toEqual([
      'asset://localhost/item/3031',
      ...Array(5).fill('asset://localhost/item/0'),
      'asset://localhost/item/3340',
    ])
    const rows = wrapper.findAll('.share-row')
    expect(rows.map((r) => r.findAll('.slot').map((s) => s.text()))).toEqual([
      ['13k', '31%'],
      ['12k', '10%'],
      ['0k', '25%'],
    ])
    // shareColor(31) is good; takenShareColor(10) gives none; takenShareColor(25) is good.
    expect(hasColour(rows[0].attributes('style'), '#8bdfb7')).toBe(true)
    expect(rows[1].attributes('style') ?? '').not.toContain('color')
    expect(hasColour(rows[2].attributes('style'), '#8bdfb7')).toBe(true)
  })

  it('uses the light palette in the light theme', () => {
    const lost = withDetail()
    lost.participants[0].stats.win = false
    const wrapper = mountIn(RecordCard, { games: lost }, lightTheme)
    expect(wrapper.find('.record-card').classes()).toEqual(expect.arrayContaining(['light', 'lost']))
    expect(wrapper.find('.result-text').text()).toBe('失败')
    expect(hasColour(wrapper.find('.result-text').attributes('style'), '#A8324A')).toBe(true)
  })

  it.each([
    ['', null],
    ['MVP', 'MVP'],
    ['ACE', 'SVP'],
  ])('mvp %o shows badge %o', (mvp, badge) => {
    const wrapper = mountIn(RecordCard, { games: withDetail({ mvp }) })
    const found = wrapper.find('.mvp-badge')
    expect(found.exists()).toBe(badge !== null)
    if (badge) {
      expect(found.text()).toBe(badge)
      expect(found.classes()).toContain(badge === 'MVP' ? 'mvp' : 'svp')
    }
  })

  it('draws two rows of five players, the recorded one bordered in green', () => {
    const wrapper = mountIn(RecordCard, { games: withDetail() })
    const rows = wrapper.findAll('.player-row')
    expect(rows.map((r) => r.findAll('.player-avatar').length)).toEqual([5, 5])
    const borders = wrapper.findAll('.player-avatar').map((a) => a.attributes('style'))
    expect(borders.filter((b) => hasColour(b, '#63e2b7'))).toHaveLength(1)
    expect(hasColour(borders[3], '#63e2b7')).toBe(true)
    expect(hasColour(borders[0], '#000000')).toBe(true)
  })

  it('a detail with fewer players or none still draws', () => {
    const short = withDetail()
    short.gameDetail.participants = short.gameDetail.participants.slice(0, 3)
    expect(mountIn(RecordCard, { games: short }).findAll('.player-avatar')).toHaveLength(3)
    const empty = withDetail()
    empty.gameDetail = { endOfGameResult: '', participants: [], participantIdentities: [] }
    expect(mountIn(RecordCard, { games: empty }).findAll('.player-avatar')).toHaveLength(0)
  })

  it('a picture that fails to load shows the placeholder', async () => {
    const wrapper = mountIn(RecordCard, { games: withDetail() })
    const pictures = [wrapper.findAll('.items img')[1], wrapper.findAll('.player-avatar img')[0]]
    for (const img of pictures) {
      await img.trigger('error')
      expect(img.attributes('src')).toBe(placeholderImage)
    }
  })

  it("hovering a player shows that player's name until the pointer leaves", async () => {
    const wrapper = mountIn(RecordCard, { games: withDetail() }, darkTheme)
    const popoverText = () => document.body.querySelector('.n-popover')?.textContent?.trim() ?? null
    expect(popoverText()).toBeNull()
    const button = wrapper.findAll('.players button')[3]
    await button.trigger('mouseenter')
    await vi.waitFor(() => expect(popoverText()).toBe('Me#T'))
    await button.trigger('mouseleave')
    await vi.waitFor(() => expect(popoverText()).toBeNull())
    wrapper.unmount()
  })

  it('clicking a player opens their record with a new time', async () => {
    const wrapper = mountIn(RecordCard, { games: withDetail() })
    await wrapper.findAll('.players button')[3].trigger('click')
    await vi.waitFor(() => expect(router.currentRoute.value.query.name).toBe('Me#T'), { timeout: 20000 })
    expect(router.currentRoute.value.query.t).toMatch(/^\d+$/)
  })
})
