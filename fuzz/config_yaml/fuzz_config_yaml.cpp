// Feeds arbitrary bytes to the settings file reader. Whatever reads must write back and
// read again as the same document, so the writer's quoting is checked on every input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "config/yaml_reader.h"
#include "config/yaml_writer.h"
#include "core/text.h"

using namespace kestrune::config;

namespace {

void expect_round_trip(const Document& document) {
    auto written = write_config_yaml(document);
    if (!written) {
        std::fprintf(stderr, "a document could not be written: %s\n", written.error().c_str());
        std::abort();
    }
    auto again = parse_config_yaml(*written);
    if (!again || *again != document) {
        std::fprintf(stderr, "written form does not read back:\n%s\n-> %s\n", written->c_str(),
                     again ? debug_text(*again).c_str() : again.error().c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto document = parse_config_yaml(input)) {
        (void)debug_text(*document);
        expect_round_trip(*document);
    }
    // The same bytes as a text, where a key and a nested value may hold any text.
    if (kestrune::text::is_valid_utf8(input)) {
        const std::string text(input);
        expect_round_trip({{text, text}, {"nested", Value(Value::List{Value(Value::Map{{text, text}})})}});
    }
    return 0;
}
