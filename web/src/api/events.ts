// Every event the native side sends to the page, with its payload.
import type { SessionEvents } from './session'
import type { GameStatePayload } from './types'

/** Events of the program's own state. */
export type AppEvents = {
  'game-state-changed': GameStatePayload
}

/** The messages of one long shell operation, on the channel it was given (see `openChannel`):
 * their form is the operation's. */
export type ChannelEvents = { [channel: `channel:${number}`]: unknown }

export type EventMap = AppEvents & SessionEvents & ChannelEvents
export type EventName = keyof EventMap
