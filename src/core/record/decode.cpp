// The table-driven decoder: RapidJSON's SAX reader tokenizes (iteratively, so skipped
// values of any depth cost no native stack) and this handler walks the record tables,
// writing each value straight into its member. No document tree is built; values of
// undeclared keys are validated by the reader and dropped.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <nlohmann/json.hpp>

#include "core/record/codec.h"
#include "core/record/messages.h"
#include "core/text.h"

namespace kestrune::record::detail {

namespace {

// Records, lists and untyped values nest at most this deep; skipped values have no limit.
constexpr std::size_t kMaxDepth = 127;

constexpr unsigned kReaderFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag |
                                  rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A record may arrive as an object, matched by key, or as an array, matched by field position;
// hence two kinds for one record type.
enum class FrameKind : std::uint8_t { RecordObject, RecordArray, List, AnyObject, AnyArray };

// One container that is open and being written. The bottom frame is the root container and the
// last one receives the next value; skipped containers get no frame.
struct Frame {
    FrameKind kind = FrameKind::RecordObject;
    const TypeDesc* type = nullptr;      // the list's type (List)
    const RecordTable* table = nullptr;  // RecordObject, RecordArray
    void* target = nullptr;              // the record, the std::vector or the Json
    // One bit per table position, so a record read in object form can have at most 64 fields.
    std::uint64_t seen = 0;              // RecordObject: keys met so far, by position
    std::size_t index = 0;               // RecordArray: position of the next element
    // Set by Key and read by next_slot when the member's value begins.
    const Field* pending = nullptr;      // RecordObject: the current member's key (null: skip it)
    std::string key;                     // AnyObject: the current member's key
};

// Where the next value goes.
struct Slot {
    const TypeDesc* type = nullptr;  // null: skip the value
    void* target = nullptr;
    bool secret = false;
};

// A number as the reader saw it: the lexeme decides between integer and float.
struct Number {
    // Signed is tried first, so Unsigned means above the signed 64-bit maximum. For example, 5 is
    // Signed, 18446744073709551615 is Unsigned, 18446744073709551616 is BigInteger and 5.0 is
    // Float. The member f is filled for Float and BigInteger, and for the others only when a float
    // is wanted.
    enum Class : std::uint8_t { Signed, Unsigned, BigInteger, Float } cls;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double f = 0;
    std::string_view lexeme;
};

// The SAX handler. A value callback first leaves if it is inside a skipped value, then asks
// next_slot where the value goes, writes it or opens a frame, and reports completion through
// value_done. Returning false stops the reader, and fail has by then stored the message and its
// position.
class Decoder {
public:
    // The stream must be the one the reader consumes, over the same bytes as input, because error
    // positions and the look-ahead of refuse_surplus combine the two. Both must outlive the
    // decoder.
    Decoder(std::string_view input, const rapidjson::MemoryStream& stream, const TypeDesc* root_type, void* root)
        : input_(input), stream_(stream), root_type_(root_type), root_(root) {
        stack_.reserve(16);
    }

    bool failed() const { return failed_; }
    const std::string& message() const { return message_; }
    std::size_t error_end() const { return error_end_; }

    // SAX callbacks. With numbers read as strings, RapidJSON calls RawNumber only.
    bool Null() {
        bracket_ = 0;
        // A scalar inside a skipped container does not reach value_done: the enclosing frame
        // advances once, when the outermost skipped bracket closes.
        if (skip_depth_ > 0) return true;
        Slot slot;
        if (!next_slot(slot)) return false;
        if (!slot.type) return value_done();
        switch (slot.type->kind) {
            case Kind::Any: *static_cast<Json*>(slot.target) = nullptr; return value_done();
            case Kind::Unit: return value_done();
            default: return invalid_type("null", slot.type);
        }
    }

    bool Bool(bool b) {
        bracket_ = 0;
        if (skip_depth_ > 0) return true;
        Slot slot;
        if (!next_slot(slot)) return false;
        if (!slot.type) return value_done();
        switch (slot.type->kind) {
            case Kind::Bool: *static_cast<bool*>(slot.target) = b; return value_done();
            case Kind::Any: *static_cast<Json*>(slot.target) = b; return value_done();
            default: return invalid_type(found(slot, "boolean", b ? "`true`" : "`false`"), slot.type);
        }
    }

    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(std::int64_t) { return false; }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }

    bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
        bracket_ = 0;
        if (skip_depth_ > 0) return true;
        Slot slot;
        if (!next_slot(slot)) return false;
        if (!slot.type) return value_done();
        Number n;
        // The range check comes before the kind check, so 1e400 is reported as out of range even
        // for a text key. Passing true for a float key makes an integer such as 3 fill n.f as
        // well.
        if (!classify(std::string_view(str, length), slot.type->kind == Kind::F64, n))
            return fail("number out of range");
        switch (slot.type->kind) {
            case Kind::I32:
            case Kind::I64: {
                // The spelling decides, not the value: 1.0 and 1e2 are type errors for an integer
                // key.
                if (n.cls == Number::Float) return invalid_type(found_number(slot, n), slot.type);
                const bool wide = slot.type->kind == Kind::I64;
                const std::int64_t lo =
                    wide ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int32_t>::min();
                const std::int64_t hi =
                    wide ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int32_t>::max();
                // Unsigned and BigInteger fit neither width, and n.i is meaningful only for
                // Signed, so the class is tested first. For a 32-bit key, 2147483648 is Signed but
                // above hi, 2147483647, and gives an invalid value error rather than a type error.
                if (n.cls != Number::Signed || n.i < lo || n.i > hi)
                    return fail(fmt::format("invalid value: {}, expected {}", found_number(slot, n),
                                            expecting_text(slot.type)));
                if (wide)
                    *static_cast<std::int64_t*>(slot.target) = n.i;
                else
                    *static_cast<std::int32_t*>(slot.target) = static_cast<std::int32_t>(n.i);
                return value_done();
            }
            case Kind::F64: *static_cast<double*>(slot.target) = n.f; return value_done();
            case Kind::Any: {
                Json& j = *static_cast<Json*>(slot.target);
                switch (n.cls) {
                    case Number::Signed: j = n.i; break;
                    case Number::Unsigned: j = n.u; break;
                    // Covers Float and BigInteger; an integer beyond 64 bits is kept as the
                    // nearest double and may lose digits.
                    default: j = n.f; break;
                }
                return value_done();
            }
            default: return invalid_type(found_number(slot, n), slot.type);
        }
    }

    bool String(const char* str, rapidjson::SizeType length, bool) {
        bracket_ = 0;
        if (skip_depth_ > 0) return true;
        Slot slot;
        if (!next_slot(slot)) return false;
        if (!slot.type) return value_done();
        const std::string_view s(str, length);
        switch (slot.type->kind) {
            case Kind::Text:
                // Runs on the text after its escapes were decoded, so it also covers characters
                // that came from an escape.
                if (!text::is_valid_utf8(s)) return fail("invalid unicode code point");
                static_cast<std::string*>(slot.target)->assign(s);
                return value_done();
            case Kind::Any:
                if (!text::is_valid_utf8(s)) return fail("invalid unicode code point");
                *static_cast<Json*>(slot.target) = std::string(s);
                return value_done();
            default: return invalid_type(found(slot, "string", text::debug_quote(s)), slot.type);
        }
    }

    bool StartObject() {
        bracket_ = 1;
        if (skip_depth_ > 0) {
            ++skip_depth_;
            return true;
        }
        Slot slot;
        if (!next_slot(slot)) return false;
        if (!slot.type) return start_skip();
        switch (slot.type->kind) {
            case Kind::Record: return push(FrameKind::RecordObject, slot.type, slot.type->record(), slot.target);
            case Kind::Any:
                *static_cast<Json*>(slot.target) = Json::object();
                return push(FrameKind::AnyObject, slot.type, nullptr, slot.target);
            default: return invalid_type("map", slot.type);
        }
    }

