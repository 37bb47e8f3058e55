// The update flow: one check per press, the offer dialog, and the dialog that
// cannot be dismissed while the release is downloaded, installed and restarted.
import { h, ref } from 'vue'
import { useDialog, useNotification, type DialogReactive } from 'naive-ui'
import { opener, processControl, updater, type UpdateRecord } from '@/api/shell'
import { renderReleaseNotes } from './releaseNotes'

const CHECK_TIMEOUT_MS = 10000

// A click on a link inside the notes opens it outside the web view.
function onNotesClick(event: MouseEvent): void {
  const target = event.target
  if (!(target instanceof HTMLAnchorElement)) return
  event.preventDefault()
  const href = target.getAttribute('href')
  if (href) opener.openUrl(href).catch(() => {})
}

export function useSelfUpdate() {
  const dialog = useDialog()
  const notification = useNotification()
  // One check at a time and one offer on screen: a press while either lasts is ignored.
  const checking = ref(false)
  let offerDialog: DialogReactive | null = null

  async function install(update: UpdateRecord): Promise<void> {
    const progress = dialog.info({
      title: '正在更新',
      content: '正在下载并安装更新，请稍候...',
      closable: false,
      maskClosable: false,
      closeOnEsc: false,
    })
    try {
      // The dialog's text stays fixed while the download runs, so the progress events
      // (Started, Progress, Finished on the call's channel) are dropped here.
      await updater.downloadAndInstall(update, () => {})
      progress.content = '更新完成，正在重启...'
      await processControl.restart()
    } catch (error) {
      progress.destroy()
      notification.error({ title: '更新失败', content: String(error) })
    }
  }

  async function checkForUpdate(): Promise<void> {
    if (checking.value || offerDialog !== null) return
    checking.value = true
    let update: UpdateRecord | null
    try {
      update = await updater.check(CHECK_TIMEOUT_MS)
    } catch (error) {
      notification.error({ title: '更新检查失败', content: `检查更新时出错: ${error}`, duration: 5000 })
      return
    } finally {
      checking.value = false
    }
    if (update === null) {
      notification.info({ title: '没有更新', content: '您使用的是最新版本。', duration: 3000 })
      return
    }
    const offered = update
    // Every way the offer closes lets the next check open one again.
    const release = () => {
      offerDialog = null
    }
    offerDialog = dialog.info({
      title: '发现新版本',
      content: () =>
        h('div', [
          h('p', `检测到新版本 ${offered.version}，是否立即更新？`),
          h('p', { class: 'update-log-title' }, '更新内容：'),
          h('div', { class: 'update-log-content', innerHTML: renderReleaseNotes(offered.body), onClick: onNotesClick }),
        ]),
      positiveText: '立即更新',
      negativeText: '稍后',
      // The offer stays behind the progress dialog until the installation has ended.
      onPositiveClick: () =>
        install(offered).then(() => {
          release()
          return true
        }),
      onNegativeClick: release,
      onClose: release,
      onMaskClick: release,
      onAfterLeave: release,
    })
  }

  return { checkForUpdate, checking }
}
