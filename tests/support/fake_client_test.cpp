// The simulated client itself: what it serves, from where, and what it refuses.

#include "support/fake_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace kestrune::test {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(KESTRUNE_SOURCE_DIR) / "tests/fixtures/fake-client";
constexpr const char* kPuuid = "7c1f0a52-3d1e-5b8a-9f64-0d2c4e6a8b10";

// GoogleTest builds a new fixture for each test, so documents, rules, the request log and the
// connection count start afresh every time.
class Instrument : public ::testing::Test {
protected:
    Instrument() : client(options()) {}

    // Static because the constructor's initializer list calls it, before any member has been
    // built.
    static FakeClientOptions options() {
        FakeClientOptions o;
        o.fixtures = kFixtures;
        return o;
    }

    // Each call returns a client with a connection of its own that trusts the simulated client's
    // root file. The user name is fixed, so the password alone decides between an authorized
    // request and a 401.
    std::unique_ptr<httplib::SSLClient> connect(const std::string& password) {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", client.port());
        c->set_ca_cert_path(client.ca_file().c_str());
        c->enable_server_certificate_verification(true);
        c->set_basic_auth("riot", password.c_str());
        return c;
    }

    FakeClient client;
};

TEST_F(Instrument, DocumentsAreServedByPathFromTheFixtureFolder) {
    auto c = connect(client.token());
    auto summoner = c->Get("/lol-summoner/v1/current-summoner");
    ASSERT_TRUE(summoner);
    EXPECT_EQ(summoner->status, 200);
    EXPECT_EQ(nlohmann::json::parse(summoner->body)["puuid"], kPuuid);
    EXPECT_EQ(summoner->get_header_value("Content-Type"), "application/json; charset=utf-8");

    // The query decodes to 晨星#10086. The # has to be sent as %23, since a bare one would start a
    // URL fragment; the gameName expected below is the part before it.
    auto by_name = c->Get("/lol-summoner/v1/summoners/?name=%E6%99%A8%E6%98%9F%2310086");
    ASSERT_TRUE(by_name);
    EXPECT_EQ(by_name->status, 200);
    EXPECT_EQ(nlohmann::json::parse(by_name->body)["gameName"], "晨星");

    auto history = c->Get(fmt::format("/lol-match-history/v1/products/lol/{}/matches?begIndex=0&endIndex=49", kPuuid));
    ASSERT_TRUE(history);
    EXPECT_EQ(history->status, 200);  // no window-specific file: the player's whole document

    auto icon = c->Get("/lol-game-data/assets/v1/champion-icons/157.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");
    // The hex escape ends at P, which is not a hex digit, so this compares the four bytes 89 50 4E
    // 47 that open a PNG file.
    EXPECT_TRUE(icon->body.starts_with("\x89PNG"));
}

TEST_F(Instrument, DocumentsSetAtRunTimeComeFirstAndCanBeRemoved) {
    auto c = connect(client.token());
    client.set_phase("ChampSelect");
    // The body is a JSON string, so the quotes belong to it.
    EXPECT_EQ(c->Get("/lol-gameflow/v1/gameflow-phase")->body, R"("ChampSelect")");
    // The key is the request target without its leading slash but with the query, so one window of
    // a history can be set apart from another.
    client.set_document("lol-match-history/v1/products/lol/x/matches?begIndex=0&endIndex=49", R"({"window":1})");
    EXPECT_EQ(c->Get("/lol-match-history/v1/products/lol/x/matches?begIndex=0&endIndex=49")->body, R"({"window":1})");
    // Only endIndex differs from the stored key. Player x has no whole document to fall back on,
    // unlike the player in the test above, so the answer is 404.
    EXPECT_EQ(c->Get("/lol-match-history/v1/products/lol/x/matches?begIndex=0&endIndex=9")->status, 404);
    client.remove_document("lol-match-history/v1/products/lol/x/matches?begIndex=0&endIndex=49");
    EXPECT_EQ(c->Get("/lol-match-history/v1/products/lol/x/matches?begIndex=0&endIndex=49")->status, 404);
    client.reset();
    // The trailing newline tells this body from the one set_phase gave, which had none.
    EXPECT_EQ(c->Get("/lol-gameflow/v1/gameflow-phase")->body, "\"None\"\n");
}

