#pragma once
// A client record as a command result: written by the record codec (keys in declared
// order), handed to the page as it is.

#include <string>

#include "core/record/codec.h"
#include "core/result.h"

namespace kestrune::command {

struct RecordJson {
    std::string text;
};

template <class T>
[[nodiscard]] RecordJson record_json(const T& record) {
    return RecordJson{record::encode_record(record)};
}

// Found by the command rows' encoding step.
[[nodiscard]] inline Result<std::string> encode_result(const RecordJson& record) { return record.text; }

// A fallible step's record as a command result.
template <class T>
[[nodiscard]] Result<RecordJson> to_record_json(Result<T> record) {
    if (!record) return fail(std::move(record).error());
    return record_json(*record);
}

}  // namespace kestrune::command
