// Copying a text to the clipboard, with a message that says whether it worked.
import { useMessage } from 'naive-ui'

/** Call during setup, inside the message provider. */
export function useCopy(): { copy: (text: string) => void } {
  const message = useMessage()
  function copy(text: string): void {
    let write: Promise<void>
    try {
      write = navigator.clipboard.writeText(text)
    } catch (error) {
      write = Promise.reject(error)
    }
    write.then(
      () => message.success('复制成功'),
      () => message.error('复制失败'),
    )
  }
  return { copy }
}
