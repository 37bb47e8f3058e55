// The custom URI schemes: "app" serves the embedded page, the registered ones (the "asset"
// images) go to their handlers. Every request is finished later on the main loop, exactly
// once, never by blocking it.

#include <atomic>
#include <memory>

#include <libsoup/soup.h>

#include "context/page_resolver.h"
#include "core/runtime.h"
#include "shell/gobject_ptr.h"
#include "shell/shell_impl.h"
#include "shell/ui_thread.h"

namespace kestrune::shell {
namespace {

const char* reason_phrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        default: return "Error";
    }
}

// Main thread. WebKit needs the content type on the response and as a header.
void finish(WebKitURISchemeRequest* request, const ipc::SchemeResponse& r) {
    const GObjectPtr<GBytes> bytes(g_bytes_new(r.body.data(), r.body.size()));
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    const GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(r.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(r.status), reason_phrase(r.status));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    bool has_type = false;
    for (const auto& [name, value] : r.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        has_type = has_type || g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0;
    }
    if (!r.content_type.empty()) {
        webkit_uri_scheme_response_set_content_type(response.get(), r.content_type.c_str());
        if (!has_type) soup_message_headers_append(headers, "Content-Type", r.content_type.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A responder that may be called from any thread and finishes the request once. The request's
// reference moves to the main loop with the answer, so it is given back there, never by the
// thread that drops the responder.
ipc::SchemeResponder once_responder(WebKitURISchemeRequest* request) {
    struct Pending {
        GObjectPtr<WebKitURISchemeRequest> request;
        std::atomic<bool> answered{false};
        ~Pending() {
            // Dropped unanswered: still finish it, so the view does not wait for ever.
            if (!answered.exchange(true)) {
                post_to_ui([r = std::move(request)] {
                    ipc::SchemeResponse failed;
                    failed.status = 500;
                    finish(r.get(), failed);
                });
            }
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->request = GObjectPtr<WebKitURISchemeRequest>::ref(request);
    return [pending](ipc::SchemeResponse response) {
        if (pending->answered.exchange(true)) return;
        post_to_ui([r = std::move(pending->request), response = std::move(response)] { finish(r.get(), response); });
    };
}

// The page runs only its own code: scripts and fonts from its origin, styles from its origin
// plus the inline ones the component library injects at run time (never inline scripts),
// images from its origin, the asset scheme and data: addresses, and no connection to any
// address but its own schemes, so a page script cannot reach a server on this machine.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; "
    "img-src 'self' asset: data:; connect-src 'self' asset:; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

std::string request_path(WebKitURISchemeRequest* request) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    return path ? path : "";
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& impl = *static_cast<App::Impl*>(data);
    ipc::SchemeResponder respond = once_responder(request);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!is_page_uri(uri)) {
        ipc::SchemeResponse missing;
        missing.status = 404;
        respond(std::move(missing));
        return;
    }
    const context::PageFiles* files = impl.context.page_files;
    std::string path = request_path(request);
    // Decompressing a large script takes a while: do it off the main loop, on a lane of its own
    // so that image fetches waiting on a slow client never hold the page back.
    Runtime::instance().spawn_detached(Lane::Page, [files, path, respond](std::stop_token) {
        ipc::SchemeResponse r;
        r.headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
        auto found = files ? context::resolve_page_file(*files, path) : std::nullopt;
        if (!found) {
            r.status = 404;
        } else {
            r.status = 200;
            r.content_type = found->content_type;
            r.body = std::move(found->bytes);
        }
        respond(std::move(r));
    });
}

void on_custom_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& handler = *static_cast<ipc::SchemeHandler*>(data);
    handler(request_path(request), once_responder(request));
}

}  // namespace

void register_schemes(App::Impl& impl) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl.web_context);
    webkit_web_context_register_uri_scheme(impl.web_context, kPageScheme, on_page_request, &impl, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
    for (auto& [scheme, handler] : impl.schemes) {
        webkit_web_context_register_uri_scheme(impl.web_context, scheme.c_str(), on_custom_request, &handler, nullptr);
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    }
}

}  // namespace kestrune::shell
