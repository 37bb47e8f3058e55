import { describe, expect, it } from 'vitest'
import { uuidV4 } from '@/utils/uuid'

const V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/

describe('uuidV4', () => {
  it('uses randomUUID where the context has it', () => {
    expect(uuidV4({ randomUUID: () => 'from-random-uuid', getRandomValues: (a) => a })).toBe('from-random-uuid')
  })

  it.each([
    ['all zero bytes', 0x00, '00000000-0000-4000-8000-000000000000'],
    ['all one bits', 0xff, 'ffffffff-ffff-4fff-bfff-ffffffffffff'],
  ])('outside a secure context it is made from random bytes (%s)', (_what, byte, expected) => {
    const source = { getRandomValues: <T extends ArrayBufferView | null>(a: T) => ((a as Uint8Array).fill(byte), a) }
    expect(uuidV4(source as Pick<Crypto, 'getRandomValues'>)).toBe(expected)
  })

  it('real random bytes give a version 4 id', () => {
    const id = uuidV4({ getRandomValues: (a) => crypto.getRandomValues(a) })
    expect(id).toMatch(V4)
  })
})
