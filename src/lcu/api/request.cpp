/*
 * Percent-encodes a text as one path segment, writing "." as "%2E" and ".." as "%2E%2E" itself
 * instead of using the general encoder.
 */
#include "lcu/api/request.h"

#include "core/text.h"

namespace kestrune::lcu::api::detail {

std::string path_segment(std::string_view raw) {
    if (raw == "." || raw == "..") {
        std::string out;
        for (std::size_t i = 0; i < raw.size(); ++i) out += "%2E";
        return out;
    }
    return text::percent_encode(raw);
}

}  // namespace kestrune::lcu::api::detail