    bool Key(const char* str, rapidjson::SizeType length, bool) {
        bracket_ = 0;
        if (skip_depth_ > 0) return true;
        // Keys arrive only between the start and end of an object, and skipped objects returned
        // above, so the top frame exists and is an object frame.
        Frame& top = stack_.back();
        const std::string_view key(str, length);
        if (top.kind == FrameKind::AnyObject) {
            if (!text::is_valid_utf8(key)) return fail("invalid unicode code point");
            top.key.assign(key);
            return true;
        }
        // RecordObject: the only other frame that holds keys.
        top.pending = nullptr;
        // The pending field was cleared first, so an undeclared key finds nothing and its value is
        // skipped instead of overwriting the previous member. The loop position doubles as the bit
        // number in seen.
        const auto fields = top.table->fields;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name.size() != key.size() || fields[i].name != key) continue;
            const std::uint64_t bit = std::uint64_t{1} << i;
            // Only declared keys are tracked: an undeclared key may repeat, and in an untyped
            // object the last value of a repeated key wins.
            if (top.seen & bit) return fail(fmt::format("duplicate field `{}`", fields[i].name));
            top.seen |= bit;
            top.pending = &fields[i];
            break;
        }
        return true;
    }

    bool EndObject(rapidjson::SizeType) {
        bracket_ = 1;
        // Only the bracket that brings the depth back to zero ends the skipped value. For an
        // undeclared key holding [{}], the depth goes 1, 2, 1, 0, and value_done runs once.
        if (skip_depth_ > 0) return --skip_depth_ == 0 ? value_done() : true;
        const Frame& top = stack_.back();
        if (top.kind == FrameKind::RecordObject) {
            const auto fields = top.table->fields;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // Fields are checked in declared order, so the first missing one in the table is
                // named. An absent field that is not required keeps what the target already held.
                if (fields[i].presence == Presence::Required && !(top.seen & (std::uint64_t{1} << i)))
                    return fail(fmt::format("missing field `{}`", fields[i].name));
            }
        }
        // The pop must come before value_done, which advances the parent frame. The reference top
        // is invalid from here on.
        stack_.pop_back();
        return value_done();
    }

    bool StartArray() {
        bracket_ = 1;
        if (skip_depth_ > 0) {
            ++skip_depth_;
            return true;
        }
        Slot slot;
        if (!next_slot(slot)) return false;
        if (!slot.type) return start_skip();
        switch (slot.type->kind) {
            case Kind::Record: {
                const RecordTable* table = slot.type->record();
                if (!push(FrameKind::RecordArray, slot.type, table, slot.target)) return false;
                // With no fields, no element will ever complete and trigger the surplus check, so
                // it runs at the opening bracket: [] is accepted and [1] is refused.
                return table->fields.empty() ? refuse_surplus(false) : true;
            }
            case Kind::List: return push(FrameKind::List, slot.type, nullptr, slot.target);
            case Kind::Any:
                *static_cast<Json*>(slot.target) = Json::array();
                return push(FrameKind::AnyArray, slot.type, nullptr, slot.target);
            default: return invalid_type("sequence", slot.type);
        }
    }

    bool EndArray(rapidjson::SizeType) {
        bracket_ = 1;
        if (skip_depth_ > 0) return --skip_depth_ == 0 ? value_done() : true;
        const Frame& top = stack_.back();
        if (top.kind == FrameKind::RecordArray) {
            const auto fields = top.table->fields;
            // The length reported is the position of the first absent required field, not the
            // number of elements read. With one element read, field 1 defaulted and field 2
            // required, it says 2.
            for (std::size_t i = top.index; i < fields.size(); ++i) {
                if (fields[i].presence == Presence::Required)
                    return fail(fmt::format("invalid length {}, expected {}", i, length_text(*top.table)));
            }
        }
        stack_.pop_back();
        return value_done();
    }

