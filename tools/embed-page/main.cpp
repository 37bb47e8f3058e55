// kestrune-embed-page <page dir> <output stem> <function name>
//
// Compresses every file below the page directory on its own into one Brotli stream (window
// 22 bits) and writes <stem>.bin (the streams back to back), <stem>.S (which places that
// file in the executable's read-only data) and <stem>.cpp (the table: keys sorted by bytes,
// so a look-up is one binary search and one exact comparison). Keys are "/" and the file's
// path relative to the page directory, "/" as separator.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string key;
    std::size_t plain_size = 0;
    std::vector<std::uint8_t> stream;
    std::size_t offset = 0;
};

bool read_file(const fs::path& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The streaming encoder, because the one-shot call writes an empty file as a stream with a
// 16-bit window header; every stored stream is to say 22.
bool compress(const std::vector<std::uint8_t>& plain, std::vector<std::uint8_t>& out) {
    std::unique_ptr<BrotliEncoderState, decltype(&BrotliEncoderDestroyInstance)> encoder(
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr), &BrotliEncoderDestroyInstance);
    if (!encoder || !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, BROTLI_MAX_QUALITY) ||
        !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, 22) ||
        !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_SIZE_HINT,
                                   static_cast<std::uint32_t>(std::min<std::size_t>(plain.size(), 1u << 30)))) {
        return false;
    }
    out.clear();
    std::size_t avail_in = plain.size();
    const std::uint8_t* next_in = plain.data();
    std::uint8_t buffer[1 << 16];
    while (!BrotliEncoderIsFinished(encoder.get())) {
        std::size_t avail_out = sizeof buffer;
        std::uint8_t* next_out = buffer;
        if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &avail_in, &next_in, &avail_out,
                                         &next_out, nullptr)) {
            return false;
        }
        out.insert(out.end(), buffer, next_out);
    }
    return true;
}

// A C++ string literal of the key (keys are file paths; escape everything unusual).
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f || c == '?') {
            out += fmt::format("\\{:03o}", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

bool write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <page dir> <output stem> <function name>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const std::string stem = argv[2];
    const std::string function = argv[3];
    std::string symbol = "kestrune_embedded_";
    symbol += function;

    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "embed-page: %s is not a directory\n", root.c_str());
        return 1;
    }
    std::vector<Entry> entries;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        Entry e;
        e.key = "/";
        e.key += fs::relative(it->path(), root).generic_string();
        std::vector<std::uint8_t> plain;
        if (!read_file(it->path(), plain) || !compress(plain, e.stream)) {
            std::fprintf(stderr, "embed-page: cannot read or compress %s\n", it->path().c_str());
            return 1;
        }
        e.plain_size = plain.size();
        entries.push_back(std::move(e));
    }
    if (ec) {
        std::fprintf(stderr, "embed-page: %s\n", ec.message().c_str());
        return 1;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

    std::vector<std::uint8_t> blob;
    for (Entry& e : entries) {
        e.offset = blob.size();
        blob.insert(blob.end(), e.stream.begin(), e.stream.end());
    }
    {
        std::ofstream out(stem + ".bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
        if (!out) return 1;
    }
    const std::string bin_name = fs::absolute(stem + ".bin").generic_string();
    std::string asm_text = fmt::format(
        "    .section .rodata\n"
        "    .global {0}\n"
        "    .type {0}, @object\n"
        "    .balign 16\n"
        "{0}:\n"
        "    .incbin \"{1}\"\n"
        "    .byte 0\n"
        "    .size {0}, .-{0}\n"
        "    .section .note.GNU-stack,\"\",@progbits\n",
        symbol, bin_name);

    std::string cpp = fmt::format(
        "// Generated by kestrune-embed-page from the page's build output. Do not edit.\n"
        "#include \"context/page_files.h\"\n\n"
        "extern \"C\" const unsigned char {}[];\n\n"
        "namespace kestrune::context {{\n"
        "namespace {{\n\n"
        "const PageFileEntry kEntries[] = {{\n",
        symbol);
    for (const Entry& e : entries) {
        cpp += fmt::format("    {{{}, {}, {}, {}}},\n", quoted(e.key), e.offset, e.stream.size(), e.plain_size);
    }
    if (entries.empty()) cpp += "    {\"\", 0, 0, 0},\n";
    cpp += fmt::format(
        "}};\n\n"
        "}}  // namespace\n\n"
        "const PageFiles& {}() {{\n"
        "    static const PageFiles table({}, std::span<const PageFileEntry>(kEntries, {}));\n"
        "    return table;\n"
        "}}\n\n"
        "}}  // namespace kestrune::context\n",
        function, symbol, entries.size());

    if (!write_text(stem + ".S", asm_text) || !write_text(stem + ".cpp", cpp)) return 1;
    std::printf("embed-page: %zu files, %zu bytes stored\n", entries.size(), blob.size());
    return 0;
}
