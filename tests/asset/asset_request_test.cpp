// The "asset" scheme's routing: which fetch a path asks for, the 400 and 404 answers with
// empty bodies, the 200 headers, and that each request is answered once, off the caller.

#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "asset/asset_request.h"

namespace kestrune::asset {
namespace {

// Runs handle_asset_request on one path at a time with a stub fetch and records what was fetched,
// what was answered and on which thread. The callbacks may run on another thread, so they share
// this record under a mutex, and a promise tells the test that the first answer has arrived. A
// table of paths then checks the routing, and two further tests check the answering thread and the
// fetch used when none is passed.
struct Recorded {
    std::vector<AssetTarget> fetches;
    std::vector<ipc::SchemeResponse> answers;
    std::thread::id answer_thread;
};

// Serves PNG bytes for champion 1 and JPEG bytes for profile 29; everything else fails.
Recorded request(const std::string& path) {
    // The record, the mutex and the promise are owned jointly with the callbacks, because a late
    // callback may still run after the wait below has timed out and this function has returned.
    auto rec = std::make_shared<Recorded>();
    auto mutex = std::make_shared<std::mutex>();
    std::promise<void> done;
    // The future has to be taken before the next line moves the promise away; a moved-from promise
    // has no state to give one.
    auto future = done.get_future();
    auto promise = std::make_shared<std::promise<void>>(std::move(done));
    handle_asset_request(
        path,
        [rec, mutex, promise](ipc::SchemeResponse r) {
            std::lock_guard lock(*mutex);
            rec->answers.push_back(std::move(r));
            rec->answer_thread = std::this_thread::get_id();
            // Only the first answer sets the promise, since setting it twice throws. Further
            // answers are still recorded, so the check for exactly one answer can catch them.
            if (rec->answers.size() == 1) promise->set_value();
        },
        [rec, mutex](std::string_view kind, std::int64_t id) -> Result<AssetBinary> {
            {
                // The call is noted before the outcome is chosen, so fetches that fail are
                // recorded too.
                std::lock_guard lock(*mutex);
                rec->fetches.push_back({std::string(kind), id});
            }
            if (kind == "champion" && id == 1) return AssetBinary{{1, 2, 3}, "image/png"};
            if (kind == "profile" && id == 29) return AssetBinary{{1, 2, 3}, "image/jpeg"};
            return fail("Invalid type string");
        });
    // This function returns a value, so the fatal ASSERT form can't be used here. After a timeout
    // the caller gets whatever was recorded and fails on the number of answers.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready) << path;
    std::lock_guard lock(*mutex);
    // Returns a copy made under the lock, so a late callback can't change what the test examines.
    return *rec;
}

struct Case {
    const char* path;
    int status;
    // Empty means that the path must be refused before any fetch. A row with status 200 must set
    // it, because the test reads its kind to choose the expected content type.
    std::optional<AssetTarget> fetch;
};

class AssetPaths : public testing::TestWithParam<Case> {};

TEST_P(AssetPaths, AnswerAsTheSchemeSays) {
    const Case& c = GetParam();
    Recorded r = request(c.path);
    ASSERT_EQ(r.answers.size(), 1u) << c.path;
    const auto& a = r.answers[0];
    EXPECT_EQ(a.status, c.status) << c.path;
    if (c.fetch) {
        ASSERT_EQ(r.fetches.size(), 1u) << c.path;
        EXPECT_EQ(r.fetches[0], *c.fetch) << c.path;
    } else {
        EXPECT_TRUE(r.fetches.empty()) << c.path;
    }
    if (a.status == 200) {
        EXPECT_EQ(a.body, (std::vector<std::uint8_t>{1, 2, 3}));
        // The fetch's content type, and the same cache lifetime whatever it is.
        const std::string type = c.fetch->kind == "profile" ? "image/jpeg" : "image/png";
        EXPECT_EQ(a.content_type, type);
        EXPECT_EQ(a.headers, (std::vector<std::pair<std::string, std::string>>{
                                 {"Content-Type", type}, {"Cache-Control", "public, max-age=86400"}}));
    } else {
        EXPECT_TRUE(a.body.empty()) << c.path;
        EXPECT_TRUE(a.headers.empty()) << c.path;
    }
}

// A 404 with a target means the path was understood but the fetch failed; without one, the path
// has no id segment. The id must be a whole signed 64-bit decimal: "+7" is read as 7, while
// 9223372036854775808, one past the maximum, gives 400. Extra slashes in front are ignored, but
// "/champion//1" has an empty id and gives 400. Nothing is percent-decoded, so "%31" is not 1 and
// "champion%20" reaches the fetch unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, AssetPaths,
    testing::Values(Case{"/champion/1", 200, AssetTarget{"champion", 1}},
                    Case{"/item/1001", 404, AssetTarget{"item", 1001}}, Case{"/spell/4", 404, AssetTarget{"spell", 4}},
                    Case{"/profile/29", 200, AssetTarget{"profile", 29}},
                    Case{"/profile/29/large", 200, AssetTarget{"profile", 29}},
                    Case{"//champion/1", 200, AssetTarget{"champion", 1}},
                    Case{"/champion/+7", 404, AssetTarget{"champion", 7}},
                    Case{"/champion/-1", 404, AssetTarget{"champion", -1}},
                    Case{"/champion/-9223372036854775808", 404, AssetTarget{"champion", INT64_MIN}},
                    Case{"/champion/9223372036854775807", 404, AssetTarget{"champion", INT64_MAX}},
                    Case{"/hero/1", 404, AssetTarget{"hero", 1}}, Case{"/Champion/1", 404, AssetTarget{"Champion", 1}},
                    Case{"/champion%20/1", 404, AssetTarget{"champion%20", 1}}, Case{"/champion/abc", 400, {}},
                    Case{"/champion/", 400, {}}, Case{"/champion/1.5", 400, {}}, Case{"/champion/ 1", 400, {}},
                    Case{"/champion/1 ", 400, {}}, Case{"/champion/%31", 400, {}}, Case{"/champion/+", 400, {}},
                    Case{"/champion/+-1", 400, {}}, Case{"/champion/9223372036854775808", 400, {}},
                    Case{"/champion/-9223372036854775809", 400, {}}, Case{"/champion//1", 400, {}},
                    Case{"/champion", 404, {}}, Case{"/", 404, {}}, Case{"", 404, {}}, Case{"///", 404, {}}));

// A path that needs a fetch is answered on another thread, while a refused one is answered on the
// calling thread, so a respond callback must cope with both.
TEST(AssetRequest, AFetchIsAnsweredFromTheAssetLaneNotTheCaller) {
    Recorded r = request("/champion/1");
    EXPECT_NE(r.answer_thread, std::this_thread::get_id());
    Recorded refused = request("/champion/x");
    EXPECT_EQ(refused.answer_thread, std::this_thread::get_id());
}

TEST(AssetRequest, TheBuiltInFetchAnswers404UntilTheClientSuppliesImages) {
    std::promise<ipc::SchemeResponse> p;
    auto f = p.get_future();
    auto shared = std::make_shared<std::promise<ipc::SchemeResponse>>(std::move(p));
    // No fetch is passed here, so the default one runs; its failure must become a 404 answer
    // rather than no answer at all.
    handle_asset_request("/champion/1", [shared](ipc::SchemeResponse r) { shared->set_value(std::move(r)); });
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(f.get().status, 404);
}

}  // namespace
}  // namespace kestrune::asset
