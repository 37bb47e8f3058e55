// The editor's form of a tag rule and the conversion to and from the stored form.
// In the editor every condition is one flat record with its kind in `type`; the
// streak's snake-case keys become the camel-case ones of the statistic.
import type { StreakCondition, TagConfig, TagScope, TagStatCondition } from '@/api/types'
import { uuidV4 } from '@/utils/uuid'

export type ConditionType = 'winStreak' | 'loseStreak' | 'stat'

export type FlatCondition = {
  type: ConditionType
  min?: number | null
  metric?: string | null
  operator?: string | null
  value?: number | null
  championId?: number | null
  modeFilter?: number[] | null
  modeExclude?: number[] | null
}

// A stored condition of a shape the editor does not know stays as it came.
export type FormCondition = FlatCondition | Record<string, unknown>

export type TagRuleForm = Omit<TagConfig, 'triggers' | 'scope' | 'isDefault' | 'enabled'> & {
  scope?: TagScope
  enabled?: boolean
  isDefault?: boolean
  scopeModeList?: number[]
  triggers: FormCondition[][]
}

export type ScopeChoice = 'global' | 'mode'

const STREAK_TYPES = new Set(['winStreak', 'loseStreak'])
const STAT_FIELDS = ['metric', 'operator', 'value', 'championId', 'modeFilter', 'modeExclude'] as const

export const CONDITION_TYPES = [
  { label: '连胜', value: 'winStreak' },
  { label: '连败', value: 'loseStreak' },
  { label: '数据统计', value: 'stat' },
]
export const METRICS = [
  { label: 'KDA', value: 'kda' },
  { label: '胜率', value: 'winRate' },
  { label: '总场次', value: 'gameCount' },
  { label: '英雄场次', value: 'championGames' },
]
export const OPERATORS = [
  { label: '>', value: '>' },
  { label: '<', value: '<' },
  { label: '>=', value: '>=' },
  { label: '<=', value: '<=' },
  { label: '=', value: '==' },
]

const isObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value)

// Copies the members that hold a value; null and absent ones are left out.
function present<T extends Record<string, unknown>>(pairs: [string, unknown][]): T {
  return Object.fromEntries(pairs.filter(([, value]) => value !== null && value !== undefined)) as T
}

// Copies the members that the editor set; a null (a cleared choice) is kept.
function defined<T>(pairs: [string, unknown][]): T {
  return Object.fromEntries(pairs.filter(([, value]) => value !== undefined)) as T
}

export function isFlatCondition(condition: unknown): condition is FlatCondition {
  return isObject(condition) && typeof condition.type === 'string' &&
    (STREAK_TYPES.has(condition.type) || condition.type === 'stat')
}

export function conditionToForm(condition: unknown): FormCondition {
  if (!isObject(condition) || Object.keys(condition).length !== 1) return condition as FormCondition
  const [type, content] = Object.entries(condition)[0]
  if (!isObject(content)) return condition
  if (STREAK_TYPES.has(type)) {
    const streak = content as StreakCondition
    return present<FlatCondition>([
      ['type', type],
      ['min', streak.min],
      ['modeFilter', streak.mode_filter],
      ['championId', streak.champion_id],
    ])
  }
  if (type === 'stat') {
    const stat = content as TagStatCondition
    return present<FlatCondition>([['type', 'stat'], ...STAT_FIELDS.map((f): [string, unknown] => [f, stat[f]])])
  }
  return condition
}

export function conditionToStored(condition: FormCondition): unknown {
  if (!isFlatCondition(condition)) return condition
  if (condition.type === 'stat') {
    return { stat: defined(STAT_FIELDS.map((f): [string, unknown] => [f, condition[f]])) }
  }
  return {
    [condition.type]: defined([
      ['min', condition.min],
      ['mode_filter', condition.modeFilter],
      ['champion_id', condition.championId],
    ]),
  }
}

// Members keep their order, so that the stored rule reads as the backend wrote it.
function withTriggers<T>(rule: object, convert: (condition: any) => unknown, drop?: string): T {
  return Object.fromEntries(
    Object.entries(rule)
      .filter(([key]) => key !== drop)
      .map(([key, value]) => [key, key === 'triggers' ? (value ?? []).map((group: unknown[]) => group.map(convert)) : value]),
  ) as T
}

export function ruleToForm(rule: TagConfig): TagRuleForm {
  const form = withTriggers<TagRuleForm>(rule, conditionToForm)
  if (isObject(rule.scope) && Array.isArray(rule.scope.mode)) form.scopeModeList = [...rule.scope.mode]
  return form
}

export function ruleToStored(form: TagRuleForm): TagConfig {
  return withTriggers<TagConfig>(form, conditionToStored, 'scopeModeList')
}

/** The rule as the editor saves it: defaults for the flags, the scope from the choice. */
export function editedRuleToStored(form: TagRuleForm, scope: ScopeChoice): TagConfig {
  const stored = ruleToStored(form)
  stored.isDefault = form.isDefault ?? false
  stored.enabled = form.enabled ?? true
  stored.scope = scope === 'global' ? 'global' : { mode: [...(form.scopeModeList ?? [])] }
  return stored
}

export function scopeChoiceOf(form: TagRuleForm): ScopeChoice {
  return (form.scopeModeList?.length ?? 0) > 0 ? 'mode' : 'global'
}

export function newRule(): TagRuleForm {
  return {
    id: uuidV4(),
    name: '',
    desc: '',
    good: true,
    enabled: true,
    isDefault: false,
    scopeModeList: [],
    triggers: [[]],
  }
}

export function newCondition(): FlatCondition {
  return { type: 'stat', metric: 'gameCount', operator: '>', value: 10 }
}

/** A streak type always starts at three games; the statistic keeps what it had. */
export function withType(condition: FlatCondition, type: ConditionType): FlatCondition {
  return STREAK_TYPES.has(type) ? { ...condition, type, min: 3 } : { ...condition, type }
}

/** The whole list to store after the editor saved `edited`: in place by id, else appended. */
export function listWithRule(rules: TagRuleForm[], edited: TagConfig): TagConfig[] {
  const stored = rules.map(ruleToStored)
  const at = stored.findIndex((rule) => rule.id === edited.id)
  if (at < 0) return [...stored, edited]
  stored[at] = edited
  return stored
}
