// @ts-check
// The page bridge's own script, embedded in the program at build time. The shell injects it at
// document start in every frame as a call of this function with the options below.
//
// First, in any frame, it puts a bound check on the handler type's own postMessage: WebKit drops
// a message nested a few ten thousand levels deep without a word (the call would never settle),
// ends the web process while copying one a little less deep, and copies a huge one whole. Such a
// message is refused with the text the native side gives, after a walk with a stack of its own,
// whatever frame or realm the call comes from.
//
// Then, in the top frame on the page's own origin only, it defines the shell's globals and binds
// the bridge to a token that only this frame knows, so messages from any other frame or origin
// carry none and are refused.
//
// Events: the page installs its dispatcher as `dispatch`, and that asks the shell for the events
// it holds; the shell delivers every event through `deliver`, which passes it on once a
// dispatcher is there and never gives the same event (by its seq, per name) twice.

/**
 * @typedef {object} BridgeOptions
 * @property {string} scheme        the page's scheme, without the colon
 * @property {string} assetBaseUrl  where the page finds the client's images
 * @property {string} token         known only to the page's top frame
 * @property {number} maxBytes      the largest message, in UTF-16 units of its texts and keys
 * @property {number} maxDepth      the deepest nesting of a message
 * @property {string} tooLarge      the refusal text of a message over `maxBytes`
 * @property {string} tooDeep       the refusal text of a message over `maxDepth`
 *
 * @typedef {(message: unknown) => Promise<unknown>} PostMessage
 * @typedef {{ postMessage: PostMessage }} MessageHandler
 * @typedef {{ webkit?: { messageHandlers?: { ipc?: MessageHandler } }, __KESTRUNE__?: object }} BridgeWindow
 */

;(
  /** @param {BridgeOptions} options */
  function (options) {
    var shellWindow = /** @type {BridgeWindow} */ (/** @type {unknown} */ (window))
    var handlers = shellWindow.webkit && shellWindow.webkit.messageHandlers
    var ipc = handlers && handlers.ipc
    if (!ipc) return

    /**
     * The refusal text of a message over the bounds, or null.
     * @param {unknown} message
     * @returns {string | null}
     */
    function refusal(message) {
      /** @type {Array<[unknown, number]>} */
      var stack = [[message, 1]]
      var units = 0
      while (stack.length > 0) {
        var top = /** @type {[unknown, number]} */ (stack.pop())
        var v = top[0]
        var depth = top[1]
        if (++units > options.maxBytes) return options.tooLarge
        if (typeof v === 'string') {
          units += v.length
          if (units > options.maxBytes) return options.tooLarge
          continue
        }
        if (v === null || typeof v !== 'object') continue
        if (depth > options.maxDepth) return options.tooDeep
        var object = /** @type {Record<string, unknown>} */ (v)
        for (var key in object) {
          if (!Object.prototype.hasOwnProperty.call(object, key)) continue
          units += key.length
          stack.push([object[key], depth + 1])
        }
      }
      return null
    }

    /** @type {MessageHandler | null} */
    var proto = Object.getPrototypeOf(ipc)
    var unchecked = proto && proto.postMessage
    if (!proto || typeof unchecked !== 'function') return
    var uncheckedPost = unchecked
    Object.defineProperty(proto, 'postMessage', {
      value: /** @this {MessageHandler} @param {unknown} message */ function (message) {
        var refused = refusal(message)
        if (refused !== null) return Promise.reject(new Error(refused))
        return uncheckedPost.call(this, message)
      },
      writable: false,
      configurable: false,
    })

    if (window.top !== window || location.protocol !== options.scheme + ':' || location.host !== 'localhost') return
    var globals = (shellWindow.__KESTRUNE__ = { assetBaseUrl: options.assetBaseUrl })
    var post = proto.postMessage.bind(ipc)
    var token = options.token
    Object.defineProperty(ipc, 'postMessage', {
      value: /** @param {unknown} message */ function (message) {
        return post({ token: token, message: message })
      },
      writable: false,
      configurable: false,
    })
    // The handler's script object is only a wrapper: once nothing holds it, the collector may
    // drop it, and the next look-up makes a fresh one without the token. Holding it here keeps
    // this one, and with it the bridge, for the page's whole life.
    Object.defineProperty(globals, 'ipc', { value: ipc, writable: false, configurable: false })
    /** @type {unknown} */
    var dispatcher
    /** @type {Record<string, number>} */
    var seen = Object.create(null)
    Object.defineProperty(globals, 'dispatch', {
      get: function () {
        return dispatcher
      },
      set: /** @param {unknown} fn */ function (fn) {
        var fresh = typeof fn === 'function' && fn !== dispatcher
        dispatcher = fn
        if (fresh) post({ token: token, listening: true }).then(null, function () {})
      },
      enumerable: true,
      configurable: false,
    })
    Object.defineProperty(globals, 'deliver', {
      value: /** @param {number} seq @param {string} name @param {string} text */ function (seq, name, text) {
        if (typeof dispatcher !== 'function' || (seen[name] || 0) >= seq) return
        seen[name] = seq
        dispatcher(name, text)
      },
      writable: false,
      configurable: false,
    })
  }
)
