// The tag editor's form and the stored form the backend reads, both ways.
import { describe, expect, it } from 'vitest'
import type { TagConfig } from '@/api/types'
import {
  conditionToForm,
  conditionToStored,
  editedRuleToStored,
  listWithRule,
  newCondition,
  newRule,
  ruleToForm,
  ruleToStored,
  scopeChoiceOf,
  withType,
  type TagRuleForm,
} from '@/views/Settings/Tags/tagForm'

// The six built-in rules as "get_all_tag_configs" writes them: every key, absent ones as null.
const streak = (min: number, modes: number[] | null, champion: number | null = null) => ({
  min,
  mode_filter: modes,
  champion_id: champion,
})
const stat = (metric: string, operator: string, value: number, extra: Record<string, unknown> = {}) => ({
  metric,
  operator,
  value,
  championId: null,
  modeFilter: null,
  modeExclude: null,
  ...extra,
})
const builtIn = (id: string, name: string, good: boolean, condition: unknown): TagConfig => ({
  id,
  name,
  desc: '…',
  good,
  enabled: true,
  scope: 'global',
  triggers: [[condition as TagConfig['triggers'][0][0]]],
  isDefault: true,
})
const BUILT_IN: TagConfig[] = [
  builtIn('default_streak_win', '{N}连胜', true, { winStreak: streak(3, [420, 440]) }),
  builtIn('default_streak_loss', '{N}连败', false, { loseStreak: streak(3, [420, 440]) }),
  builtIn('default_casual', '娱乐', false, { stat: stat('gameCount', '>', 10, { modeExclude: [420, 440] }) }),
  builtIn('default_special_smolder', '小火龙', false, {
    stat: stat('championGames', '>=', 5, { championId: 901, modeFilter: [420, 440] }),
  }),
  builtIn('default_special_kayn', '凯隐', false, {
    stat: stat('championGames', '>=', 5, { championId: 141, modeFilter: [420, 440] }),
  }),
  builtIn('default_special_kayle', '天使', false, {
    stat: stat('championGames', '>=', 5, { championId: 10, modeFilter: [420, 440] }),
  }),
]

describe('a condition between the stored and the flat form', () => {
  it.each([
    ['a win streak with its mode filter', { winStreak: streak(3, [420, 440]) },
      { type: 'winStreak', min: 3, modeFilter: [420, 440] }, { winStreak: { min: 3, mode_filter: [420, 440] } }],
    ['a lose streak on one champion', { loseStreak: streak(5, null, 64) },
      { type: 'loseStreak', min: 5, championId: 64 }, { loseStreak: { min: 5, champion_id: 64 } }],
    ['a streak without filters, written without the keys', { winStreak: { min: 4 } },
      { type: 'winStreak', min: 4 }, { winStreak: { min: 4 } }],
    ['a statistic with both mode lists', { stat: stat('kda', '>=', 3.5, { modeFilter: [450], modeExclude: [] }) },
      { type: 'stat', metric: 'kda', operator: '>=', value: 3.5, modeFilter: [450], modeExclude: [] },
      { stat: { metric: 'kda', operator: '>=', value: 3.5, modeFilter: [450], modeExclude: [] } }],
    ['a statistic on a champion', { stat: stat('championGames', '==', 5, { championId: 901 }) },
      { type: 'stat', metric: 'championGames', operator: '==', value: 5, championId: 901 },
      { stat: { metric: 'championGames', operator: '==', value: 5, championId: 901 } }],
    ['a shape the editor does not know', { other: { x: 1 } }, { other: { x: 1 } }, { other: { x: 1 } }],
  ])('%s', (_what, stored, flat, back) => {
    expect(conditionToForm(stored)).toEqual(flat)
    expect(conditionToStored(conditionToForm(stored))).toEqual(back)
  })

  it('a champion cleared in the editor is sent as null', () => {
    const form = { ...conditionToForm({ winStreak: streak(3, null, 64) }), championId: null }
    expect(conditionToStored(form)).toEqual({ winStreak: { min: 3, champion_id: null } })
    const statForm = { ...conditionToForm({ stat: stat('kda', '>', 1, { championId: 7 }) }), championId: null }
    expect(conditionToStored(statForm)).toEqual({ stat: { metric: 'kda', operator: '>', value: 1, championId: null } })
  })

  it('a streak turned into a statistic carries only the statistic fields, and back', () => {
    const streakForm = conditionToForm({ winStreak: streak(3, [420], 64) }) as ReturnType<typeof newCondition>
    const asStat = withType(streakForm, 'stat')
    expect(asStat.min).toBe(3)
    expect(conditionToStored(asStat)).toEqual({ stat: { championId: 64, modeFilter: [420] } })
    const asStreak = withType(newCondition(), 'loseStreak')
    expect(conditionToStored(asStreak)).toEqual({ loseStreak: { min: 3 } })
  })

  it('choosing a streak type sets its length to 3 whatever it held', () => {
    expect(withType({ type: 'winStreak', min: 7 }, 'loseStreak')).toEqual({ type: 'loseStreak', min: 3 })
    expect(withType({ type: 'stat', metric: 'kda', min: 9 }, 'stat')).toEqual({ type: 'stat', metric: 'kda', min: 9 })
  })
})

