#pragma once
// The client endpoints' one road to the request helpers: a GET decoded with the record
// codec. Every endpoint hands the helper's result on unchanged.

#include <string>
#include <string_view>

#include "core/record/codec.h"
#include "core/result.h"
#include "lcu/util/http.h"

namespace kestrune::lcu::api::detail {

template <class R>
[[nodiscard]] Result<R> get_record(std::string_view path) {
    return util::lcu_get(path, &record::decode_document<R>);
}

// A text from the page or the client placed into a path as exactly one segment: percent-
// encoded, and a segment of dots alone written with escaped dots so that no dot-segment
// removal on the way can move the request to another path.
[[nodiscard]] std::string path_segment(std::string_view raw);

}  // namespace kestrune::lcu::api::detail