private:
    // The value of an undeclared key: its brackets are only counted from here on.
    bool start_skip() {
        // No frame is pushed, which is why the depth limit does not apply to skipped values.
        skip_depth_ = 1;
        return true;
    }

    // Call it exactly once per value that is not skipped: for lists and untyped arrays it appends
    // the element that the value then fills. When it returns false, the error has been recorded.
    bool next_slot(Slot& slot) {
        if (stack_.empty()) {
            slot = Slot{root_type_, root_};
            return true;
        }
        Frame& top = stack_.back();
        switch (top.kind) {
            case FrameKind::RecordObject:
                if (top.pending)
                    slot =
                        Slot{top.pending->type(), top.pending->access(top.target), top.pending->secret == Secret::Yes};
                else
                    slot = Slot{};
                return true;
            case FrameKind::RecordArray: {
                // Keeps the index within the table; refuse_surplus normally stops a surplus
                // element before its callback.
                if (top.index >= top.table->fields.size()) return fail("trailing characters");
                const Field& f = top.table->fields[top.index];
                slot = Slot{f.type(), f.access(top.target), f.secret == Secret::Yes};
                return true;
            }
            case FrameKind::List: {
                // Growing the vector may move its earlier elements. That is harmless because a
                // list grows only while its frame is on top, when no frame points into an earlier
                // element any more.
                slot = Slot{top.type->element(), top.type->emplace_back(top.target)};
                return true;
            }
            case FrameKind::AnyArray: {
                Json& j = *static_cast<Json*>(top.target);
                // A null placeholder gives the value an address to be written to; the callback
                // then replaces it.
                j.push_back(nullptr);
                slot = Slot{any_type(), &j.back()};
                return true;
            }
            case FrameKind::AnyObject: {
                Json& j = *static_cast<Json*>(top.target);
                // Creates the member or finds the existing one, so a repeated key is overwritten.
                slot = Slot{any_type(), &j[top.key]};
                return true;
            }
        }
        return false;
    }

    bool push(FrameKind kind, const TypeDesc* type, const RecordTable* table, void* target) {
        // The root container counts as the first level, so 127 nested frames are accepted and the
        // 128th is refused.
        if (stack_.size() + 1 > kMaxDepth) return fail("recursion limit exceeded");
        Frame& frame = stack_.emplace_back();
        frame.kind = kind;
        frame.type = type;
        frame.table = table;
        frame.target = target;
        return true;
    }

    // Called when a value (scalar, or a container at its end) is complete.
    bool value_done() {
        if (stack_.empty()) return true;
        Frame& top = stack_.back();
        // Only array-form records track a position. It moves when an element is complete, so a
        // nested container counts once, at its closing bracket.
        if (top.kind == FrameKind::RecordArray && ++top.index == top.table->fields.size()) return refuse_surplus(true);
        return true;
    }

    // An array-form record holding all its keys must end here; the surplus element is
    // refused where it starts, before the reader looks into it.
    bool refuse_surplus(bool after_element) {
        // Looks ahead in the input without moving the reader. For a record of two fields and [1,
        // 2, 3], five bytes are consumed after the 2; the comma is at offset 5 and the 3 at offset
        // 7, so the error is placed at column 8.
        std::size_t pos = consumed();
        while (pos < input_.size() && is_json_space(input_[pos])) ++pos;
        // A closing bracket is the proper end, and an exhausted input is left for the reader to
        // report.
        if (pos >= input_.size() || input_[pos] == ']') return true;
        if (after_element) {
            if (input_[pos] != ',') return true;  // the reader reports what is wrong there
            ++pos;
            while (pos < input_.size() && is_json_space(input_[pos])) ++pos;
        }
        return fail("trailing characters", std::min(pos + 1, input_.size()));
    }

    bool invalid_type(std::string_view found, const TypeDesc* expected) {
        return fail(invalid_type_text(found, expecting_text(expected)));
    }

    // Bytes read so far, the current token included. The reader calls the bracket
    // callbacks before it takes the bracket, every other one after its token.
    std::size_t consumed() const { return stream_.Tell() + bracket_; }

    bool fail(std::string message) { return fail(std::move(message), consumed()); }
    bool fail(std::string message, std::size_t end) {
        // Returns false so that a callback can pass it straight on, which makes the reader stop;
        // the first error is therefore the one kept.
        failed_ = true;
        message_ = std::move(message);
        error_end_ = end;
        return false;
    }

    // Integers need their float value only for a float key, or when beyond 64 bits.
    static bool classify(std::string_view lexeme, bool want_float, Number& n) {
        n.lexeme = lexeme;
        const char* first = lexeme.data();
        const char* last = first + lexeme.size();
        if (lexeme.find_first_of(".eE") != std::string_view::npos) {
            n.cls = Number::Float;
            return parse_double(lexeme, n.f);
        }
        // An overflowing lexeme leaves n.i unchanged and falls through to the next branch. A
        // negative number below the signed minimum, such as -9223372036854775809, skips the
        // unsigned attempt and becomes BigInteger.
        if (std::from_chars(first, last, n.i).ec == std::errc{}) {
            n.cls = Number::Signed;
        } else if (lexeme.front() != '-' && std::from_chars(first, last, n.u).ec == std::errc{}) {
            n.cls = Number::Unsigned;
        } else {
            n.cls = Number::BigInteger;
            return parse_double(lexeme, n.f);
        }
        return want_float ? parse_double(lexeme, n.f) : true;
    }

    // False when the number is beyond the float range; numbers too small become zero.
    static bool parse_double(std::string_view lexeme, double& out) {
        const char* first = lexeme.data();
        const char* last = first + lexeme.size();
        const auto r = std::from_chars(first, last, out);
        if (r.ec == std::errc{}) return true;
        // from_chars gives the same error for too large and too small, so the magnitude decides:
        // 1e400 yields 401 and is refused, while 1e-400 yields -399 and becomes zero with its sign
        // kept.
        if (decimal_magnitude(lexeme) > 0) return false;
        out = lexeme.front() == '-' ? -0.0 : 0.0;
        return true;
    }

    // Roughly the decimal exponent of the number's leading digit (positive: large).
    static long long decimal_magnitude(std::string_view lexeme) {
        // Counts the digits before the decimal point once the exponent is applied. For 0.001e5 the
        // two zeros after the point give -2 and the exponent adds 5, making 3, as in 100.
        std::size_t i = lexeme.front() == '-' ? 1 : 0;
        long long magnitude = 0;
        bool leading = true;
        for (; i < lexeme.size() && lexeme[i] >= '0' && lexeme[i] <= '9'; ++i) {
            if (lexeme[i] != '0') leading = false;
            if (!leading) ++magnitude;
        }
        if (i < lexeme.size() && lexeme[i] == '.') {
            for (++i; i < lexeme.size() && lexeme[i] >= '0' && lexeme[i] <= '9'; ++i) {
                // Once a nonzero digit has been met, further fraction digits cannot change the
                // magnitude.
                if (!leading) continue;
                if (lexeme[i] != '0')
                    leading = false;
                else
                    --magnitude;
            }
        }
        long long exponent = 0;
        if (i < lexeme.size() && (lexeme[i] == 'e' || lexeme[i] == 'E')) {
            ++i;
            bool negative = false;
            if (i < lexeme.size() && (lexeme[i] == '+' || lexeme[i] == '-')) negative = lexeme[i++] == '-';
            // The cap keeps a very long exponent from overflowing the integer, while staying far
            // beyond what a double can hold.
            for (; i < lexeme.size(); ++i) exponent = std::min<long long>(exponent * 10 + (lexeme[i] - '0'), 1'000'000);
            if (negative) exponent = -exponent;
        }
        return magnitude + exponent;
    }

    // F, the description of what was found; only its kind for a secret key.
    static std::string found(const Slot& slot, std::string_view kind, std::string_view value) {
        return slot.secret ? std::string(kind) : fmt::format("{} {}", kind, value);
    }

    static std::string found_number(const Slot& slot, const Number& n) {
        // Floats are described by their parsed value, integers by their own digits, so one beyond
        // 64 bits is quoted exactly. The integer -0 is shown as 0.
        if (n.cls == Number::Float) return slot.secret ? "floating point" : found_float(n.f);
        return found(slot, "integer", fmt::format("`{}`", n.lexeme == "-0" ? std::string_view("0") : n.lexeme));
    }

    std::string_view input_;
    const rapidjson::MemoryStream& stream_;
    const TypeDesc* root_type_;
    void* root_;
    std::vector<Frame> stack_;
    // Open brackets within the value being skipped; zero means that values are being stored.
    std::size_t skip_depth_ = 0;
    // One during a bracket callback, otherwise zero. When {} lacks a required field, the stream
    // stands at 1 as the closing brace is reported, and adding 1 places the error at column 2.
    std::size_t bracket_ = 0;
    bool failed_ = false;
    std::string message_;
    std::size_t error_end_ = 0;
};

