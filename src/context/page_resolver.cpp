/*
 * Turns a requested path into an embedded file with its content type. resolve_page_file normalises
 * and decodes the path, tries a fixed list of keys against PageFiles, and labels the first hit
 * through content_type_for. No state is kept between calls.
 */
#include "context/page_resolver.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/log.h"

namespace kestrune::context {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::context::assets";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only s is lowered, so suffix must already be lower case: /A.PNG matches .png, but nothing
// matches .PNG.
bool ends_with_ci(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

// Decodes in a single pass: %41 becomes A, while %2541 becomes %41 and is not decoded again.
std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hex_value(s[i + 1]);
            const int lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::string content_type_for(std::string_view key, std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature is tested before the extension, so PNG bytes stored under a .jpg key are still
    // reported as image/png.
    if (bytes.size() >= kPng.size() && std::equal(kPng.begin(), kPng.end(), bytes.begin())) return "image/png";
    struct Kind {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Kind kKinds[] = {
        {".html", "text/html"},        {".htm", "text/html"},    {".js", "text/javascript"},
        {".mjs", "text/javascript"},   {".css", "text/css"},     {".json", "application/json"},
        {".svg", "image/svg+xml"},     {".png", "image/png"},    {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},       {".gif", "image/gif"},    {".webp", "image/webp"},
        {".ico", "image/x-icon"},      {".woff2", "font/woff2"}, {".woff", "font/woff"},
        {".ttf", "font/ttf"},          {".otf", "font/otf"},     {".txt", "text/plain"},
        {".wasm", "application/wasm"},
    };
    for (const Kind& k : kKinds) {
        if (ends_with_ci(key, k.extension)) return std::string(k.type);
    }
    return "application/octet-stream";
}

std::optional<ResolvedPageFile> resolve_page_file(const PageFiles& files, std::string_view path) {
    // The trailing slash goes before decoding and the leading one after it, so an encoded slash
    // survives at the end but not at the start. For /docs/ the name is docs, and the keys tried
    // are /docs, /docs.html, /docs/index.html and /index.html.
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string decoded = percent_decode(path);
    std::string_view rest = decoded;
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    const std::string name = rest.empty() ? std::string("index.html") : std::string(rest);

    const std::string candidates[] = {
        "/" + name,
        "/" + name + ".html",
        "/" + name + "/index.html",
        "/index.html",
    };
    for (std::size_t i = 0; i < std::size(candidates); ++i) {
        if (i > 0) KLOG_DEBUG(kLogTarget, "Asset `{}` not found; fallback to {}", candidates[i - 1], candidates[i]);
        // A file whose stream does not decompress counts as missing here, so the search moves on
        // to the next candidate.
        if (auto bytes = files.get(candidates[i])) {
            ResolvedPageFile found{candidates[i], std::move(*bytes), {}};
            // Uses the key that was found, not the requested path: a missing /app.js answered by
            // /index.html is labelled text/html.
            found.content_type = content_type_for(found.key, found.bytes);
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace kestrune::context
