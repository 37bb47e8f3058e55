#pragma once
// The page's files, stored in the executable as one Brotli stream each. The table is
// generated when the program is built (tools/embed-page) and is read-only: any number of
// threads may look keys up at once. Every look-up decompresses anew into a new buffer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kestrune::context {

struct PageFileEntry {
    std::string_view key;     // "/index.html", "/assets/main-1a2b3c4d.js"
    std::size_t offset;       // of the stream in the blob
    std::size_t stored_size;  // bytes of the stream
    std::size_t plain_size;   // bytes of the file
};

class PageFiles {
public:
    // `entries` sorted by key bytes; their streams lie in `blob`.
    PageFiles(const unsigned char* blob, std::span<const PageFileEntry> entries);

    // The file's bytes for an exact key (letter case included), or nothing when the key is
    // not in the table or its stream does not decompress.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

    [[nodiscard]] std::span<const PageFileEntry> entries() const { return entries_; }
    [[nodiscard]] std::span<const std::uint8_t> stored(const PageFileEntry& entry) const;

private:
    const unsigned char* blob_;
    std::span<const PageFileEntry> entries_;
};

// Decompresses one whole Brotli stream, or nothing when it is not a complete valid stream.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

// The table of the page the program shows (web/dist, or the test page before the page exists).
[[nodiscard]] const PageFiles& page_files();

}  // namespace kestrune::context
