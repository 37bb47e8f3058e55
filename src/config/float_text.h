#pragma once
// The two written forms of a float: the shortest round-trip text of the YAML and JSON
// forms (1.0, 0.001, 1e16, 1.5e-7) and the debug form (1.0, 1e16, 1e-5, NaN, inf).

#include <string>

namespace kestrune::config {

// Shortest digits that read back as `d`, laid out with a fractional part for integral
// values and exponents outside 1e-5..1e16. `d` must be finite.
[[nodiscard]] std::string shortest_float_text(double d);

// Decimal form for magnitudes in [1e-4, 1e16) and zero, exponent form otherwise;
// NaN, inf and -inf for the special values.
[[nodiscard]] std::string debug_float_text(double d);

}  // namespace kestrune::config