describe('a rule between the stored and the editor form', () => {
  it.each(BUILT_IN.map((rule) => [rule.id, rule] as const))('the built-in rule %s keeps everything', (_id, rule) => {
    const form = ruleToForm(rule)
    expect(form.scopeModeList).toBeUndefined()
    const back = ruleToStored(form)
    // Absent filters are left out rather than sent as null; the backend reads both as absent.
    const withoutNulls = JSON.parse(JSON.stringify(rule, (_k, v) => (v === null ? undefined : v)))
    expect(back).toEqual(withoutNulls)
    expect(Object.keys(back)).toEqual(['id', 'name', 'desc', 'good', 'enabled', 'scope', 'triggers', 'isDefault'])
  })

  it('a mode scope becomes the mode list of the form and is dropped again', () => {
    const rule: TagConfig = { ...BUILT_IN[0], scope: { mode: [450, 2400] }, isDefault: false }
    const form = ruleToForm(rule)
    expect(form.scopeModeList).toEqual([450, 2400])
    expect(scopeChoiceOf(form)).toBe('mode')
    expect(ruleToStored(form)).not.toHaveProperty('scopeModeList')
    expect(ruleToStored(form).scope).toEqual({ mode: [450, 2400] })
  })

  it.each([
    ['全局', 'global', [450], 'global'],
    ['特定模式 with modes', 'mode', [420, 440], { mode: [420, 440] }],
    ['特定模式 without a mode', 'mode', undefined, { mode: [] }],
  ] as const)('saving from the editor with %s', (_what, choice, modes, scope) => {
    const form: TagRuleForm = { ...newRule(), name: 'x', scopeModeList: modes ? [...modes] : undefined }
    expect(editedRuleToStored(form, choice).scope).toEqual(scope)
  })

  it('an edited rule whose mode list is empty opens with 全局', () => {
    expect(scopeChoiceOf(ruleToForm({ ...BUILT_IN[0], scope: { mode: [] } }))).toBe('global')
  })

  it('saving from the editor fills in the flags when they are absent', () => {
    const { enabled: _e, isDefault: _d, ...bare } = newRule()
    const stored = editedRuleToStored({ ...bare, name: 'n' }, 'global')
    expect(stored.enabled).toBe(true)
    expect(stored.isDefault).toBe(false)
    expect(editedRuleToStored({ ...bare, name: 'n', enabled: false }, 'global').enabled).toBe(false)
  })

  it('a new rule: a v4 id, good and enabled, one empty group', () => {
    const rule = newRule()
    expect(rule.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
    expect(newRule().id).not.toBe(rule.id)
    expect(rule).toMatchObject({ name: '', desc: '', good: true, enabled: true, isDefault: false, scopeModeList: [] })
    expect(rule.triggers).toEqual([[]])
    expect(newCondition()).toEqual({ type: 'stat', metric: 'gameCount', operator: '>', value: 10 })
    expect(editedRuleToStored({ ...rule, name: 'n' }, 'global').triggers).toEqual([[]])
  })
})

describe('the list that a save sends', () => {
  const forms = BUILT_IN.slice(0, 3).map(ruleToForm)

  it('an edited rule keeps its id and its place', () => {
    const edited = { ...ruleToStored(forms[1]), name: '改名' }
    const list = listWithRule(forms, edited)
    expect(list.map((r) => r.id)).toEqual(BUILT_IN.slice(0, 3).map((r) => r.id))
    expect(list[1].name).toBe('改名')
  })

  it('a new rule is appended at the end', () => {
    const fresh = editedRuleToStored({ ...newRule(), name: '新' }, 'global')
    const list = listWithRule(forms, fresh)
    expect(list).toHaveLength(4)
    expect(list[3]).toEqual(fresh)
  })
})