// The reader's own messages for malformed JSON.
std::string_view reader_message(rapidjson::ParseErrorCode code, bool at_end) {
    using namespace rapidjson;
    // When the input ran out, the reader's code tells which construct was left open: the body [1
    // fails on a missing comma or bracket and is reported as an unfinished list.
    if (at_end) {
        switch (code) {
            case kParseErrorObjectMissName:
            case kParseErrorObjectMissColon:
            case kParseErrorObjectMissCommaOrCurlyBracket: return "EOF while parsing an object";
            case kParseErrorArrayMissCommaOrSquareBracket: return "EOF while parsing a list";
            case kParseErrorStringMissQuotationMark:
            case kParseErrorStringEscapeInvalid:
            case kParseErrorStringUnicodeEscapeInvalidHex: return "EOF while parsing a string";
            default: return "EOF while parsing a value";
        }
    }
    switch (code) {
        case kParseErrorDocumentEmpty: return "EOF while parsing a value";
        case kParseErrorDocumentRootNotSingular: return "trailing characters";
        case kParseErrorValueInvalid: return "expected value";
        case kParseErrorObjectMissName: return "key must be a string";
        case kParseErrorObjectMissColon: return "expected `:`";
        case kParseErrorObjectMissCommaOrCurlyBracket: return "expected `,` or `}`";
        case kParseErrorArrayMissCommaOrSquareBracket: return "expected `,` or `]`";
        case kParseErrorStringUnicodeEscapeInvalidHex:
        case kParseErrorStringEscapeInvalid: return "invalid escape";
        case kParseErrorStringUnicodeSurrogateInvalid: return "invalid unicode code point";
        case kParseErrorStringMissQuotationMark:  // a NUL byte inside the string
            return "control character (\\u0000-\\u001F) found while parsing a string";
        case kParseErrorStringInvalidEncoding: return "invalid UTF-8 in a string";
        case kParseErrorNumberTooBig: return "number out of range";
        case kParseErrorNumberMissFraction:
        case kParseErrorNumberMissExponent: return "invalid number";
        default: return "malformed JSON";
    }
}

}  // namespace

