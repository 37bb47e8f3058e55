// The page's only way to the native side: commands go through the WebKit
// message handler "ipc", events arrive through the dispatch function that this
// module installs on the object the shell injects at document start. Answers
// and event payloads arrive as JSON text and are parsed here, so their object
// keys keep the order the native side wrote them in. Every name that crosses
// the bridge is typed: commands by `CommandMap`, shell operations by
// `ShellOperationMap`, events by `EventMap`.
import type { CommandMap, CommandName, NoArgs } from './commands'
import type { EventMap, EventName } from './events'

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

// The contract's maps: each name with its arguments and its answer.
type Contract = { [name: string]: { args: Record<string, unknown>; result: unknown } }
// Names without arguments take none at the call site.
type ArgsParam<M extends Contract, N extends keyof M> = M[N]['args'] extends NoArgs ? [] : [args: M[N]['args']]

// Sends a command or a shell operation ("plugin:<area>|<op>"); rejects with the error text.
// Callers reach it through the typed `call` and the shell objects below.
async function invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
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

/** Calls a command of the map; rejects with the command's error text. */
export function call<C extends CommandName>(cmd: C, ...args: ArgsParam<CommandMap, C>): Promise<CommandMap[C]['result']> {
  return invoke(cmd, args[0])
}

const subscribers = new Map<string, Map<number, EventHandler>>()
let nextSubscription = 1
/**
 * Which texts of an event name are repeats, dropped before they are parsed: a text equal
 * to the last one of its key (`keyOf`, by default one key for the name). For events whose
 * handlers keep what a repeated record already brought (a poll that sends every record
 * again); comparing texts costs a small part of parsing them and walking the result. An
 * event of a `resetsGroup` name that is not a repeat forgets the last texts of its group,
 * since applying it may change what the others had put on screen.
 */
export type RepeatRule = { group: string; keyOf?: (text: string) => string; resetsGroup?: boolean }

const repeatRules = new Map<string, RepeatRule & { last: Map<string, string> }>()

export function dropRepeatedTexts(eventName: string, rule: RepeatRule): void {
  if (!repeatRules.has(eventName)) repeatRules.set(eventName, { ...rule, last: new Map() })
}

function forgetGroup(group: string): void {
  for (const rule of repeatRules.values()) if (rule.group === group) rule.last.clear()
}

function repeated(eventName: string, payloadJson: string): boolean {
  const rule = repeatRules.get(eventName)
  if (!rule) return false
  const key = rule.keyOf ? rule.keyOf(payloadJson) : ''
  if (rule.last.get(key) === payloadJson) return true
  if (rule.resetsGroup) forgetGroup(rule.group)
  rule.last.set(key, payloadJson)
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
export function listen<E extends EventName>(eventName: E, handler: EventHandler<EventMap[E]>): Unlisten {
  installDispatch()
  const id = nextSubscription++
  let handlers = subscribers.get(eventName)
  if (!handlers) subscribers.set(eventName, (handlers = new Map()))
  handlers.set(id, handler as EventHandler)
  // A new subscriber has seen nothing yet, nor what its group's texts put on screen.
  const rule = repeatRules.get(eventName)
  if (rule) forgetGroup(rule.group)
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

/** The shell's operations that the page uses, with their arguments and answers. */
export type ShellOperationMap = {
  'plugin:window|minimize': { args: NoArgs; result: null }
  'plugin:window|toggle_maximize': { args: NoArgs; result: null }
  'plugin:window|close': { args: NoArgs; result: null }
  'plugin:window|start_dragging': { args: NoArgs; result: null }
  'plugin:app|name': { args: NoArgs; result: string }
  'plugin:app|version': { args: NoArgs; result: string }
  'plugin:opener|open_url': { args: { url: string }; result: null }
  'plugin:process|restart': { args: NoArgs; result: null }
  'plugin:process|exit': { args: { code: number }; result: null }
  'plugin:updater|check': { args: { timeout: number }; result: UpdateRecord | null }
  // `onEvent` is the channel for the download's progress (`openChannel`).
  'plugin:updater|download_and_install': { args: { rid: number; onEvent: number }; result: null }
}

export type ShellOperation = keyof ShellOperationMap

function operate<O extends ShellOperation>(
  op: O,
  ...args: ArgsParam<ShellOperationMap, O>
): Promise<ShellOperationMap[O]['result']> {
  return invoke(op, args[0])
}

// Window and application operations. They are not awaited by the page: a
// refusal changes nothing on screen.
function fireAndForget<O extends ShellOperation>(op: O, ...args: ArgsParam<ShellOperationMap, O>): void {
  operate(op, ...args).catch(() => {})
}

export const appWindow = {
  minimize: () => fireAndForget('plugin:window|minimize'),
  toggleMaximize: () => fireAndForget('plugin:window|toggle_maximize'),
  close: () => fireAndForget('plugin:window|close'),
  startDragging: () => fireAndForget('plugin:window|start_dragging'),
}

export const app = {
  name: () => operate('plugin:app|name'),
  version: () => operate('plugin:app|version'),
}

export const opener = {
  openUrl: (url: string) => operate('plugin:opener|open_url', { url }),
}

export const processControl = {
  restart: () => operate('plugin:process|restart'),
  exit: (code: number) => operate('plugin:process|exit', { code }),
}

let nextChannel = 1

/** A channel for the messages of one long shell operation (the update download's
 * progress): the operation gets its id, the messages arrive as the event
 * "channel:<id>" and go to `onMessage`; `close` ends the subscription. */
export function openChannel<T = unknown>(onMessage: (message: T) => void): { id: number; close: () => void } {
  const id = nextChannel++
  // The channel's messages have the form of the operation that was given the id.
  const close = listen(`channel:${id}`, (event) => onMessage(event.payload as T))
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
  check: (timeout: number) => operate('plugin:updater|check', { timeout }),
  downloadAndInstall: async (update: UpdateRecord, onEvent: (event: DownloadEvent) => void) => {
    const channel = openChannel<DownloadEvent>(onEvent)
    try {
      await operate('plugin:updater|download_and_install', { rid: update.rid, onEvent: channel.id })
    } finally {
      channel.close()
    }
  },
}
