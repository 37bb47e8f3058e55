#include "config/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kestrune::config {
namespace {

// The shortest decimal digits of a finite non-zero |d| and the exponent of the first one:
// |d| = 0.DIGITS * 10^point, so 1234.5 gives "12345" and 4.
struct Decimal {
    std::string digits;
    int point = 0;
};

Decimal shortest_decimal(double d) {
    char buf[64];
    // Scientific form of the shortest round-trip text: "d.ddde±XX".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
    (void)ec;
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    const auto e = text.find('e');
    Decimal out;
    for (char c : text.substr(0, e))
        if (c != '.') out.digits.push_back(c);
    int exponent = 0;
    std::string_view exp_text = text.substr(e + 1);
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    out.point = exponent + 1;
    return out;
}

std::string exponent_form(const Decimal& dec) {
    std::string out(1, dec.digits[0]);
    if (dec.digits.size() > 1) {
        out.push_back('.');
        out.append(dec.digits, 1);
    }
    out.push_back('e');
    out += std::to_string(dec.point - 1);
    return out;
}

// Digits with the decimal point at `point`, always with at least one fractional digit.
std::string decimal_form(const Decimal& dec) {
    const int n = static_cast<int>(dec.digits.size());
    std::string out;
    if (dec.point <= 0) {
        out = "0.";
        out.append(static_cast<std::size_t>(-dec.point), '0');
        out += dec.digits;
    } else if (dec.point >= n) {
        out = dec.digits;
        out.append(static_cast<std::size_t>(dec.point - n), '0');
        out += ".0";
    } else {
        out = dec.digits.substr(0, static_cast<std::size_t>(dec.point));
        out.push_back('.');
        out.append(dec.digits, static_cast<std::size_t>(dec.point));
    }
    return out;
}

}  // namespace

std::string shortest_float_text(double d) {
    const std::string sign = std::signbit(d) ? "-" : "";
    if (d == 0) return sign + "0.0";
    const Decimal dec = shortest_decimal(d);
    // Plain decimals while the point sits within 16 digits left of the first digit and
    // 5 zeros right of it: 1e15 is 1000000000000000.0, 1e16 is 1e16, 1e-5 is 0.00001.
    if (dec.point > -5 && dec.point <= 16) return sign + decimal_form(dec);
    return sign + exponent_form(dec);
}

std::string debug_float_text(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    const std::string sign = std::signbit(d) ? "-" : "";
    const double magnitude = std::fabs(d);
    if (magnitude == 0) return sign + "0.0";
    const Decimal dec = shortest_decimal(d);
    if (magnitude >= 1e-4 && magnitude < 1e16) return sign + decimal_form(dec);
    return sign + exponent_form(dec);
}

}  // namespace kestrune::config