std::string with_position(std::string_view message, std::string_view input, std::size_t end) {
    // Callers may pass one more than the last offset, so the count is clamped to the input.
    end = std::min(end, input.size());
    const std::string_view consumed = input.substr(0, end);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(consumed.begin(), consumed.end(), '\n'));
    const std::size_t last_break = consumed.rfind('\n');
    const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
    return fmt::format("{} at line {} column {}", message, line, end - line_start);
}

// The type must describe the object behind out, since the void pointer carries no check. After an
// error that object may be partly filled, and decode_document then returns only the error.
Result<void> decode_into(std::string_view body, const TypeDesc* type, void* out) {
    rapidjson::MemoryStream stream(body.data(), body.size());
    Decoder decoder(body, stream, type, out);
    rapidjson::Reader reader;
    const rapidjson::ParseResult parsed = reader.Parse<kReaderFlags>(stream, decoder);
    // Must be tested before the reader's result: a callback that returns false also makes the
    // parse fail, and the reader's code for that would hide the decoder's message.
    if (decoder.failed()) return fail(with_position(decoder.message(), body, decoder.error_end()));
    if (parsed.IsError()) {
        const std::size_t offset = parsed.Offset();
        const bool at_end = offset >= body.size();
        // The reader reports a raw control character in a string as a bad escape.
        if (!at_end && parsed.Code() == rapidjson::kParseErrorStringEscapeInvalid &&
            static_cast<unsigned char>(body[offset]) < 0x20)
            return fail(
                with_position(reader_message(rapidjson::kParseErrorStringMissQuotationMark, false), body, offset + 1));
        // Past the end there is no offending byte to include, so the offset is used as it is.
        return fail(with_position(reader_message(parsed.Code(), at_end), body, at_end ? offset : offset + 1));
    }
    // The reader stopped after the root value, and only whitespace may follow. The body null x is
    // refused at column 6.
    std::size_t pos = stream.Tell();
    while (pos < body.size() && is_json_space(body[pos])) ++pos;
    if (pos < body.size()) return fail(with_position("trailing characters", body, pos + 1));
    return ok();
}

}  // namespace kestrune::record::detail
