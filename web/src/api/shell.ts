// The page's only way to the native side: commands go through the WebKit
// message handler "ipc", events arrive through the dispatch function that this
// module installs on the object the shell injects at document start. Answers
// and event payloads arrive as JSON text and are parsed here, so their object
// keys keep the order the native side wrote them in.

export type EventRecord<T = unknown> = { event: string; id: number; payload: T }
export type EventHandler<T = unknown> = (event: EventRecord<T>) => void
export type Unlisten = (() => void) & PromiseLike<() => void>

type IpcHandler = { postMessage(message: { cmd: string; args: Record<string, unknown> }): Promise<unknown> }

type ShellGlobals = {
  assetBaseUrl?: string
  dispatch?: (eventName: string, payloadJson: string) => void
}

declare global {
  interface Window {
    __KESTRUNE__?: ShellGlobals
    webkit?: { messageHandlers?: { ipc?: IpcHandler } }
  }
}

// Shown by every command when the page runs outside the program (a plain
// browser during development): the views then stay in their waiting state.
export const NO_SHELL_TEXT = '未连接到程序：页面不在 kestrune-app 中运行'

export const assetBaseUrl: string = window.__KESTRUNE__?.assetBaseUrl ?? 'asset://localhost'

/** `${assetBaseUrl}/<kind>/<id>` for kind profile, champion, spell or item. */
export function assetUrl(kind: 'profile' | 'champion' | 'spell' | 'item', id: number | string): string {
  return `${assetBaseUrl}/${kind}/${id}`
}

// The bridge rejects with an Error whose message is the command's error text;
// the page code expects that text itself.
function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason
  if (reason instanceof Error) return reason.message
  if (reason && typeof reason === 'object' && 'message' in reason) return String((reason as { message: unknown }).message)
  return String(reason)
}

/** Calls a command or a shell operation ("plugin:<area>|<op>"); rejects with the error text. */
export async function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const ipc = window.webkit?.messageHandlers?.ipc
  if (!ipc) throw NO_SHELL_TEXT
  try {
    // The bridge cannot clone the page's reactive proxies; the native side
    // reads JSON anyway, so the arguments travel as plain JSON values.
    const plain = args === undefined ? {} : (JSON.parse(JSON.stringify(args)) as Record<string, unknown>)
    return JSON.parse((await ipc.postMessage({ cmd, args: plain })) as string) as T
  } catch (reason) {
    throw errorText(reason)
  }
}

const subscribers = new Map<string, Map<number, EventHandler>>()
let nextSubscription = 1
// Per event name that asked for it, the last texts received, newest last.
const recentTexts = new Map<string, { keep: number; texts: string[] }>()

/**
 * An event of `eventName` whose text equals one of the last `keep` texts of that name is
 * dropped before it is parsed. For events whose handlers keep what a repeated record
 * already brought (a poll that sends every record again): comparing the texts costs a
 * small part of parsing them and walking the result.
 */
export function dropRepeatedTexts(eventName: string, keep: number): void {
  if (!recentTexts.has(eventName)) recentTexts.set(eventName, { keep, texts: [] })
}

function repeated(eventName: string, payloadJson: string): boolean {
  const recent = recentTexts.get(eventName)
  if (!recent) return false
  if (recent.texts.includes(payloadJson)) return true
  recent.texts.push(payloadJson)
  if (recent.texts.length > recent.keep) recent.texts.shift()
  return false
}

function dispatch(eventName: string, payloadJson: string): void {
  const handlers = subscribers.get(eventName)
  if (!handlers) return
  if (repeated(eventName, payloadJson)) return
  let payload: unknown
  try {
    payload = JSON.parse(payloadJson)
  } catch (error) {
    console.error(`the payload of "${eventName}" is not JSON`, error)
    return
  }
  // A copy, so a handler that unsubscribes does not disturb this round.
  for (const [id, handler] of [...handlers]) {
    try {
      handler({ event: eventName, id, payload })
    } catch (error) {
      console.error(`handler of "${eventName}" failed`, error)
    }
  }
}

/** Installs the dispatch function the shell calls for every native event; the
 * shell then delivers the latest event of each name sent before. */
export function installDispatch(): void {
  const globals = (window.__KESTRUNE__ ??= {})
  globals.dispatch = dispatch
}

/** Subscribes to a native event; the returned function ends the subscription. */
export function listen<T = unknown>(eventName: string, handler: EventHandler<T>): Unlisten {
  installDispatch()
  const id = nextSubscription++
  let handlers = subscribers.get(eventName)
  if (!handlers) subscribers.set(eventName, (handlers = new Map()))
  handlers.set(id, handler as EventHandler)
  // A new subscriber has seen nothing yet.
  recentTexts.get(eventName)?.texts.splice(0)
  const unlisten = () => {
    handlers.delete(id)
  }
  // Callable at once, and also awaitable as a promise of the ending function,
  // so `listen(...)()` and `(await listen(...))()` both work.
  return Object.assign(unlisten, {
    then<R1 = () => void, R2 = never>(
      onFulfilled?: ((value: () => void) => R1 | PromiseLike<R1>) | null,
      onRejected?: ((reason: unknown) => R2 | PromiseLike<R2>) | null,
    ): PromiseLike<R1 | R2> {
      return Promise.resolve<() => void>(() => unlisten()).then(onFulfilled, onRejected)
    },
  })
}

// Window and application operations. They are not awaited by the page: a
// refusal changes nothing on screen.
function fireAndForget(cmd: string, args?: Record<string, unknown>): void {
  invoke(cmd, args).catch(() => {})
}

export const appWindow = {
  minimize: () => fireAndForget('plugin:window|minimize'),
  toggleMaximize: () => fireAndForget('plugin:window|toggle_maximize'),
  close: () => fireAndForget('plugin:window|close'),
  startDragging: () => fireAndForget('plugin:window|start_dragging'),
}

export const app = {
  name: () => invoke<string>('plugin:app|name'),
  version: () => invoke<string>('plugin:app|version'),
}

export const opener = {
  openUrl: (url: string) => invoke<null>('plugin:opener|open_url', { url }),
}

export const processControl = {
  restart: () => invoke<null>('plugin:process|restart'),
  exit: (code: number) => invoke<null>('plugin:process|exit', { code }),
}

let nextChannel = 1

/** A channel for the messages of one long shell operation (the update download's
 * progress): the operation gets its id, the messages arrive as the event
 * "channel:<id>" and go to `onMessage`; `close` ends the subscription. */
export function openChannel<T = unknown>(onMessage: (message: T) => void): { id: number; close: () => void } {
  const id = nextChannel++
  const close = listen<T>(`channel:${id}`, (event) => onMessage(event.payload))
  return { id, close }
}

/** What the updater's check offers: the page uses `version` and `body`. */
export type UpdateRecord = {
  rid: number
  currentVersion: string
  version: string
  date: string | null
  body: string | null
  rawJson: unknown
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' }

export const updater = {
  // The access keys stay native: the shell adds the check's header itself.
  check: (timeout: number) => invoke<UpdateRecord | null>('plugin:updater|check', { timeout }),
  downloadAndInstall: async (update: UpdateRecord, onEvent: (event: DownloadEvent) => void) => {
    const channel = openChannel<DownloadEvent>(onEvent)
    try {
      await invoke<null>('plugin:updater|download_and_install', { rid: update.rid, onEvent: channel.id })
    } finally {
      channel.close()
    }
  },
}
