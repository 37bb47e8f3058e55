// The HTTPS client against a real TLS server on loopback with a root made for the run.

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "net/https_client.h"
#include "support/wiki_server.h"

namespace kestrune::net {
namespace {

using test::WikiPage;
using test::WikiServer;
using Outcome = HttpsResponse::Outcome;

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::unique_ptr<HttpsClient> client_for(const WikiServer& server, HttpsClientOptions options = {}) {
    options.root_ca_pem = read_all(server.ca_file());
    auto client = HttpsClient::create(std::move(options));
    EXPECT_TRUE(client.has_value());
    return std::move(*client);
}

template <class F>
HttpsClientOptions with(F&& change) {
    HttpsClientOptions options;
    change(options);
    return options;
}

TEST(HttpsClient, ReadsStatusContentTypeAndBodyOfAnyStatus) {
    WikiServer server;
    server.set_page("/a", WikiPage::html("broken", 500).typed("text/html; charset=GBK"));
    const auto r = client_for(server)->perform_as_get({.url = server.url("/a"), .headers = {}}, {});
    EXPECT_EQ(r.outcome, Outcome::Complete) << r.error;
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.content_type, "text/html; charset=GBK");
    EXPECT_EQ(r.body, "broken");
}

TEST(HttpsClient, TheSystemStoreDoesNotTrustTheTestRoot) {
    WikiServer server;
    server.set_page("/a", WikiPage::html("x"));
    auto client = HttpsClient::create({});
    ASSERT_TRUE(client.has_value());
    const auto r = (*client)->perform_as_get({.url = server.url("/a"), .headers = {}}, {});
    EXPECT_EQ(r.outcome, Outcome::NoAnswer);
    EXPECT_EQ(server.requests(), 0);
}

TEST(HttpsClient, SendsNothingToAnAddressThatIsNoHttpsUrl) {
    WikiServer server;
    auto client = client_for(server);
    for (const std::string& url : {std::string("http://127.0.0.1:1/x"), std::string("not a url"), std::string("")}) {
        const auto r = client->perform_as_get({.url = url, .headers = {}}, {});
        EXPECT_EQ(r.outcome, Outcome::BadRequest) << url;
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_EQ(server.requests(), 0);
}

TEST(HttpsClient, FollowsRedirectsUpToItsLimitAndOnlyToHttps) {
    WikiServer server;
    server.set_page("/final", WikiPage::html("arrived"));
    server.set_page("/one", WikiPage::redirect(302, "/final"));
    server.set_page("/loop", WikiPage::redirect(301, "/loop"));
    server.set_page("/plain", WikiPage::redirect(302, "http://127.0.0.1:1/final"));
    auto client = client_for(server, with([](HttpsClientOptions& o) { o.max_redirects = 10; }));

    auto r = client->perform_as_get({.url = server.url("/one"), .headers = {}}, {});
    EXPECT_EQ(r.outcome, Outcome::Complete) << r.error;
    EXPECT_EQ(r.body, "arrived");

    r = client->perform_as_get({.url = server.url("/loop"), .headers = {}}, {});
    EXPECT_EQ(r.outcome, Outcome::BadRedirect);
    EXPECT_EQ(r.error, "too many redirects (more than 10)");

    r = client->perform_as_get({.url = server.url("/plain"), .headers = {}}, {});
    EXPECT_EQ(r.outcome, Outcome::BadRedirect);
    EXPECT_EQ(r.error, "redirect to a scheme other than https");
}

TEST(HttpsClient, ABodyOverTheCapIsABrokenBody) {
    WikiServer server;
    server.set_page("/big", WikiPage::html(std::string(5000, 'x')));
    server.set_page("/fits", WikiPage::html(std::string(1000, 'x')));
    auto client = client_for(server, with([](HttpsClientOptions& o) { o.max_body_bytes = 1000; }));
    auto r = client->perform_as_get({.url = server.url("/big"), .headers = {}}, {});
    EXPECT_EQ(r.outcome, Outcome::BodyBroken);
    EXPECT_EQ(r.error, "the response body exceeds 1000 bytes");
    EXPECT_TRUE(r.body_over_cap);
    EXPECT_TRUE(r.body.empty());
    r = client->perform_as_get({.url = server.url("/fits"), .headers = {}}, {});
    EXPECT_EQ(r.outcome, Outcome::Complete);
    EXPECT_EQ(r.body.size(), 1000u);
}

TEST(HttpsClient, AnAnswerSlowerThanTheTotalTimeOutIsNoAnswer) {
    WikiServer server;
    server.set_page("/slow", WikiPage::html("late").delayed(3000));
    const auto r = client_for(server, with([](HttpsClientOptions& o) { o.total_timeout_ms = 300; }))
                       ->perform_as_get({.url = server.url("/slow"), .headers = {}}, {});
    EXPECT_EQ(r.outcome, Outcome::NoAnswer);
}

TEST(HttpsClient, AStoppedTaskEndsItsTransfer) {
    WikiServer server;
    server.set_page("/slow", WikiPage::html("late").delayed(3000));
    auto client = client_for(server);
    std::stop_source stop;
    auto answer = std::async(std::launch::async, [&] {
        return client->perform_as_get({.url = server.url("/slow"), .headers = {}}, stop.get_token());
    });
    while (server.requests() == 0) std::this_thread::yield();
    stop.request_stop();
    EXPECT_EQ(answer.get().outcome, Outcome::Stopped);
}

TEST(HttpsClient, ReportsProgressOfTheBody) {
    WikiServer server;
    server.set_page("/a", WikiPage::html(std::string(200'000, 'x')));
    std::uint64_t last = 0;
    std::optional<std::uint64_t> total;
    const auto r = client_for(server)->perform_as_get({.url = server.url("/a"), .headers = {}}, {},
                                                      [&](std::uint64_t received, std::optional<std::uint64_t> t) {
                                                          last = received;
                                                          total = t;
                                                      });
    EXPECT_EQ(r.outcome, Outcome::Complete);
    EXPECT_EQ(last, 200'000u);
    EXPECT_EQ(total, 200'000u);
}

TEST(RedactedUrl, LeavesOutCredentialsAndCutsLongAddresses) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"https://user:secret@wiki.example/a?b=c", "https://wiki.example/a?b=c"},
        {"https://a@b@wiki.example/x@y", "https://wiki.example/x@y"},
        {"https://wiki.example", "https://wiki.example"},
        {"no url at all", "no url at all"},
    };
    for (const auto& c : cases) EXPECT_EQ(redacted_url(c.in), c.out) << c.in;
    const std::string cut = redacted_url("https://w/" + std::string(2000, 'a'));
    EXPECT_EQ(cut.size(), 512u + std::string("…").size());
}

}  // namespace
}  // namespace kestrune::net
