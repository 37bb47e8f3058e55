/*
 * Decides what an unquoted YAML text means by trying the readings in a fixed order and taking the
 * first that fits, with text as the last resort. Whole numbers go into the narrowest carrier that
 * holds them: a signed 64-bit integer, then PlainUnsigned, then the nearest double. The grammar is
 * checked character by character before std::from_chars computes a value, so neither the locale
 * nor spellings that from_chars alone would take, such as "inf", affect the outcome. The functions
 * share no state.
 */
#include "config/yaml_scalar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace kestrune::config {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

template <class Pred>
bool all_of(std::string_view s, Pred pred) {
    // Unlike std::all_of, an empty text fails, which keeps a lone "-" or "+" from passing as an
    // integer once its sign is cut off.
    if (s.empty()) return false;
    for (char c : s)
        if (!pred(c)) return false;
    return true;
}

// Compares exact spellings, so "TRUE" is in the list of booleans but "tRUE" ends up as text.
bool one_of(std::string_view text, std::initializer_list<std::string_view> words) {
    for (auto w : words)
        if (text == w) return true;
    return false;
}

// Hexadecimal digits to the nearest double, for integers beyond 64 bits.
double hex_to_double(std::string_view hex) {
    double d = 0;
    // In this format from_chars takes no "0x" prefix; the caller has already removed it.
    const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), d, std::chars_format::hex);
    (void)end;
    // A whole number can only overflow.
    if (ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
    return d;
}

std::optional<double> decimal_float(std::string_view text);

// from_chars has no octal format for floats, so the digits are rewritten as hexadecimal. For "17"
// the bits 001111 are padded to 00001111, which gives "0f", or 15.
double octal_to_double(std::string_view octal) {
    // Three bits per octal digit, regrouped four to a hexadecimal digit from the right.
    std::string bits;
    for (char c : octal) {
        const int v = c - '0';
        bits += static_cast<char>('0' + ((v >> 2) & 1));
        bits += static_cast<char>('0' + ((v >> 1) & 1));
        bits += static_cast<char>('0' + (v & 1));
    }
    while (bits.size() % 4) bits.insert(bits.begin(), '0');
    std::string hex;
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        const int v = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 + (bits[i + 3] - '0');
        hex += "0123456789abcdef"[v];
    }
    return hex_to_double(hex);
}

// Unsigned digits in `base`; beyond 64 bits the nearest float.
PlainScalar unsigned_in_base(std::string_view digits, int base) {
    std::uint64_t u = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), u, base);
    // The callers have checked that there is at least one digit and that all fit the base, so only
    // overflow can fail here. 0xffffffffffffffff still becomes a PlainUnsigned; one digit more,
    // 0x10000000000000000, drops to the float lines below.
    if (ec == std::errc() && end == digits.data() + digits.size()) {
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        return PlainUnsigned{u};
    }
    if (base == 16) return hex_to_double(digits);
    if (base == 8) return octal_to_double(digits);
    // A run of digits always matches the float grammar, so the fallback 0.0 is not reached.
    return decimal_float(digits).value_or(0.0);
}

