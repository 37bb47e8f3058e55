#pragma once
// A response body as text: the charset label from the Content-Type header, looked up among
// the WHATWG Encoding Standard's labels, and the bytes decoded the way its "decode" does
// (a byte-order mark overrides the label; malformed input becomes U+FFFD; never fails).

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::fandom {

// The "charset" parameter of a Content-Type value, or "utf-8" when there is none (no
// header, bytes outside visible ASCII and tab, no MIME type, no such parameter).
[[nodiscard]] std::string charset_label(std::optional<std::string_view> content_type);

// The standard's name of the encoding that `label` names ("UTF-8", "GBK", "UTF-16LE", ...);
// surrounding white space and letter case do not matter; an unknown label gives "UTF-8".
[[nodiscard]] std::string_view encoding_for_label(std::string_view label);

// `bytes` in `encoding` (a name that encoding_for_label gives) as UTF-8 text.
[[nodiscard]] std::string decode_text(std::string_view bytes, std::string_view encoding);

}  // namespace kestrune::fandom
