#pragma once
// Shared by the codec tests: one row of a table of documents and expected outcomes.

#include <algorithm>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/record/codec.h"

namespace kestrune::lcu::model {
// The codec's entry points, named as the client-record tests use them.
using record::decode_document;
using record::encode_record;
using record::Unit;
}  // namespace kestrune::lcu::model

namespace kestrune::lcu::model::testing {

struct Refusal {
    std::string_view document;
    std::string_view message;  // the whole message, position included
};

// Decodes every row as T and checks that it fails with exactly the row's message.
template <class T>
void expect_refusals(std::initializer_list<Refusal> rows) {
    for (const Refusal& row : rows) {
        const auto decoded = decode_document<T>(row.document);
        ASSERT_FALSE(decoded.has_value()) << "decoded: " << row.document;
        EXPECT_EQ(decoded.error(), row.message) << "document: " << row.document;
    }
}

// For whole documents whose positions are not the point: the message before " at line".
template <class T>
void expect_failure(std::string_view document, std::string_view message) {
    const auto decoded = decode_document<T>(document);
    ASSERT_FALSE(decoded.has_value()) << "decoded: " << document;
    const std::string& error = decoded.error();
    const std::string prefix = std::string(message) + " at line ";
    EXPECT_EQ(error.substr(0, std::min(error.size(), prefix.size())), prefix) << error;
    EXPECT_NE(error.find(" column ", prefix.size()), std::string::npos) << error;
}

template <class T>
T decode_ok(std::string_view document) {
    auto decoded = decode_document<T>(document);
    EXPECT_TRUE(decoded.has_value()) << document << "\n -> " << (decoded ? "" : decoded.error());
    return decoded.has_value() ? std::move(*decoded) : T{};
}

}  // namespace kestrune::lcu::model::testing
