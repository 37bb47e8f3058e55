// The page's typed maps name exactly what the native side serves and emits: the command
// map against the rows of the native command table, the session events against the
// names the session analysis emits, the shell operations and the program's own events
// against the names the native sources hold. Both sides are read from their source
// files, so a command or event gained, lost or misspelt on either side fails here.
import { readdirSync, readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import ts from 'typescript'

// The page's own URL class (happy-dom) does not resolve file addresses: paths are joined.
const here = dirname(fileURLToPath(import.meta.url))
const source = (path: string) => readFileSync(join(here, path), 'utf8')

// The member names of the object type `alias` in the TypeScript file at `path`.
function typeMapKeys(path: string, alias: string): string[] {
  const file = ts.createSourceFile(path, source(path), ts.ScriptTarget.Latest)
  const found = file.statements.find(
    (s): s is ts.TypeAliasDeclaration => ts.isTypeAliasDeclaration(s) && s.name.text === alias,
  )
  if (!found || !ts.isTypeLiteralNode(found.type)) throw new Error(`${path} has no object type ${alias}`)
  return found.type.members.map((member) => {
    const name = member.name
    if (!name || !(ts.isIdentifier(name) || ts.isStringLiteral(name))) throw new Error(`${alias} has a computed key`)
    return name.text
  })
}

// Every match of the first group of `pattern` in `text`.
const matches = (text: string, pattern: RegExp) => [...text.matchAll(pattern)].map((m) => m[1])

const sorted = (names: string[]) => [...names].sort()

// The text of every C++ file under the native sources' folder `path`.
function nativeSources(path: string): string {
  return readdirSync(join(here, path), { recursive: true, encoding: 'utf8' })
    .filter((file) => /\.(cpp|h)$/.test(file))
    .map((file) => source(join(path, file)))
    .join('\n')
}

const nativeCommands = matches(source('../../src/command/command_table.cpp'), /_command<[\s\S]*?>\(\s*"([^"]+)"/g)

describe('the command map', () => {
  const pageCommands = typeMapKeys('../src/api/commands.ts', 'CommandMap')

  it('reads a name from every row of the native table', () => {
    const rows = source('../../src/command/command_table.cpp').match(/rows\.push_back\(/g) ?? []
    expect(nativeCommands.length).toBeGreaterThan(0)
    expect(nativeCommands).toHaveLength(rows.length)
  })

  it('names each native command once and no other', () => {
    expect(new Set(pageCommands).size).toBe(pageCommands.length)
    expect(sorted(pageCommands)).toEqual(sorted(nativeCommands))
  })

  it('names only native commands in the live-game commands', () => {
    const sessionCommands = matches(source('../src/api/session.ts'), /call\('([^']+)'/g)
    expect(sessionCommands.length).toBeGreaterThan(0)
    expect(nativeCommands).toEqual(expect.arrayContaining(sessionCommands))
  })
})

describe('the shell operations', () => {
  it('name only operations the native shell serves', () => {
    const served = new Set(matches(nativeSources('../../src/shell'), /"(plugin:[a-z]+\|[a-z_]+)"/g))
    const used = typeMapKeys('../src/api/shell.ts', 'ShellOperationMap')
    expect(used.length).toBeGreaterThan(0)
    expect([...served]).toEqual(expect.arrayContaining(used))
  })
})

describe('the program events', () => {
  it('name only events the native side emits', () => {
    const native = nativeSources('../../src')
    const names = typeMapKeys('../src/api/events.ts', 'AppEvents')
    expect(names.length).toBeGreaterThan(0)
    for (const name of names) expect(native).toContain(`"${name}"`)
  })
})

describe('the session events', () => {
  it('name exactly the events the session analysis emits', () => {
    const emitted = new Set(
      matches(source('../../src/analysis/session/session_analysis.cpp'), /"(session-[a-z-]+)"/g),
    )
    expect(emitted.size).toBeGreaterThan(0)
    expect(sorted(typeMapKeys('../src/api/session.ts', 'SessionEvents'))).toEqual(sorted([...emitted]))
  })
})
