/*
 * Finds a page file in the built-in table and unpacks its Brotli stream. get searches the table by
 * key, takes the matching slice of the blob through stored and passes it to brotli_decompress,
 * which returns the whole file or nothing. The object holds only views, so blob and table must
 * outlive it.
 */
#include "context/page_files.h"

#include <algorithm>
#include <memory>

#include <brotli/decode.h>

namespace kestrune::context {

PageFiles::PageFiles(const unsigned char* blob, std::span<const PageFileEntry> entries)
    : blob_(blob), entries_(entries) {
    // The generator writes a placeholder row for an empty directory.
    if (entries_.size() == 1 && entries_.front().key.empty()) entries_ = {};
}

std::span<const std::uint8_t> PageFiles::stored(const PageFileEntry& entry) const {
    return {blob_ + entry.offset, entry.stored_size};
}

std::optional<std::vector<std::uint8_t>> PageFiles::get(std::string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const PageFileEntry& e, std::string_view k) { return e.key < k; });
    // lower_bound gives the first key not less than the wanted one, which may be a different key,
    // hence the equality test.
    if (it == entries_.end() || it->key != key) return std::nullopt;
    return brotli_decompress(stored(*it));
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;

    constexpr std::size_t kBuffer = 4096;
    std::vector<std::uint8_t> out;
    out.reserve(stream.size());
    std::uint8_t buffer[kBuffer];
    const std::uint8_t* next_in = stream.data();
    std::size_t avail_in = stream.size();
    for (;;) {
        std::uint8_t* next_out = buffer;
        std::size_t avail_out = kBuffer;
        const auto result =
            BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
        // next_out now points past the bytes this pass wrote, so a partly filled buffer adds only
        // those. This precedes the result checks because the final pass can carry data too.
        out.insert(out.end(), buffer, next_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            // Trailing bytes after the stream mean it is not what the table stored.
            if (avail_in != 0) return std::nullopt;
            return out;
        }
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        return std::nullopt;  // an error, or the stream ended early
    }
}

}  // namespace kestrune::context
