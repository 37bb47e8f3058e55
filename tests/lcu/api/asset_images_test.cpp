// Icon images by kind and id, from the client or the image cache, and the "asset" scheme
// answers over the real fetch.

#include <gtest/gtest.h>

#include <future>

#include "asset/asset_request.h"
#include "lcu/api/game_data_fixture.h"
#include "support/log_capture.h"

namespace kestrune::lcu::api {
namespace {

using test::LogCapture;

// Icon bodies in these tests are plain ASCII text, so the raw bytes can be compared as a string.
std::string text_of(const util::LcuImage& image) { return {image.bytes.begin(), image.bytes.end()}; }

class AssetImages : public test::GameDataTest {
protected:
    // The base SetUp must run first, because it creates the client that the two serve calls write
    // to. The lists are only served here, not loaded: a test that needs the maps calls
    // init_asset_caches itself.
    void SetUp() override {
        GameDataTest::SetUp();
        serve_lists();
        serve_icons();
    }

    // The scheme's answer for `path`, waited for.
    static ipc::SchemeResponse scheme(const std::string& path) {
        // A promise can only be moved, so a shared pointer holds it. That makes the callback
        // copyable and keeps the promise alive until the callback has run.
        auto promise = std::make_shared<std::promise<ipc::SchemeResponse>>();
        auto answer = promise->get_future();
        asset::handle_asset_request(path, [promise](ipc::SchemeResponse r) { promise->set_value(std::move(r)); });
        // Blocks until the handler calls back. A handler that never answered would hang the test
        // rather than fail it.
        return answer.get();
    }
};

TEST_F(AssetImages, EachKindFindsItsIconPath) {
    ASSERT_TRUE(init_asset_caches().has_value());
    struct Case {
        const char* kind;
        std::int64_t id;
        std::string body, type;
    };
    const Case cases[] = {
        {"item", 1001, "ITEM-1001", "image/png"},
        {"champion", 1, "CHAMPION-1", "image/png"},
        {"spell", 4, "SPELL-4", "image/png"},
        {"profile", 29, "PROFILE-29", "image/jpeg"},
    };
    LogCapture log;
    for (const auto& c : cases) {
        auto image = get_asset_binary(c.kind, c.id);
        ASSERT_TRUE(image.has_value()) << c.kind << ": " << image.error();
        EXPECT_EQ(text_of(*image), c.body);
        EXPECT_EQ(image->content_type, c.type);
        EXPECT_TRUE(log.contains(fmt::format("Getting {} binary for id {}", c.kind, c.id))) << c.kind;
    }
}

TEST_F(AssetImages, ProfileIconsNeedNoListAndNegativeIdsAreTheClientsToAnswer) {
    EXPECT_EQ(text_of(*get_asset_binary("profile", 29)), "PROFILE-29");
    // No document exists for -3, so the id goes into the path as it stands and the request fails
    // after two attempts.
    EXPECT_EQ(get_asset_binary("profile", -3).error(), "图片二进制请求失败或认证失效");
    EXPECT_EQ(requests_to("/lol-game-data/assets/v1/profile-icons/-3.jpg").size(), 2u);
}

TEST_F(AssetImages, UnknownKindsAndIdsFailWithoutARequest) {
    ASSERT_TRUE(init_asset_caches().has_value());
    // Drops the three list requests, so that the final check sees only what the lookups send.
    client().clear_requests();
    // Id 1001 is in the item list, so the kind alone causes the failure. Kinds match exactly,
    // including case.
    for (const char* kind : {"Item", "ITEM", "items", "", "hero"}) {
        EXPECT_EQ(get_asset_binary(kind, 1001).error(), "Invalid type string") << kind;
    }
    EXPECT_EQ(get_asset_binary("champion", 9).error(), "Champion with id 9 not found in cache");
    EXPECT_EQ(get_asset_binary("item", 0).error(), "Item with id 0 not found in cache");
    EXPECT_EQ(get_asset_binary("spell", -1).error(), "Spell with id -1 not found in cache");
    EXPECT_TRUE(client().requests().empty());
}

TEST_F(AssetImages, FailuresAreNotKeptAndSuccessesOutliveTheClient) {
    // The maps are still empty here. The same id succeeds after the load, which shows that the
    // miss was not remembered.
    EXPECT_EQ(get_asset_binary("champion", 1).error(), "Champion with id 1 not found in cache");
    ASSERT_TRUE(init_asset_caches().has_value());
    EXPECT_EQ(text_of(*get_asset_binary("champion", 1)), "CHAMPION-1");

    fail_with_status("", 500);  // from now on the client answers nothing usefully
    client().clear_requests();
    EXPECT_EQ(text_of(*get_asset_binary("champion", 1)), "CHAMPION-1");
    EXPECT_TRUE(client().requests().empty());
    // The key is the kind, a colon and the id.
    EXPECT_TRUE(asset_binary_cache().get("champion:1").has_value());
}

TEST_F(AssetImages, TheSchemeAnswersWithTheImageOrAnEmptyError) {
    ASSERT_TRUE(init_asset_caches().has_value());
    const auto ok = scheme("/item/1001");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), "ITEM-1001");
    EXPECT_EQ(ok.content_type, "image/png");
    // 86400 seconds is 24 hours.
    EXPECT_NE(
        std::ranges::find(ok.headers, std::pair<std::string, std::string>{"Cache-Control", "public, max-age=86400"}),
        ok.headers.end());

    // The key holds the id as a number: /item/01001 is the same image, from the cache.
    client().clear_requests();
    EXPECT_EQ(scheme("/item/01001").status, 200);
    EXPECT_TRUE(client().requests().empty());

    // Of these paths only the id that is not a number gives 400. Champion 9 is a valid number
    // missing from the list, "hero" is no known kind, and the last path has no id; each of those
    // gives 404.
    for (const auto& [path, status] : std::vector<std::pair<std::string, int>>{
             {"/champion/abc", 400}, {"/champion/9", 404}, {"/hero/1", 404}, {"/champion", 404}}) {
        const auto r = scheme(path);
        EXPECT_EQ(r.status, status) << path;
        EXPECT_TRUE(r.body.empty()) << path;
    }
}

}  // namespace
}  // namespace kestrune::lcu::api
