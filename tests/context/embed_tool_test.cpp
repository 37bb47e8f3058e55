// The generator run on a small page: every file, the empty one included, becomes one Brotli
// stream with a 22-bit window that gives the file back, under its "/"-rooted key, in key order.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/page_files.h"
#include "support/process.h"

namespace kestrune::context {
namespace {

namespace fs = std::filesystem;

// Packs a three-file page with the real generator and checks its two outputs against each other.
// The inputs are written under a temporary directory, the tool turns them into out.cpp, a table of
// rows, and out.bin, the joined streams, and each row is then used to cut its stream out of the
// binary and decompress it. The result must equal the text that was written.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The unnamed stream is closed at the end of the statement, so the content is on disk before
    // the tool starts.
    std::ofstream(p, std::ios::binary) << text;
}

TEST(EmbedTool, EveryFileIsOneStreamWithAWindowOf22Bits) {
    std::string tmpl = (fs::temp_directory_path() / "kestrune-embed-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path root = tmpl;
    const std::map<std::string, std::string> files = {
        {"/index.html", "<!doctype html><script src=\"/assets/main-1.js\"></script>"},
        {"/assets/main-1.js", std::string(5000, 'x') + "console.log(1)"},
        {"/assets/empty-2.css", ""},
    };
    // The leading slash is cut off because joining an absolute path would discard root and "page"
    // and write to the file system root.
    for (const auto& [key, text] : files) write_text(root / "page" / key.substr(1), text);

    const auto r = test::run_process({KESTRUNE_BINARY_DIR "/tools/embed-page/kestrune-embed-page",
                                      (root / "page").string(), (root / "out").string(), "test_assets"});
    ASSERT_EQ(r.exit_code, 0) << r.err;

    const std::string cpp = read_text(root / "out.cpp");
    const std::string bin = read_text(root / "out.bin");
    // A row holds key, offset, stored size and plain size. The re delimiter is needed because the
    // pattern itself contains a bracket followed by a quote, which would end an ordinary raw
    // string.
    const std::regex row(R"re(\{"([^"]*)", (\d+), (\d+), (\d+)\})re");
    std::vector<std::string> keys;
    for (auto it = std::sregex_iterator(cpp.begin(), cpp.end(), row); it != std::sregex_iterator(); ++it) {
        const std::string key = (*it)[1];
        const std::size_t offset = std::stoul((*it)[2]), stored = std::stoul((*it)[3]), plain = std::stoul((*it)[4]);
        keys.push_back(key);
        ASSERT_TRUE(files.count(key)) << key;
        ASSERT_LE(offset + stored, bin.size()) << key;
        const std::vector<std::uint8_t> stream(bin.begin() + static_cast<std::ptrdiff_t>(offset),
                                               bin.begin() + static_cast<std::ptrdiff_t>(offset + stored));
        ASSERT_FALSE(stream.empty()) << key;
        // The low bit is 1 and the next three hold 5, so the low four bits are 5 * 2 + 1 = 11, or
        // 0x0B.
        EXPECT_EQ(stream[0] & 0x0F, 0x0B) << key;  // window bits 22
        const auto decoded = brotli_decompress(stream);
        ASSERT_TRUE(decoded.has_value()) << key;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), files.at(key)) << key;
        EXPECT_EQ(plain, files.at(key).size()) << key;
    }
    // Comparing the whole list also catches a file that got no row or two rows.
    EXPECT_EQ(keys, (std::vector<std::string>{"/assets/empty-2.css", "/assets/main-1.js", "/index.html"}));
    fs::remove_all(root);
}

}  // namespace
}  // namespace kestrune::context
