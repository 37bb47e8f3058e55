// The HTTPS client as the game client's kind uses it, against the simulated client: methods
// with bodies, Basic credentials, a root without host-name checking, an announced body
// over the cap.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "net/https_client.h"
#include "support/fake_client.h"

namespace kestrune::net {
namespace {

using test::FakeClient;
using test::FakeClientOptions;
using test::FakeRule;
using Outcome = HttpsResponse::Outcome;

std::unique_ptr<HttpsClient> client_for(const FakeClient& fake, HttpsClientOptions options = {}) {
    std::ifstream in(fake.ca_file(), std::ios::binary);
    std::stringstream pem;
    pem << in.rdbuf();
    options.root_ca_pem = pem.str();
    auto client = HttpsClient::create(std::move(options));
    EXPECT_TRUE(client.has_value());
    return std::move(*client);
}

// The game client's kind: its leaf need not name the address.
HttpsClientOptions no_host_check(std::size_t max_body_bytes = 32u << 20) {
    HttpsClientOptions options;
    options.verify_host = false;
    options.max_body_bytes = max_body_bytes;
    return options;
}

std::string url_of(const FakeClient& fake, std::string_view path) {
    return "https://127.0.0.1:" + std::to_string(fake.port()) + "/" + std::string(path);
}

TEST(HttpsClientForTheGameClient, SendsTheMethodBodyAndCredentialsOfEachRequest) {
    FakeClient fake;
    fake.set_document("lol-summoner/v1/current-summoner", R"({"puuid":"e51ec234"})");
    auto client = client_for(fake, no_host_check());
    const BasicCredentials riot{.user = "riot", .password = fake.token()};
    struct Case {
        const char* name;
        HttpsRequest request;
        long status;
        const char* method;
        const char* body;
        bool authorized;
    };
    const std::vector<Case> cases = {
        {"GET with credentials",
         {.url = url_of(fake, "lol-summoner/v1/current-summoner"), .headers = {}, .credentials = riot},
         200,
         "GET",
         "",
         true},
        {"GET without credentials",
         {.url = url_of(fake, "lol-summoner/v1/current-summoner"), .headers = {}},
         401,
         "GET",
         "",
         false},
        {"POST of a JSON body",
         {.url = url_of(fake, "lol-matchmaking/v1/ready-check/accept"),
          .headers = {"Content-Type: application/json"},
          .method = HttpsMethod::Post,
          .body = "null",
          .credentials = riot},
         204,
         "POST",
         "null",
         true},
        {"PATCH of a JSON body",
         {.url = url_of(fake, "lol-champ-select/v1/session/actions/5"),
          .headers = {"Content-Type: application/json"},
          .method = HttpsMethod::Patch,
          .body = R"({"championId":157})",
          .credentials = riot},
         204,
         "PATCH",
         R"({"championId":157})",
         true},
        {"POST of an empty body",
         {.url = url_of(fake, "lol-matchmaking/v1/ready-check/accept"),
          .headers = {},
          .method = HttpsMethod::Post,
          .credentials = riot},
         204,
         "POST",
         "",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clear_requests();
        const auto r = client->perform(c.request, {});
        EXPECT_EQ(r.outcome, Outcome::Complete) << r.error;
        EXPECT_EQ(r.status, c.status);
        const auto seen = fake.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, c.method);
        EXPECT_EQ(seen[0].body, c.body);
        EXPECT_EQ(seen[0].authorized, c.authorized);
    }
    // `perform_as_get` is a GET whatever method the request names.
    fake.clear_requests();
    HttpsRequest post{.url = url_of(fake, "lol-summoner/v1/current-summoner"),
                      .headers = {},
                      .method = HttpsMethod::Post,
                      .body = "null",
                      .credentials = riot};
    EXPECT_EQ(client->perform_as_get(post, {}).status, 200);
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(fake.requests()[0].method, "GET");
}

TEST(HttpsClientForTheGameClient, WithoutHostNameCheckingTheChainAloneProvesThePeer) {
    FakeClientOptions options;
    options.leaf_names_address = false;
    FakeClient fake(options);
    fake.set_document("a", "{}");
    const HttpsRequest request{.url = url_of(fake, "a"),
                               .headers = {},
                               .credentials = BasicCredentials{.user = "riot", .password = fake.token()}};
    EXPECT_EQ(client_for(fake)->perform(request, {}).outcome, Outcome::NoAnswer);
    const auto r = client_for(fake, no_host_check())->perform(request, {});
    EXPECT_EQ(r.outcome, Outcome::Complete) << r.error;
    EXPECT_EQ(r.body, "{}");
}

TEST(HttpsClientForTheGameClient, AnAnnouncedBodyOverTheCapEndsTheTransferAndKeepsItsStatus) {
    FakeClient fake;
    fake.add_rule(FakeRule::huge(200'000'000));
    const auto r = client_for(fake, no_host_check(1u << 20))->perform({.url = url_of(fake, "a"), .headers = {}}, {});
    EXPECT_EQ(r.outcome, Outcome::BodyBroken);
    EXPECT_TRUE(r.body_over_cap);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.error, "the response body exceeds 1048576 bytes");
    EXPECT_TRUE(r.body.empty());
}

// A thread keeps its transfer handles from one request to the next; nothing of a request
// (its root, its connection, a stop) reaches the next one, of the same client or another.
TEST(HttpsClientForTheGameClient, ARequestTakesNothingFromTheThreadsLastOne) {
    FakeClient first, second;
    first.set_document("a", R"({"n":1})");
    second.set_document("a", R"({"n":2})");
    auto one = client_for(first, no_host_check());
    auto two = client_for(second, no_host_check());
    const auto get = [](const HttpsClient& client, const FakeClient& fake, std::stop_token stop = {}) {
        return client.perform({.url = url_of(fake, "a"),
                               .headers = {},
                               .credentials = BasicCredentials{.user = "riot", .password = fake.token()}},
                              stop);
    };
    ASSERT_EQ(get(*one, first).body, R"({"n":1})");
    // The other client trusts the other root only: its request to the first fails, though
    // the thread's handle has just held a trusted connection to it.
    EXPECT_EQ(get(*two, first).outcome, Outcome::NoAnswer);
    EXPECT_EQ(get(*two, second).body, R"({"n":2})");
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(get(*one, first, stopped.get_token()).outcome, Outcome::Stopped);
    EXPECT_EQ(get(*one, first).body, R"({"n":1})");
    // A client goes while the thread keeps its handles; the next one is made anew.
    one.reset();
    auto again = client_for(first, no_host_check());
    EXPECT_EQ(get(*again, first).body, R"({"n":1})");
    EXPECT_EQ(first.connection_count(), 2u);  // one per client that trusts it
}

}  // namespace
}  // namespace kestrune::net