// [-+]? [0-9]+
std::optional<PlainScalar> decimal_integer(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    if (!all_of(digits, is_digit)) return std::nullopt;
    if (!negative) return unsigned_in_base(digits, 10);
    // Parsed together with its sign, so that -9223372036854775808 fits; its magnitude alone would
    // exceed the signed range.
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc() && end == text.data() + text.size()) return n;
    // Below the signed range: the nearest float.
    return decimal_float(text).value_or(0.0);
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
std::optional<double> decimal_float(std::string_view text) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        // The sign is taken off because from_chars rejects a leading "+", and is put back at the
        // end, which also keeps "-0.0" a negative zero.
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    std::size_t i = 0;
    // Moves i past the digits and returns how many there were, zero if none.
    const auto digit_run = [&] {
        const std::size_t start = i;
        while (i < s.size() && is_digit(s[i])) ++i;
        return i - start;
    };
    const std::size_t int_digits = digit_run();
    std::size_t frac_digits = 0;
    bool has_point = false;
    if (i < s.size() && s[i] == '.') {
        has_point = true;
        ++i;
        frac_digits = digit_run();
    }
    // At least one digit is needed on either side of the point: "1." and ".5" are floats, "." and
    // ".e5" are not.
    if (int_digits == 0 && frac_digits == 0) return std::nullopt;
    if (int_digits == 0 && !has_point) return std::nullopt;
    const std::size_t mantissa_end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        // An exponent mark must be followed by digits, so "1e" and "1e+" stay text.
        if (digit_run() == 0) return std::nullopt;
    }
    // Anything left over makes the whole a text, as in "1.2.3" or "12px".
    if (i != s.size()) return std::nullopt;

    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // from_chars reports overflow and underflow with the same code and leaves d untouched, so the
    // direction has to be worked out from the digits.
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero: estimate where the first
        // significant digit sits.
        long long magnitude = 0;
        std::size_t k = 0;
        while (k < mantissa_end && (s[k] == '0' || s[k] == '.')) ++k;
        if (k == mantissa_end) {
            d = 0;
        } else {
            const std::size_t point = s.substr(0, mantissa_end).find('.');
            const std::size_t int_end = point == std::string_view::npos ? mantissa_end : point;
            // Places the first nonzero digit relative to the point. "123e400" gives 3, and 403
            // with its exponent, so infinity; "0.001e-400" gives -2, then -402, so zero.
            magnitude = k < int_end ? static_cast<long long>(int_end - k) : -static_cast<long long>(k - int_end - 1);
            if (mantissa_end < s.size()) {
                std::string_view exp = s.substr(mantissa_end + 1);
                const bool exp_negative = exp[0] == '-';
                if (exp[0] == '-' || exp[0] == '+') exp.remove_prefix(1);
                // Any exponent beyond a few thousand digits is already decisive.
                long long e = 0;
                // The cap keeps a very long exponent from overflowing the sum. The text after the
                // optional sign is known to be digits from the check above.
                for (char c : exp) e = std::min<long long>(e * 10 + (c - '0'), 1'000'000'000);
                magnitude += exp_negative ? -e : e;
            }
            d = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
    } else if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return negative ? -d : d;
}

}  // namespace

// The order carries meaning: integers are tried before floats, because the float grammar would
// also accept "12" and turn it into a double. An empty text is null.
PlainScalar resolve_plain_scalar(std::string_view text) {
    if (text.empty() || one_of(text, {"null", "Null", "NULL", "~"})) return PlainNull{};
    if (one_of(text, {"true", "True", "TRUE"})) return true;
    if (one_of(text, {"false", "False", "FALSE"})) return false;

    // The prefixes are lower case and take no sign, so "-0x1F" is text. A leading zero alone does
    // not mean octal: "017" is the decimal 17.
    if (text.size() > 2 && text[0] == '0' && text[1] == 'o' && all_of(text.substr(2), is_octal))
        return unsigned_in_base(text.substr(2), 8);
    if (text.size() > 2 && text[0] == '0' && text[1] == 'x' && all_of(text.substr(2), is_hex))
        return unsigned_in_base(text.substr(2), 16);
    if (auto integer = decimal_integer(text)) return *integer;

    std::string_view unsigned_part = text;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) unsigned_part.remove_prefix(1);
    // A sign is allowed before an infinity but not before NaN, which is compared with the full
    // text below; "-.nan" is text.
    if (one_of(unsigned_part, {".inf", ".Inf", ".INF"}))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (one_of(text, {".nan", ".NaN", ".NAN"})) return std::numeric_limits<double>::quiet_NaN();
    if (auto d = decimal_float(text)) return *d;
    return PlainText{};
}

}  // namespace kestrune::config
