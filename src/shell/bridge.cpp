// The page bridge: window.webkit.messageHandlers.ipc.postMessage({cmd, args}) in, the answer's
// JSON text or an error message back; native events out, as JSON text, through the page's
// dispatch function. The page's client module parses both: a value built here would reach the
// page with its object keys in random order, and cost many times a string of the same size.

#include <cstring>
#include <random>
#include <string>

#include <fmt/format.h>

#include "core/log.h"
#include "core/text.h"
#include "ipc/args.h"
#include "ipc/events.h"
#include "shell/bridge_script.h"
#include "shell/gobject_ptr.h"
#include "shell/message_reader.h"
#include "shell/shell_impl.h"
#include "shell/ui_thread.h"

namespace kestrune::shell {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::shell::bridge";

std::string random_token() {
    std::random_device device;
    std::string token;
    for (int i = 0; i < 4; ++i) token += fmt::format("{:08x}", device());
    return token;
}

// The bridge's script (bridge.js) called with the shell's values: it bounds every frame's
// messages and binds the top frame of the page's own origin to the token.
std::string bridge_script(const std::string& token) {
    const ipc::Json options = {
        {"scheme", kPageScheme},
        {"assetBaseUrl", kAssetBaseUrl},
        {"token", token},
        {"maxBytes", kMaxMessageBytes},
        {"maxDepth", kMaxMessageDepth},
        {"tooLarge", message_too_large_text()},
        {"tooDeep", message_too_deep_text()},
    };
    return fmt::format("{}({});", kBridgeScript, options.dump());
}

std::string js_string(const std::string& text) {
    return ipc::Json(text).dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// Main thread. Hands one event to the page; a page without a dispatcher lets it pass, and
// gets it from the hold when it installs one.
void deliver_event(App::Impl& impl, const ipc::EventHold::Event& event) {
    if (impl.closed || !impl.view) return;
    const std::string script = fmt::format(
        "(function(k){{if(k&&typeof k.deliver==='function')try{{k.deliver({},{},{});}}catch(e){{}}}})"
        "(window.__KESTRUNE__)",
        event.seq, js_string(event.name), js_string(event.payload_json));
    webkit_web_view_evaluate_javascript(impl.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A reply kept until the answer arrives; the reply string is built in the message's context.
// The copies of the answer's callback share one; its references are given back on the main
// loop once the answer is sent, never by whichever thread drops the last copy.
struct PendingReply {
    GObjectPtr<WebKitScriptMessageReply> reply;
    GObjectPtr<JSCContext> js_context;
};

void send_reply(PendingReply& pending, const Result<std::string>& result) {
    if (result) {
        const GObjectPtr<JSCValue> value(jsc_value_new_string(pending.js_context.get(), result->c_str()));
        webkit_script_message_reply_return_value(pending.reply.get(), value.get());
    } else {
        webkit_script_message_reply_return_error_message(pending.reply.get(), result.error().c_str());
    }
    pending.reply.reset();
    pending.js_context.reset();
}

// An answer given on the main loop (a read of memory, a refusal) goes back at once; one from
// a worker is handed to the main loop first.
void answer_on_ui(const std::shared_ptr<PendingReply>& pending, Result<std::string> result) {
    if (on_ui_thread()) {
        send_reply(*pending, result);
        return;
    }
    post_to_ui([pending, result = std::move(result)] { send_reply(*pending, result); });
}

// The JSON of a script value, or a discarded value when it has none or it does not parse:
// a JavaScript text may hold a lone UTF-16 surrogate, which no Unicode text can.
ipc::Json json_of(JSCValue* value) {
    ipc::Json json = ipc::Json::value_t::discarded;
    if (char* text = jsc_value_to_json(value, 0)) {
        json = ipc::Json::parse(text, nullptr, false);
        g_free(text);
    }
    return json;
}

// Member `name` of a script object as JSON (discarded when absent or not readable).
ipc::Json member_json(JSCValue* object, const char* name) {
    if (!jsc_value_is_object(object) || !jsc_value_object_has_property(object, name))
        return ipc::Json::value_t::discarded;
    const GObjectPtr<JSCValue> member(jsc_value_object_get_property(object, name));
    return json_of(member.get());
}

// The page's own message whose whole has no JSON form: names the argument that has none, so
// the call fails as that command's argument error.
std::string malformed_message_error(JSCValue* message) {
    constexpr const char* kReason = "the text holds a lone UTF-16 surrogate, which is not valid Unicode";
    const ipc::Json cmd = member_json(message, "cmd");
    if (!cmd.is_string()) return fmt::format("a bridge message needs a text `cmd`; {}", kReason);
    const auto& name = cmd.get_ref<const std::string&>();
    const GObjectPtr<JSCValue> args(jsc_value_is_object(message) && jsc_value_object_has_property(message, "args")
                                        ? jsc_value_object_get_property(message, "args")
                                        : nullptr);
    std::string key;
    if (args && jsc_value_is_object(args.get())) {
        if (gchar** keys = jsc_value_object_enumerate_properties(args.get())) {
            for (gchar** k = keys; *k && key.empty(); ++k)
                if (member_json(args.get(), *k).is_discarded()) key = *k;
            g_strfreev(keys);
        }
    }
    // Keys are the page's own texts; a key that is itself unreadable is named by its form.
    if (key.empty() || key.size() > 64 || !text::is_valid_utf8(key)) key = "args";
    return ipc::invalid_args(key, name, kReason);
}

// Checks where the message comes from and hands it to a shell operation or the dispatcher.
void route_message(App::Impl& impl, JSCValue* value, ipc::Responder& responder) {
    ipc::Json envelope = ipc::Json::value_t::discarded;
    if (char* text = jsc_value_to_json(value, 0)) {
        const bool bounded = std::strlen(text) <= kMaxMessageBytes;
        auto read = read_bridge_message(text);
        g_free(text);
        if (!read && (!bounded || read.error() != message_not_json_text())) {
            KLOG_WARN(kLogTarget, "Refused a bridge message: {}", read.error());
            responder.answer(fail(std::move(read).error()));
            return;
        }
        if (read) envelope = std::move(*read);
    }
    if (envelope.is_discarded()) {
        // Read the token on its own: a message from the page that has no JSON form is the
        // page's fault, not a foreign frame's.
        const ipc::Json token = member_json(value, "token");
        if (token.is_string() && token.get_ref<const std::string&>() == impl.bridge_token &&
            is_page_uri(webkit_web_view_get_uri(impl.view))) {
            const GObjectPtr<JSCValue> message(jsc_value_object_get_property(value, "message"));
            const std::string error = malformed_message_error(message.get());
            KLOG_WARN(kLogTarget, "Refused a malformed bridge message from the page: {}", error);
            responder.answer(fail(error));
            return;
        }
    }
    // A message of any shape from any frame is answered; only the page's top frame has the token.
    const auto token = envelope.is_object() ? envelope.find("token") : envelope.end();
    const bool from_page = token != envelope.end() && token->is_string() &&
                           token->get_ref<const std::string&>() == impl.bridge_token &&
                           is_page_uri(webkit_web_view_get_uri(impl.view));
    if (!from_page) {
        KLOG_WARN(kLogTarget, "Refused a bridge message from outside the page's top frame");
        responder.answer(fail("the bridge is not available here"));
        return;
    }
    // The page installed its dispatcher: it gets what it missed, oldest first.
    if (const auto listening = envelope.find("listening"); listening != envelope.end() && *listening == true) {
        for (const auto& event : impl.events.events()) deliver_event(impl, event);
        responder.answer(std::string("null"));
        return;
    }
    const ipc::Json& message = envelope["message"];
    const ipc::Json* cmd = message.is_object() && message.contains("cmd") ? &message["cmd"] : nullptr;
    if (!cmd || !cmd->is_string()) {
        responder.answer(fail("a bridge message needs a text `cmd`"));
        return;
    }
    std::string name = cmd->get<std::string>();
    ipc::Payload args = message.contains("args") ? message["args"] : ipc::Json();

    if (name.starts_with("plugin:")) {
        const Caller caller{kWindowLabel, kWindowLabel, Origin::Local};
        auto scope = impl.permissions->authorize(name, caller);
        if (!scope) {
            responder.answer(fail(scope.error()));
            return;
        }
        run_shell_operation(impl, name, args, *scope, std::move(responder));
        return;
    }

    ipc::Invocation invocation{name, std::move(args), ipc::AppHandle(impl.state), std::move(responder)};
    // Without a handler the responder, dropped unanswered, rejects the call.
    if (impl.invoke) impl.invoke(invocation);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto pending = std::make_shared<PendingReply>(PendingReply{
        GObjectPtr<WebKitScriptMessageReply>::ref(reply), GObjectPtr<JSCContext>::ref(jsc_value_get_context(value))});
    ipc::Responder responder([pending](Result<std::string> r) { answer_on_ui(pending, std::move(r)); });
    // The boundary to the page: no exception leaves it; the call is rejected instead.
    try {
        route_message(*static_cast<App::Impl*>(data), value, responder);
    } catch (const std::exception& e) {
        KLOG_ERROR(kLogTarget, "A bridge call failed: {}", e.what());
        responder.answer(fail(e.what()));
    }
    return TRUE;
}

}  // namespace

bool is_page_uri(const char* uri) {
    if (!uri) return false;
    const std::string_view u(uri);
    const std::string origin = std::string(kPageOrigin) + "/";
    return u.starts_with(origin) || u == kPageOrigin;
}

void install_bridge(App::Impl& impl) {
    impl.bridge_token = random_token();
    impl.content_manager = webkit_user_content_manager_new();
    const GObjectPtr<WebKitUserScript> script(
        webkit_user_script_new(bridge_script(impl.bridge_token).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(impl.content_manager, script.get());
    g_signal_connect(impl.content_manager, "script-message-with-reply-received::ipc", G_CALLBACK(on_message), &impl);
    webkit_user_content_manager_register_script_message_handler_with_reply(impl.content_manager, "ipc", nullptr);
}

void install_event_sink(App::Impl& impl) {
    App::Impl* target = &impl;
    ipc::set_event_sink([target](std::string name, std::string payload) {
        // Any thread: hold and deliver on the main loop, so the hold and the order are one.
        post_to_ui([target, name = std::move(name), payload = std::move(payload)]() mutable {
            if (target->closed) return;
            deliver_event(*target, target->events.hold(std::move(name), std::move(payload)));
        });
    });
}

}  // namespace kestrune::shell
