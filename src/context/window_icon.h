#pragma once
// The default window icon: raw pixels, 4 bytes each (red, green, blue, alpha), rows top to
// bottom without padding. The bytes are a constant of the executable, converted from the logo
// picture when the program is built; a view of them is all anyone holds.

#include <span>

namespace kestrune::context {

struct WindowIcon {
    std::span<const unsigned char> rgba;
    int width = 0;
    int height = 0;
};

// Defined by the source file that the build generates from the picture.
[[nodiscard]] WindowIcon default_window_icon();

}  // namespace kestrune::context
