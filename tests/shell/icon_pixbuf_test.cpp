// The window "main" is given the default icon as a picture over the executable's own bytes.

#include <vector>

#include <gtest/gtest.h>

#include "context/window_icon.h"
#include "shell/icon_pixbuf.h"

namespace kestrune::shell {
namespace {

// The stride of 1024 is 256 pixels times 4 bytes with no padding between rows. The pixel pointer
// must equal the icon's own, so the pixbuf borrows that memory and the bytes have to outlive it.
TEST(IconPixbuf, ShowsTheDefaultIconInPlaceAt256By256) {
    const context::WindowIcon icon = context::default_window_icon();
    GdkPixbuf* pixbuf = icon_pixbuf(icon);
    ASSERT_NE(pixbuf, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 256);
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 256);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
    EXPECT_EQ(gdk_pixbuf_get_n_channels(pixbuf), 4);
    EXPECT_EQ(gdk_pixbuf_get_rowstride(pixbuf), 1024);
    EXPECT_EQ(gdk_pixbuf_read_pixels(pixbuf), icon.rgba.data());  // no copy
    g_object_unref(pixbuf);
}

TEST(IconPixbuf, RefusesAnIconWhoseBytesDoNotMatchItsSize) {
    const std::vector<unsigned char> bytes(4 * 4 * 4, 255);
    const std::span<const unsigned char> all(bytes);
    struct Case {
        std::span<const unsigned char> rgba;
        int width, height;
    };
    // Only the first case fits: 4 x 4 pixels at 4 bytes each is 64. The others are one byte short,
    // 16 bytes too long, or have no area. The pair -4, -4 matters because its product is also 64,
    // so checking the byte count alone would accept it.
    for (const Case& c : {Case{all, 4, 4}, Case{all.first(63), 4, 4}, Case{all, 4, 3}, Case{all, 0, 0},
                          Case{all, -4, -4}, Case{{}, 0, 0}}) {
        GdkPixbuf* pixbuf = icon_pixbuf(context::WindowIcon{c.rgba, c.width, c.height});
        EXPECT_EQ(pixbuf != nullptr, c.width == 4 && c.height == 4 && c.rgba.size() == 64)
            << c.rgba.size() << " " << c.width << "x" << c.height;
        if (pixbuf) g_object_unref(pixbuf);
    }
}

}  // namespace
}  // namespace kestrune::shell
