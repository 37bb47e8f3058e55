// @vitest-environment-options { "url": "http://localhost/" }
// The shell's bridge script (src/shell/bridge.js), run as the shell injects it: the file's text
// called with the shell's options, against a stand-in of WebKit's message handler whose
// postMessage lives on the handler type's prototype, as WebKit's does.
import { readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { afterEach, describe, expect, it } from 'vitest'

const here = dirname(fileURLToPath(import.meta.url))
const script = readFileSync(join(here, '../../src/shell/bridge.js'), 'utf8')

type Options = {
  scheme: string
  assetBaseUrl: string
  token: string
  maxBytes: number
  maxDepth: number
  tooLarge: string
  tooDeep: string
}

type Handler = { postMessage(message: unknown): Promise<unknown> }
type Globals = {
  assetBaseUrl: string
  ipc: Handler
  dispatch: unknown
  deliver(seq: number, name: string, text: string): void
}

const shellWindow = window as unknown as { webkit?: unknown; __KESTRUNE__?: Globals }

const pageOptions: Options = {
  scheme: 'http', // the test document's own origin, http://localhost/
  assetBaseUrl: 'asset://localhost',
  token: 'f00d',
  maxBytes: 64,
  maxDepth: 3,
  tooLarge: 'the message is too large',
  tooDeep: 'the message is nested too deep',
}

// A fresh handler type each time: the script seals its prototype's postMessage for good.
function install(options: Options = pageOptions) {
  const sent: unknown[] = []
  const proto: Handler = {
    postMessage(message: unknown) {
      sent.push(message)
      return Promise.resolve('null')
    },
  }
  const ipc = Object.create(proto) as Handler
  shellWindow.webkit = { messageHandlers: { ipc } }
  ;(0, eval)(`${script}(${JSON.stringify(options)});`)
  return { sent, proto, ipc }
}

function nested(depth: number): unknown {
  let v: unknown = 'x'
  for (let i = 1; i < depth; i++) v = { v }
  return v
}

afterEach(() => {
  delete shellWindow.webkit
  delete shellWindow.__KESTRUNE__
})

describe('the bridge script', () => {
  it('does nothing without the message handler', () => {
    expect(() => (0, eval)(`${script}(${JSON.stringify(pageOptions)});`)).not.toThrow()
    expect(shellWindow.__KESTRUNE__).toBeUndefined()
  })

  it.each([
    ['nested one level too deep', { cmd: 'c', args: nested(4) }, pageOptions.tooDeep],
    ['with a text over the bound', { cmd: 'c', args: { t: 'y'.repeat(64) } }, pageOptions.tooLarge],
    ['with keys over the bound', { cmd: 'c', args: { ['k'.repeat(64)]: 1 } }, pageOptions.tooLarge],
  ])('refuses a message %s in any frame, before it reaches WebKit', async (_kind, message, text) => {
    const { sent, proto } = install({ ...pageOptions, scheme: 'app' })
    await expect(proto.postMessage(message)).rejects.toThrow(text)
    expect(sent).toEqual([])
  })

  it('passes a message within the bounds on unchanged outside the page', async () => {
    const { sent, ipc } = install({ ...pageOptions, scheme: 'app' })
    const message = { cmd: 'c', args: { a: nested(2), b: [1, true, null] } }
    await expect(ipc.postMessage(message)).resolves.toBe('null')
    expect(sent).toEqual([message])
    expect(shellWindow.__KESTRUNE__).toBeUndefined() // no globals and no token off the page's origin
  })

  it("binds the page's top frame to the token and keeps the bound check", async () => {
    const { sent, ipc } = install()
    const globals = shellWindow.__KESTRUNE__!
    expect(globals.assetBaseUrl).toBe('asset://localhost')
    expect(globals.ipc).toBe(ipc)
    await ipc.postMessage({ cmd: 'get_config', args: { key: 'theme' } })
    expect(sent).toEqual([{ token: 'f00d', message: { cmd: 'get_config', args: { key: 'theme' } } }])
    await expect(ipc.postMessage({ cmd: 'c', args: nested(4) })).rejects.toThrow(pageOptions.tooDeep)
    expect(sent).toHaveLength(1)
  })

  it('asks for the held events once per new dispatcher and delivers each event once, in order', () => {
    const { sent } = install()
    const globals = shellWindow.__KESTRUNE__!
    const seen: string[] = []
    globals.deliver(1, 'early', '{}') // no dispatcher yet: passed over
    const dispatcher = (name: string, text: string) => seen.push(`${name} ${text}`)
    globals.dispatch = dispatcher
    globals.dispatch = dispatcher // the same one again asks for nothing
    expect(globals.dispatch).toBe(dispatcher)
    expect(sent).toEqual([{ token: 'f00d', listening: true }])

    globals.deliver(1, 'early', '{"a":1}')
    globals.deliver(1, 'early', '{"a":1}') // the same seq again
    globals.deliver(2, 'other', '2')
    globals.deliver(1, 'other', '1') // older than one already given
    globals.deliver(2, 'early', '{"a":2}')
    expect(seen).toEqual(['early {"a":1}', 'other 2', 'early {"a":2}'])

    globals.dispatch = (name: string) => seen.push(name)
    expect(sent).toHaveLength(2)
  })
})
