// The tag rules page's state: the rule list in editor form, the option lists of
// the editor, and every store, which sends the whole list.
import { computed, ref } from 'vue'
import { useMessage } from 'naive-ui'
import { getAllTagConfigs, saveTagConfigs } from '@/api/commandCalls'
import { useGameDataStore } from '@/stores/gameData'
import { editedRuleToStored, listWithRule, ruleToForm, ruleToStored, type ScopeChoice, type TagRuleForm } from './tagForm'

export function useTagRules() {
  const message = useMessage()
  const gameData = useGameDataStore()
  const rules = ref<TagRuleForm[]>([])
  const loading = ref(false)
  let latestLoad = 0

  const championOptions = computed(() => gameData.championOptions)
  const modeOptions = computed(() => gameData.modes.filter((mode) => mode.value !== 0))

  async function loadRules(): Promise<void> {
    const load = ++latestLoad
    loading.value = true
    try {
      const configs = await getAllTagConfigs()
      if (load === latestLoad) rules.value = configs.map(ruleToForm)
    } catch (text) {
      if (load === latestLoad) message.error(`加载标签失败: ${text}`)
    } finally {
      if (load === latestLoad) loading.value = false
    }
  }

  function load(): void {
    loadRules()
    gameData.fetchChampionOptions().catch(() => message.error('加载英雄列表失败'))
    gameData.fetchGameModes().catch(() => message.error('加载游戏模式失败'))
  }

  async function setEnabled(rule: TagRuleForm, enabled: boolean): Promise<void> {
    const before = rule.enabled
    rule.enabled = enabled
    try {
      await saveTagConfigs(rules.value.map(ruleToStored))
      message.success(enabled ? '已启用' : '已禁用')
    } catch (text) {
      message.error(String(text))
      rule.enabled = before
    }
  }

  async function remove(rule: TagRuleForm): Promise<void> {
    try {
      await saveTagConfigs(rules.value.filter((other) => other.id !== rule.id).map(ruleToStored))
      message.success('删除成功')
      loadRules()
    } catch (text) {
      message.error(String(text))
    }
  }

  /** Stores the edited rule; true when it was stored and the editor may close. */
  async function saveEdited(form: TagRuleForm, scope: ScopeChoice): Promise<boolean> {
    if (form.name === '') {
      message.error('请输入名称')
      return false
    }
    try {
      await saveTagConfigs(listWithRule(rules.value, editedRuleToStored(form, scope)))
      message.success('保存成功')
      loadRules()
      return true
    } catch (text) {
      message.error(String(text))
      return false
    }
  }

  return { rules, loading, championOptions, modeOptions, load, loadRules, setEnabled, remove, saveEdited }
}
