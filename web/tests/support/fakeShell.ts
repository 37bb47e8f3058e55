// A stand-in for the WebKit bridge: each command name maps to a handler whose
// return value resolves the call (as its JSON text, as the real shell answers)
// and whose throw rejects it with an Error, as the real shell does. Every call
// is recorded.
export type Call = { cmd: string; args: Record<string, unknown> }
export type Handler = (args: Record<string, any>) => unknown

export function installFakeShell(handlers: Record<string, Handler> = {}) {
  const calls: Call[] = []
  const table = { ...handlers }
  window.webkit = {
    messageHandlers: {
      ipc: {
        postMessage({ cmd, args }) {
          calls.push({ cmd, args })
          const handler = table[cmd]
          if (!handler) return Promise.reject(new Error(`unknown command ${cmd}`))
          try {
            return Promise.resolve(handler(args)).then(
              (value) => JSON.stringify(value ?? null),
              (text) => {
                throw new Error(String(text))
              },
            )
          } catch (text) {
            return Promise.reject(new Error(String(text)))
          }
        },
      },
    },
  }
  return {
    calls,
    handlers: table,
    callsOf: (cmd: string) => calls.filter((call) => call.cmd === cmd).map((call) => call.args),
  }
}

/** Sends a native event to the page's dispatcher as the shell does: its payload as JSON text. */
export function emitEvent(name: string, payload: unknown): void {
  window.__KESTRUNE__!.dispatch!(name, JSON.stringify(payload))
}

export function removeFakeShell(): void {
  delete window.webkit
}

/** A promise settled from outside, for answers that must arrive in a chosen order. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

/** Lets every pending promise callback run. */
export async function settle(rounds = 20): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve()
  await new Promise((resolve) => setTimeout(resolve, 0))
}
