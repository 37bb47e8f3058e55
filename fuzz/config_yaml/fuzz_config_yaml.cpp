// Feeds arbitrary bytes to the settings file reader. Whatever reads must write back and
// read again as the same document, so the writer's quoting is checked on every input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "config/yaml_reader.h"
#include "config/yaml_writer.h"

using namespace kestrune::config;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto document = parse_config_yaml(input);
    if (!document) return 0;
    (void)debug_text(*document);

    auto written = write_config_yaml(*document);
    if (!written) {
        std::fprintf(stderr, "a document that was read could not be written: %s\n", written.error().c_str());
        std::abort();
    }
    auto again = parse_config_yaml(*written);
    if (!again || *again != *document) {
        std::fprintf(stderr, "written form does not read back:\n%s\n-> %s\n", written->c_str(),
                     again ? debug_text(*again).c_str() : again.error().c_str());
        std::abort();
    }
    return 0;
}