TEST_F(Instrument, UnknownPathsAnswer404AndActionsWithoutADocument204) {
    auto c = connect(client.token());
    auto missing = c->Get("/lol-lobby/v2/lobby");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(nlohmann::json::parse(missing->body)["httpStatus"], 404);
    // A path with a parent step gets the same 404 as an unknown one, although the fixture folder
    // is named in it.
    EXPECT_EQ(c->Get("/../tests/fixtures/fake-client/README.md")->status, 404);
    auto accept = c->Post("/lol-matchmaking/v1/ready-check/accept", "null", "application/json");
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->status, 204);
}

TEST_F(Instrument, WrongCredentialsAre401AndEveryRequestIsLogged) {
    // The temporary client lives until the end of the statement. Two such clients with one request
    // each give the two log entries and the two connections checked below.
    EXPECT_EQ(connect("wrong")->Get("/lol-summoner/v1/current-summoner")->status, 401);
    EXPECT_EQ(
        connect(client.token())->Patch("/lol-champ-select/v1/session/actions/3", "{}", "application/json")->status,
        204);
    const auto log = client.requests();
    ASSERT_EQ(log.size(), 2u);
    // A refused request is logged like an accepted one, and this flag tells them apart.
    EXPECT_FALSE(log[0].authorized);
    EXPECT_TRUE(log[1].authorized);
    EXPECT_EQ(log[1].method, "PATCH");
    EXPECT_EQ(log[1].body, "{}");
    EXPECT_EQ(log[1].content_type, "application/json");
    EXPECT_EQ(client.connection_count(), 2u);
}

TEST_F(Instrument, RulesAnswerWithAStatusForAsManyRequestsAsAsked) {
    // The first argument is the status, the second the number of requests to answer with it. The
    // star matches the rest of the path: the first and third requests below use up the two
    // answers, the gameflow request between them matches nothing and costs none, and the fourth
    // gets its document again.
    auto rule = FakeRule::answer(503, 2);
    rule.path = "lol-summoner/*";
    client.add_rule(rule);
    auto c = connect(client.token());
    EXPECT_EQ(c->Get("/lol-summoner/v1/current-summoner")->status, 503);
    EXPECT_EQ(c->Get("/lol-gameflow/v1/gameflow-phase")->status, 200);
    EXPECT_EQ(c->Get("/lol-summoner/v1/current-summoner")->status, 503);
    EXPECT_EQ(c->Get("/lol-summoner/v1/current-summoner")->status, 200);
}

// A hung request gets no answer and stops counting as in flight once the peer gives up.
TEST_F(Instrument, AHungRequestIsHeldUntilThePeerGoesAway) {
    // One request is held, so the second request for the same path is answered as usual.
    auto rule = FakeRule::hang(1);
    rule.path = "lol-summoner/v1/current-summoner";
    client.add_rule(rule);
    {
        // The inner scope destroys this client, and with it the connection, before the second
        // request is sent.
        auto c = connect(client.token());
        // One second and no microseconds: Get then gives up and returns an empty result, which is
        // what the next line expects.
        c->set_read_timeout(1, 0);
        EXPECT_FALSE(c->Get("/lol-summoner/v1/current-summoner"));
    }
    auto c = connect(client.token());
    EXPECT_EQ(c->Get("/lol-summoner/v1/current-summoner")->status, 200);
    const auto log = client.requests();
    ASSERT_EQ(log.size(), 2u);
    // The count includes the request itself. It would be 2 if the hung request were still held
    // when this one came in.
    EXPECT_EQ(log[1].in_flight, 1);
}

}  // namespace
}  // namespace kestrune::test
