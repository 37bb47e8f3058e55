/*
 * Renders values as debug text and supplies the typed reads, member look-up and equality of Value.
 * Text is built by recursion: append_debug writes scalars and lists itself and hands maps to
 * append_members, which calls it back for each member. Strings and map keys both pass through
 * append_quoted, which decodes UTF-8 to decide what needs escaping. One output string is passed
 * down by reference and only appended to.
 */
#include "config/value.h"

#include <cmath>

#include <fmt/format.h>

#include "config/float_text.h"

namespace kestrune::config {
namespace {

// Code points that print as nothing or move the text around: controls, the line and
// paragraph separators, zero-width and direction marks, the byte-order mark.
bool is_invisible(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || cp == 0x61C || cp == 0x180E ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) ||
           (cp >= 0x2066 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB);
}

// Decodes one UTF-8 sequence at s[i]; nothing for a malformed one.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
    // The index moves only on success, so after a failure the caller must step on itself. For the
    // bytes E2 82 AC, len is 3 and cp goes from 0x2 to 0x82 to 0x20AC.
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    char32_t cp = c;
    if (c >= 0x80) {
        if ((c & 0xE0) == 0xC0)
            len = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            len = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            len = 4, cp = c & 0x07;
        else
            return std::nullopt;
        // A sequence cut off by the end of the text would otherwise be read past the view.
        if (i + len > s.size()) return std::nullopt;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (cc & 0x3F);
        }
    }
    i += len;
    return cp;
}

void append_quoted(std::string& out, std::string_view s) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        const auto cp = next_code_point(s, i);
        if (!cp) {
            // Only text built in C++ can get here; readers accept valid UTF-8 alone.
            out += fmt::format("\\x{{{:02x}}}", static_cast<unsigned char>(s[start]));
            // Skips a single byte, so a valid character behind a bad lead byte survives: C3 41
            // gives \x{c3} and then A.
            i = start + 1;
            continue;
        }
        // The short escapes must be matched first: is_invisible also covers line feed, carriage
        // return, tab and zero, and would give them the hex form.
        switch (*cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (is_invisible(*cp))
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(*cp));
                else
                    out.append(s.substr(start, i - start));
        }
    }
    out.push_back('"');
}

// Declared ahead because maps and values print each other.
void append_members(std::string& out, const Value::Map& map);

void append_debug(std::string& out, const Value& value) {
    struct Visitor {
        std::string& out;
        void operator()(std::monostate) const { out += "Null"; }
        void operator()(const std::string& s) const {
            out += "String(";
            append_quoted(out, s);
            out += ')';
        }
        void operator()(std::int64_t n) const { out += fmt::format("Integer({})", n); }
        void operator()(double d) const { out += "Float(" + debug_float_text(d) + ")"; }
        void operator()(bool b) const { out += b ? "Boolean(true)" : "Boolean(false)"; }
        void operator()(const Value::List& list) const {
            out += "List([";
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i) out += ", ";
                append_debug(out, list[i]);
            }
            out += "])";
        }
        void operator()(const Value::Map& map) const {
            out += "Map(";
            append_members(out, map);
            out += ')';
        }
    };
    std::visit(Visitor{out}, value.storage());
}

void append_members(std::string& out, const Value::Map& map) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : map) {
        if (!first) out += ", ";
        first = false;
        append_quoted(out, key);
        out += ": ";
        append_debug(out, member);
    }
    out += '}';
}

}  // namespace

std::optional<std::int64_t> Value::as_integer() const {
    if (const auto* n = std::get_if<std::int64_t>(&v_)) return *n;
    return std::nullopt;
}

std::optional<double> Value::as_float() const {
    // Matches the stored type exactly, without conversion: an Integer 1 gives nothing here, not
    // 1.0.
    if (const auto* d = std::get_if<double>(&v_)) return *d;
    return std::nullopt;
}

std::optional<bool> Value::as_boolean() const {
    if (const auto* b = std::get_if<bool>(&v_)) return *b;
    return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
    const auto* map = as_map();
    if (!map) return nullptr;
    // The result points into the map, so it must not be used once that member is gone.
    const auto it = map->find(key);
    return it == map->end() ? nullptr : &it->second;
}

bool operator==(const Value& a, const Value& b) {
    // Integer 1 and Float 1.0 therefore differ, and the std::get below can rely on both sides
    // holding a double.
    if (a.kind() != b.kind()) return false;
    if (const auto* x = std::get_if<double>(&a.v_)) {
        const double y = std::get<double>(b.v_);
        // NaN counts as equal to NaN, so a value holding it equals its own copy. 0.0 equals -0.0,
        // although their debug texts differ.
        return *x == y || (std::isnan(*x) && std::isnan(y));
    }
    return a.v_ == b.v_;
}

std::string Value::debug_text() const {
    std::string out;
    append_debug(out, *this);
    return out;
}

std::string debug_text(const Document& document) {
    std::string out;
    // Goes straight to the members, so the outermost braces lack the Map( ) wrapper that nested
    // maps get.
    append_members(out, document);
    return out;
}

}  // namespace kestrune::config
