// The writer's forms for the kinds that only page-bound records use: absent values, maps in
// list order, floats as the page payloads write them, and texts that are not UTF-8.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/record/codec.h"

namespace kestrune::record {
namespace {

// Holds one field for each form under test: an optional text, an optional list, a map and a float.
struct Probe {
    std::optional<std::string> text;
    std::optional<std::vector<std::int32_t>> ids;
    // A vector of pairs is written as a JSON object in list order, so "z" stays before "a". A
    // sorted map type would lose that order.
    std::vector<std::pair<std::string, std::int32_t>> counts;
    double ratio = 0;
};

// The codec finds this overload by the pointer's type; the pointer itself is not used. The table
// is static, so the returned reference stays valid after the call.
const RecordTable& record_table(const Probe*) {
    static constexpr Field fields[] = {
        field<&Probe::text>("text"),
        field<&Probe::ids>("ids"),
        field<&Probe::counts>("counts"),
        field<&Probe::ratio>("ratio"),
    };
    static constexpr RecordTable table{"Probe", fields};
    return table;
}

TEST(RecordEncode, AbsentValuesAreNullAndMapsKeepTheirOrder) {
    // An empty map is written as {} and not as null: only an optional can be absent.
    EXPECT_EQ(encode_record(Probe{}), R"({"text":null,"ids":null,"counts":{},"ratio":0.0})");
    EXPECT_EQ(encode_record(Probe{"a\"b", std::vector<std::int32_t>{3, -1}, {{"z", 1}, {"a", 2}}, 2.5}),
              R"({"text":"a\"b","ids":[3,-1],"counts":{"z":1,"a":2},"ratio":2.5})");
}

TEST(RecordEncode, FloatsAreWrittenAsThePagePayloadsWriteThem) {
    // A whole number keeps ".0" and an exponent has at least two digits, so 1e-7 becomes 1e-07.
    // JSON has no form for infinity or NaN, so both become null.
    const std::pair<double, const char*> cases[] = {
        {3.0, "3.0"},           {0.1, "0.1"},    {-2.5, "-2.5"},
        {1e-7, "1e-07"},        {1e21, "1e+21"}, {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(encode_record(value), text) << text;
}

struct Plain {
    std::optional<double> share;
    std::vector<double> ratios;
};

const RecordTable& record_table(const Plain*) {
    static constexpr Field fields[] = {field<&Plain::share>("share"), field<&Plain::ratios>("ratios")};
    // The third argument changes the form of whole floats for this record alone; Probe leaves it
    // out and gets 0.0 for zero.
    static constexpr RecordTable table{"Plain", fields, WholeFloats::Plain};
    return table;
}

TEST(RecordEncode, ARecordThatAsksForPlainWholeFloatsWritesThemWithoutAFractionPart) {
    // 1e14 is still written in digits, while 1e15 changes to an exponent. Negative zero keeps its
    // sign even without the fraction part.
    const std::pair<double, const char*> cases[] = {
        {2.0, "2"}, {-0.0, "-0"}, {1e14, "100000000000000"}, {1e15, "1e+15"}, {2.5, "2.5"}, {std::nan(""), "null"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(encode_record(Plain{value, {}}), fmt::format(R"({{"share":{},"ratios":[]}})", text)) << text;
    // The values inside the record's lists and optionals follow its form.
    EXPECT_EQ(encode_record(Plain{std::nullopt, {3.0, 0.5}}), R"({"share":null,"ratios":[3,0.5]})");
    // A float outside such a record keeps its fraction part.
    EXPECT_EQ(encode_record(std::vector<double>{3.0}), "[3.0]");
}

TEST(RecordEncode, ATextThatIsNotUtf8HasItsBadBytesReplaced) {
    // 0xff cannot occur in UTF-8 and becomes U+FFFD, the bytes EF BF BD. The literals are split
    // before "b" because b is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(encode_record(std::string("a\xff"
                                        "b")),
              "\"a\xEF\xBF\xBD"
              "b\"");
    EXPECT_EQ(encode_record(std::string("ok\n")), R"("ok\n")");
}

}  // namespace
}  // namespace kestrune::record
