// The embedded table against the directory it was built from: every file round-trips, keys
// match exactly, and the resolver's fallbacks and content types.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/page_files.h"
#include "context/page_resolver.h"
#include "core/log.h"

namespace kestrune::context {
namespace {

namespace fs = std::filesystem;

// Compares the page files embedded in the program with the directory they came from, then tests
// the resolver that turns request paths into those files. The table takes exact keys, and each
// lookup decompresses the stored stream into a new buffer. Leniency about slashes, percent escapes
// and unknown paths belongs to resolve_page_file, which also picks the content type. The resolver
// test captures log output through a shared list to count fallbacks.
std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PageFiles, EveryFileOfTheBuiltPageRoundTrips) {
    const fs::path root = KESTRUNE_EMBEDDED_DIR;
    std::set<std::string> keys;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string key = "/" + fs::relative(e.path(), root).generic_string();
        keys.insert(key);
        auto bytes = page_files().get(key);
        ASSERT_TRUE(bytes.has_value()) << key;
        // Plain equality inside EXPECT_TRUE keeps a failure from printing two whole files as
        // numbers.
        EXPECT_TRUE(*bytes == read_file(e.path())) << key;
    }
    // An empty directory would otherwise pass, as the loop would have compared nothing.
    ASSERT_FALSE(keys.empty());
    std::set<std::string> table;
    for (const PageFileEntry& e : page_files().entries()) table.insert(std::string(e.key));
    // The loop showed that each file is in the table; this also shows that the table has no key
    // without a file.
    EXPECT_EQ(table, keys);
    EXPECT_TRUE(table.count("/index.html"));
}

TEST(PageFiles, StoresOneBrotliStreamPerFileAndDecompressesAnew) {
    for (const PageFileEntry& e : page_files().entries()) {
        auto stored = page_files().stored(e);
        // The stream header's window bits: 1, then 22 - 17 in the next three bits.
        ASSERT_FALSE(stored.empty()) << e.key;
        EXPECT_EQ(stored[0] & 0x0F, 0x0B) << e.key;
        auto plain = brotli_decompress(stored);
        ASSERT_TRUE(plain.has_value()) << e.key;
        EXPECT_EQ(plain->size(), e.plain_size) << e.key;
    }
    auto a = page_files().get("/index.html");
    auto b = page_files().get("/index.html");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // Both results are alive at once, so different addresses mean that the caller gets its own
    // buffer and not a shared cached one.
    EXPECT_NE(a->data(), b->data());
}

TEST(PageFiles, KeysMatchByteForByte) {
    // Several of these, such as "/" and "index.html", are found by the resolver, which tidies the
    // path first; the table itself must not.
    for (const char* key : {"index.html", "/", "", "/assets/", "/INDEX.HTML", "/index.html ", "//index.html",
                            "/index.htm", "/index.html/"}) {
        EXPECT_FALSE(page_files().get(key).has_value()) << key;
    }
}

TEST(PageFiles, ABrokenStreamGivesNothing) {
    const auto plain = page_files().get("/index.html");
    ASSERT_TRUE(plain);
    const PageFileEntry& entry = *std::find_if(page_files().entries().begin(), page_files().entries().end(),
                                               [](const PageFileEntry& e) { return e.key == "/index.html"; });
    auto stored = page_files().stored(entry);
    std::vector<std::uint8_t> truncated(stored.begin(), stored.end() - 1);
    EXPECT_FALSE(brotli_decompress(truncated).has_value());
    std::vector<std::uint8_t> trailing(stored.begin(), stored.end());
    // One byte too many is refused just like one too few, so a stream has to be cut to its exact
    // stored length.
    trailing.push_back(0);
    EXPECT_FALSE(brotli_decompress(trailing).has_value());
    EXPECT_FALSE(brotli_decompress(std::vector<std::uint8_t>{0xff, 0xff, 0xff}).has_value());
}

// Global because the sink lambda captures nothing; each line is copied, as the view it receives
// may not outlast the call.
std::vector<std::string> g_debug_lines;

TEST(PageResolver, PathsFallBackToIndexWithADebugLineEach) {
    // The fallback lines are written at debug level, so the filter has to let them through before
    // they can be counted. Filter and sink are set back at the end for the tests that follow.
    log::set_filter("debug");
    log::set_sink_for_testing([](std::string_view line) { g_debug_lines.emplace_back(line); });
    struct Case {
        const char* path;
        const char* key;
        int fallbacks;
    };
    // "%69" decodes to "i", and a trailing slash is dropped, so those paths match without a
    // fallback. The unknown path logs three lines before index.html is served, and its type
    // follows the file found, not the .js asked for.
    for (const Case& c : {Case{"", "/index.html", 0}, Case{"/", "/index.html", 0}, Case{"index.html", "/index.html", 0},
                          Case{"/index.html/", "/index.html", 0}, Case{"/%69ndex.html", "/index.html", 0},
                          Case{"/no/such/file.js", "/index.html", 3}}) {
        // Emptied for each path, so the count below belongs to that path alone.
        g_debug_lines.clear();
        auto found = resolve_page_file(page_files(), c.path);
        ASSERT_TRUE(found.has_value()) << c.path;
        EXPECT_EQ(found->key, c.key) << c.path;
        EXPECT_EQ(found->content_type, "text/html") << c.path;
        EXPECT_EQ(static_cast<int>(g_debug_lines.size()), c.fallbacks) << c.path;
    }
    g_debug_lines.clear();
    (void)resolve_page_file(page_files(), "/missing");
    ASSERT_EQ(g_debug_lines.size(), 3u);
    EXPECT_NE(g_debug_lines[0].find("/missing"), std::string::npos);
    log::set_sink_for_testing(nullptr);
    log::set_filter("info");
}

TEST(PageResolver, ContentTypesByKindAndPngBySignature) {
    // The eight-byte PNG signature and one byte more. It decides the type for "/assets/logo",
    // which has no extension, while "/assets/blob" with ordinary bytes falls through to the
    // generic type.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0};
    const std::vector<std::uint8_t> text = {'a'};
    EXPECT_EQ(content_type_for("/index.html", text), "text/html");
    EXPECT_EQ(content_type_for("/assets/main-1.js", text), "text/javascript");
    EXPECT_EQ(content_type_for("/assets/main-1.css", text), "text/css");
    EXPECT_EQ(content_type_for("/assets/logo", png), "image/png");
    EXPECT_EQ(content_type_for("/assets/font.woff2", text), "font/woff2");
    EXPECT_EQ(content_type_for("/assets/blob", text), "application/octet-stream");
    // "%2F" becomes a slash, while "%zz" is not hexadecimal and "%4" is cut short, so both stay as
    // they were.
    EXPECT_EQ(percent_decode("a%2Fb%zz%4"), "a/b%zz%4");
}

}  // namespace
}  // namespace kestrune::context
