/*
 * Writes a Document as one block-style YAML document by feeding libyaml's emitter events in the
 * order it demands: stream start, document start, the root mapping, then the matching ends. Values
 * are written by recursion over their variants. Strings pass through a step that asks the reader's
 * own scalar rules whether quotes are needed, so that "12" as a String and 12 as an Integer stay
 * distinct in the file. The output gathers in a string inside the Emitter, which serves a single
 * write.
 */
#include "config/yaml_writer.h"

#include <climits>
#include <cmath>
#include <memory>

#include <yaml.h>

#include "config/float_text.h"
#include "config/yaml_scalar.h"

namespace kestrune::config {
namespace {

// Line breaks other than the line feed read back as a line feed from a block scalar.
bool only_line_feed_breaks(std::string_view s) {
    // Looks at bytes, not characters. In valid UTF-8, C2 and E2 occur only as the first byte of a
    // character, so a match cannot begin in the middle of another one.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') return false;
        const auto c = static_cast<unsigned char>(s[i]);
        // U+0085 (C2 85), U+2028 and U+2029 (E2 80 A8/A9).
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) return false;
        if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
            return false;
    }
    return true;
}

class Emitter {
public:
    Emitter() {
        // A constructor cannot return an error, so a failure is remembered here; write reports it
        // and the destructor then skips the cleanup.
        ok_ = yaml_emitter_initialize(&emitter_) != 0;
        if (!ok_) return;
        // libyaml keeps this pointer for its callbacks, so the object must stay where it is; that
        // is why copying is deleted.
        yaml_emitter_set_output(&emitter_, &Emitter::write_handler, this);
        // Non-ASCII characters are written as they are instead of as escapes.
        yaml_emitter_set_unicode(&emitter_, 1);
        yaml_emitter_set_indent(&emitter_, 2);
        // A negative width means no limit, so long texts are not folded over several lines.
        yaml_emitter_set_width(&emitter_, -1);
    }
    ~Emitter() {
        if (ok_) yaml_emitter_delete(&emitter_);
    }
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    [[nodiscard]] Result<std::string> write(const Document& document) {
        if (!ok_) return fail("out of memory");
        yaml_event_t event;
        yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
        TRY_VOID(emit(event));
        // The last argument marks the start as implicit, so no "---" line is written; the document
        // end below does the same for "...".
        yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1);
        TRY_VOID(emit(event));
        TRY_VOID(write_map(document));
        yaml_document_end_event_initialize(&event, 1);
        TRY_VOID(emit(event));
        yaml_stream_end_event_initialize(&event);
        TRY_VOID(emit(event));
        // The emitter buffers its output. The flush pushes the remainder through write_handler,
        // and has to come before out_ is moved away.
        if (!yaml_emitter_flush(&emitter_)) return fail(error());
        return std::move(out_);
    }

private:
    static int write_handler(void* self, unsigned char* buffer, size_t size) {
        static_cast<Emitter*>(self)->out_.append(reinterpret_cast<const char*>(buffer), size);
        // Tells libyaml the write succeeded; zero would stop the emitter with an error.
        return 1;
    }

    std::string error() const { return emitter_.problem ? emitter_.problem : "YAML writer error"; }

    // Because the event is taken over, callers can fill the same variable again without releasing
    // it.
    Result<void> emit(yaml_event_t& event) {
        // The emitter takes the event over, also when it fails.
        if (!yaml_emitter_emit(&emitter_, &event)) return fail(error());
        return ok();
    }

    Result<void> scalar(std::string_view text, yaml_scalar_style_t style) {
        // libyaml takes the length as an int, so a longer text must be turned away before the cast
        // below.
        if (text.size() > static_cast<std::size_t>(INT_MAX)) return fail("text too long for the YAML writer");
        yaml_event_t event;
        // The two ones allow the tag to be left out both for plain and for quoted style, so no tag
        // is written and the style alone tells the reader what the scalar is.
        if (!yaml_scalar_event_initialize(&event, nullptr, nullptr, reinterpret_cast<const yaml_char_t*>(text.data()),
                                          static_cast<int>(text.size()), 1, 1, style))
            return fail("the YAML writer takes only valid UTF-8 text");
        return emit(event);
    }

    // For null, numbers and booleans: these must stay unquoted, or they would read back as
    // strings.
    Result<void> plain(std::string_view text) { return scalar(text, YAML_PLAIN_SCALAR_STYLE); }

    // Texts that would read as a null, a boolean or a number are quoted; texts with line
    // feeds become literal blocks. libyaml itself quotes anything that cannot stay plain
    // and falls back to double quotes where a block or single quotes cannot carry it.
    Result<void> text(const std::string& s) {
        if (s.find('\n') != std::string::npos && only_line_feed_breaks(s)) return scalar(s, YAML_LITERAL_SCALAR_STYLE);
        // Covers strings such as "true", "12" and "~", and also the empty string, which would read
        // back as null without its quotes.
        if (!reads_as_text(s)) return scalar(s, YAML_SINGLE_QUOTED_SCALAR_STYLE);
        // Leaves the choice to libyaml, which prefers plain where the text permits it.
        return scalar(s, YAML_ANY_SCALAR_STYLE);
    }

    // Serves the root document and nested maps alike. The emitter tells keys from values by
    // position alone, so each key has to be followed by exactly one value.
    Result<void> write_map(const Value::Map& map) {
        yaml_event_t event;
        yaml_mapping_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE);
        TRY_VOID(emit(event));
        for (const auto& [key, member] : map) {
            TRY_VOID(text(key));
            TRY_VOID(write_value(member));
        }
        yaml_mapping_end_event_initialize(&event);
        return emit(event);
    }

    Result<void> write_value(const Value& value) {
        struct Visitor {
            Emitter& e;
            Result<void> operator()(std::monostate) const { return e.plain("null"); }
            Result<void> operator()(const std::string& s) const { return e.text(s); }
            Result<void> operator()(std::int64_t n) const { return e.plain(std::to_string(n)); }
            Result<void> operator()(double d) const {
                // NaN is tested apart from the infinities because d > 0 is false for it, so the
                // sign test below could not tell it from negative infinity.
                if (std::isnan(d)) return e.plain(".nan");
                if (std::isinf(d)) return e.plain(d > 0 ? ".inf" : "-.inf");
                return e.plain(shortest_float_text(d));
            }
            Result<void> operator()(bool b) const { return e.plain(b ? "true" : "false"); }
            Result<void> operator()(const Value::List& list) const {
                yaml_event_t event;
                yaml_sequence_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE);
                TRY_VOID(e.emit(event));
                for (const auto& element : list) TRY_VOID(e.write_value(element));
                yaml_sequence_end_event_initialize(&event);
                return e.emit(event);
            }
            Result<void> operator()(const Value::Map& map) const { return e.write_map(map); }
        };
        return std::visit(Visitor{*this}, value.storage());
    }

    yaml_emitter_t emitter_{};
    bool ok_ = false;
    std::string out_;
};

}  // namespace

// A fresh Emitter for each call, so no output or emitter state carries over from one write to the
// next.
Result<std::string> write_config_yaml(const Document& document) { return Emitter().write(document); }

}  // namespace kestrune::config
