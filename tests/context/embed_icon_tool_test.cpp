// The icon converter stops the build on a picture that is not a 256 x 256 opaque one, and
// writes out the pixels of one that is.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "support/process.h"

namespace kestrune::context {
namespace {

namespace fs = std::filesystem;

// Runs the icon converter as a separate process on PNG files drawn for the purpose, and judges it
// by its exit code and the C++ source it writes. Each test makes a temporary directory, draws its
// pictures there with write_png and passes the tool an input and an output path. Refused pictures
// must leave no output; for accepted ones the numbers are read back out of the generated array and
// compared with the colours drawn.
const char* const kTool = KESTRUNE_BINARY_DIR "/tools/embed-icon/kestrune-embed-icon";

// Owns a directory for the length of a test. mkdtemp replaces the X characters in the buffer
// itself; if it fails, path stays empty, which the tests check and the destructor skips. Removal
// errors go into ec, so the destructor does not throw.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "kestrune-icon-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// A picture filled with one colour, the pixel at (1, 0) set to another.
void write_png(const fs::path& file, int width, int height, bool alpha, guint32 fill, guint32 marked) {
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
    ASSERT_NE(p, nullptr);
    gdk_pixbuf_fill(p, fill);
    // Moving on by one pixel's worth of bytes, three or four, gives (1, 0) in the top row.
    guchar* px = gdk_pixbuf_get_pixels(p) + gdk_pixbuf_get_n_channels(p);
    // Colours are written as 0xRRGGBBAA. For 0x123456ff the shifts 24, 16, 8 and 0 give 0x12,
    // 0x34, 0x56 and 0xff; without an alpha channel the loop ends after blue.
    for (int c = 0; c < gdk_pixbuf_get_n_channels(p); ++c) px[c] = static_cast<guchar>(marked >> (24 - 8 * c));
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(p, file.c_str(), "png", &error, nullptr);
    // Released before the assertion, which returns from this function on failure.
    g_object_unref(p);
    ASSERT_TRUE(saved) << (error ? error->message : "");
}

TEST(EmbedIconTool, RefusesAPictureOfAnotherSizeOrWithTransparency) {
    struct Case {
        const char* name;
        int width, height;
        bool alpha;
        guint32 fill;
    };
    // The first three are opaque and wrong in size alone; the last has the right size and is wrong
    // only in its alpha of 0x80.
    const Case cases[] = {
        {"narrow", 255, 256, false, 0xffffffff},
        {"short", 256, 128, false, 0xffffffff},
        {"large", 512, 512, false, 0xffffffff},
        {"translucent", 256, 256, true, 0xffffff80},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    for (const Case& c : cases) {
        const fs::path png = dir.path / (std::string(c.name) + ".png");
        const fs::path out = dir.path / (std::string(c.name) + ".cpp");
        write_png(png, c.width, c.height, c.alpha, c.fill, c.fill);
        const auto r = test::run_process({kTool, png.string(), out.string()});
        EXPECT_EQ(r.exit_code, 1) << c.name;
        // A refused picture must not leave a source file behind that a later build step could
        // compile.
        EXPECT_FALSE(fs::exists(out)) << c.name;
    }
    const auto missing = test::run_process({kTool, (dir.path / "none.png").string(), (dir.path / "x.cpp").string()});
    EXPECT_EQ(missing.exit_code, 1);
}

TEST(EmbedIconTool, WritesEveryPixelAsRedGreenBlueAndOpaqueAlpha) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    // A picture without an alpha channel has to come out with 255 added to each pixel, the same
    // bytes as an opaque one with the channel.
    for (bool alpha : {false, true}) {
        const fs::path png = dir.path / "icon.png";
        const fs::path out = dir.path / "icon.cpp";
        write_png(png, 256, 256, alpha, 0xffffffff, 0x123456ff);
        const auto r = test::run_process({kTool, png.string(), out.string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;

        std::ifstream in(out, std::ios::binary);
        const std::string cpp{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto open = cpp.find("kPixels[] = {");
        const auto close = cpp.find("};", open);
        ASSERT_NE(open, std::string::npos);
        ASSERT_NE(close, std::string::npos);
        const std::string body = cpp.substr(open, close - open);
        std::vector<int> bytes;
        // Reads decimal numbers, with -1 meaning that none is under way: "255," grows through 2,
        // 25 and 255 and is stored at the comma. A number is stored only when another character
        // follows it, so the last one needs a separator before the closing brace.
        int value = -1;
        for (char ch : body) {
            if (ch >= '0' && ch <= '9') {
                value = (value < 0 ? 0 : value * 10) + (ch - '0');
            } else if (value >= 0) {
                bytes.push_back(value);
                value = -1;
            }
        }
        ASSERT_EQ(bytes.size(), 262'144u) << alpha;
        EXPECT_EQ((std::vector<int>(bytes.begin(), bytes.begin() + 8)),
                  (std::vector<int>{255, 255, 255, 255, 0x12, 0x34, 0x56, 255}))
            << alpha;
        // After the white first pixel and the marked second one, everything left is white and
        // opaque, so any other byte is a misplaced or altered pixel.
        std::size_t other = 0;
        for (std::size_t i = 8; i < bytes.size(); ++i) other += bytes[i] != 255;
        EXPECT_EQ(other, 0u) << alpha;
    }
}

}  // namespace
}  // namespace kestrune::context
