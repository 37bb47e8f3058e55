#pragma once
// The resolver between the web view's page requests and the embedded table: path to key,
// the fallbacks, and the content type.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/page_files.h"

namespace kestrune::context {

struct ResolvedPageFile {
    std::string key;  // the key that was found
    std::vector<std::uint8_t> bytes;
    std::string content_type;
};

// Drops a trailing "/", percent-decodes, drops a leading "/" ("" means "index.html"), and
// looks up "/<path>", then "/<path>.html", "/<path>/index.html" and "/index.html", logging
// each fallback at debug level. Nothing only when the table has no "/index.html" either.
[[nodiscard]] std::optional<ResolvedPageFile> resolve_page_file(const PageFiles& files, std::string_view path);

// By the key's extension; PNG recognised from its signature.
[[nodiscard]] std::string content_type_for(std::string_view key, std::span<const std::uint8_t> bytes);

// Percent-decoding; a "%" not followed by two hex digits stays as it is.
[[nodiscard]] std::string percent_decode(std::string_view s);

}  // namespace kestrune::context
