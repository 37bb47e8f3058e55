// The bytes the updater's operations send the page: the offered release and the three
// progress messages, written by the record codec.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/record/codec.h"
#include "shell/services/update_records.h"

namespace kestrune::shell {
namespace {

TEST(UpdateRecords, TheOfferedReleaseKeepsItsKeysAndTheManifestAsItCame) {
    UpdateRecord record{.rid = 3,
                        .current_version = "1.6.6",
                        .version = "1.7.0",
                        .date = std::nullopt,
                        .body = "修复 \"引号\"\n",
                        .raw_json = nlohmann::ordered_json::parse(R"({"version":"1.7.0","z":1,"a":[2.5]})")};
    EXPECT_EQ(record::encode_record(record),
              R"({"rid":3,"currentVersion":"1.6.6","version":"1.7.0","date":null,"body":"修复 \"引号\"\n",)"
              R"("rawJson":{"version":"1.7.0","z":1,"a":[2.5]}})");
    // Now the two optional fields trade places, the date set and the body empty, so each is seen
    // both ways. An absent manifest is written as null too.
    record.date = "2026-01-02T03:04:05Z";
    record.body.reset();
    record.raw_json = nullptr;
    EXPECT_EQ(record::encode_record(record),
              R"({"rid":3,"currentVersion":"1.6.6","version":"1.7.0","date":"2026-01-02T03:04:05Z","body":null,)"
              R"("rawJson":null})");
}

// An unknown length still sends the data object, with null inside, so the page can read the field
// either way. The finished message has no data key at all.
TEST(UpdateRecords, ProgressMessagesCarryTheirDataOnlyWhereTheyHaveAny) {
    EXPECT_EQ(record::encode_record(DownloadStarted{}), R"({"event":"Started","data":{"contentLength":null}})");
    EXPECT_EQ(record::encode_record(DownloadStarted{.data = {.content_length = 1234}}),
              R"({"event":"Started","data":{"contentLength":1234}})");
    EXPECT_EQ(record::encode_record(DownloadProgress{.data = {.chunk_length = 65536}}),
              R"({"event":"Progress","data":{"chunkLength":65536}})");
    EXPECT_EQ(record::encode_record(DownloadFinished{}), R"({"event":"Finished"})");
}

}  // namespace
}  // namespace kestrune::shell
