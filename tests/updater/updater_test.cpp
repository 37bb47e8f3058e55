// The check, the signed download and the installation against a local HTTPS update server,
// with keys and signatures made by the minisign program.

#include <chrono>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/log.h"
#include "update_server.h"
#include "updater/updater.h"

namespace kestrune::updater {
namespace {

namespace fs = std::filesystem;
using test::MinisignKey;
using test::ServedFile;
using test::UpdateServer;
using namespace std::chrono_literals;

// The two paths are the endpoints of Fixture::config, the service first and the release file
// second. A test picks which endpoint answers by the path it gives to publish.
constexpr const char* kServicePath = "/v1/manifest";
constexpr const char* kReleasePath = "/releases/latest/download/latest.json";
constexpr const char* kPackagePath = "/download/kestrune-app";
constexpr const char* kPackage = "the new program, version 1.7.0";

// The only platform entry is "linux-x86_64", so a config with any other target and architecture
// finds no package. The default notes are what the first test expects back as the update's body.
std::string manifest(std::string_view version, std::string_view url, std::string_view signature,
                     std::string_view notes = "* fixes") {
    nlohmann::ordered_json m;
    m["version"] = version;
    m["notes"] = notes;
    m["pub_date"] = "2026-01-02T03:04:05Z";
    m["platforms"]["linux-x86_64"] = {{"url", url}, {"signature", signature}};
    return m.dump();
}

struct Folder {
    fs::path dir;
    Folder() {
        // mkdtemp overwrites the six X in place, so it needs a writable buffer; afterwards the
        // string holds the name of the folder that was created.
        std::string pattern = (fs::temp_directory_path() / "kestrune-updater-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        dir = pattern;
    }
    ~Folder() { fs::remove_all(dir); }
};

// The member order matters: the key pair is written below folder.dir, so the folder must be
// constructed before it. Destruction runs the other way, which removes the folder after the key
// and the server are gone.
struct Fixture {
    Folder folder;
    UpdateServer server;
    MinisignKey key{folder.dir / "key"};

    UpdaterConfig config() const {
        UpdaterConfig c;
        // fmt halves doubled braces, so four in the source leave two: the updater receives
        // "{{current_version}}" as a placeholder to fill in itself. Only the leading "{}" is
        // filled here, with kServicePath.
        c.endpoints = {server.url(fmt::format(
                           "{}?accessKey=K&versionName={{{{current_version}}}}&target={{{{target}}}}&arch={{{{arch}}}}",
                           kServicePath)),
                       server.url(kReleasePath)};
        c.pubkey = key.public_key_base64();
        c.current_version = "1.6.6";
        c.header_key = "header-key-0123456789a";
        c.root_ca_file = server.ca_file();
        c.package_low_speed_seconds = 1;
        return c;
    }
    // The signature is taken as given and not compared with the package, which lets a test publish
    // a pair that does not match. Tests may call this again for the same path and count on the
    // newest manifest being the one served.
    void publish(std::string_view version, std::string_view signature, std::string_view package = kPackage,
                 std::string_view path = kServicePath) {
        server.serve(kPackagePath, {std::string(package)});
        server.serve(path, {manifest(version, server.url(kPackagePath), signature)});
    }
};

// "1.6.6-rc.1" is a pre-release of 1.6.6 and ranks below it, so it is not offered to a running
// 1.6.6. A leading "v" is accepted.
TEST(UpdaterCheck, OffersOnlyAVersionAboveTheRunningOne) {
    Fixture f;
    const struct {
        const char* version;
        bool offered;
    } cases[] = {{"1.7.0", true},  {"1.6.7", true},       {"v2.0.0", true}, {"1.6.6", false},
                 {"1.6.5", false}, {"1.6.6-rc.1", false}, {"1.0.0", false}};
    for (const auto& c : cases) {
        f.publish(c.version, f.key.sign(kPackage));
        auto update = Updater(f.config()).check(10s, {});
        // The result has two layers: the outer one fails only on an error, while the inner
        // optional is empty when there is nothing newer. A version that is not offered therefore
        // still has to pass this line.
        ASSERT_TRUE(update) << c.version << ": " << update.error();
        EXPECT_EQ(update->has_value(), c.offered) << c.version;
        if (update->has_value()) {
            EXPECT_EQ((*update)->current_version, "1.6.6");
            EXPECT_EQ((*update)->body, "* fixes");
            EXPECT_EQ((*update)->date, "2026-01-02T03:04:05Z");
            // raw_json keeps the manifest's own spelling, so "v2.0.0" is expected with its "v".
            EXPECT_EQ((*update)->raw_json["version"], c.version);
        }
    }
}

TEST(UpdaterCheck, SubstitutesThePlaceholdersAndSendsTheHeaderToTheFirstEndpointOnly) {
    Fixture f;
    f.publish("1.7.0", f.key.sign(kPackage), kPackage, kReleasePath);  // the first endpoint has nothing
    Updater updater(f.config());
    auto update = updater.check(10s, {});
    ASSERT_TRUE(update && update->has_value()) << (update ? "none" : update.error());
    // The download is part of the test because the package request must not carry the header
    // either.
    ASSERT_TRUE(updater.download(**update, {}, {}));

    const auto seen = f.server.requests();
    // One request for each step, in order: the service endpoint, which has no manifest, then the
    // release endpoint, then the package. The target "linux" and the architecture "x86_64" in the
    // first query are the two halves of the manifest's platform key.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, kServicePath);
    EXPECT_EQ(seen[0].query, "accessKey=K&arch=x86_64&target=linux&versionName=1.6.6");  // as the server sorts them
    EXPECT_EQ(seen[0].access_key, "header-key-0123456789a");
    EXPECT_EQ(seen[1].path, kReleasePath);
    EXPECT_EQ(seen[1].access_key, "");
    EXPECT_EQ(seen[2].path, kPackagePath);
    EXPECT_EQ(seen[2].access_key, "");
}

TEST(UpdaterCheck, FailuresOfTheManifestRequests) {
    const struct {
        const char* what;
        // Runs after the fixture and its config exist and may change both: what the server holds,
        // and the copy of the config that the updater is built from.
        std::function<void(Fixture&, UpdaterConfig&)> arrange;
        std::chrono::milliseconds timeout;
        const char* error_part;  // empty: an update is offered
    } cases[] = {
        {"first endpoint down, second answers",
         [](Fixture& f, UpdaterConfig& c) {
             // This relies on nothing listening on loopback port 1, so the connection is refused
             // at once and the check moves on to the second endpoint.
             c.endpoints[0] = "https://127.0.0.1:1/v1/manifest?accessKey=K";
             f.publish("1.7.0", f.key.sign(kPackage), kPackage, kReleasePath);
         },
         10s, ""},
        {"first endpoint gives no valid manifest, second answers",
         [](Fixture& f, UpdaterConfig&) {
             // This is valid JSON, but the version is a number instead of a string. Such an answer
             // has to count as a failed endpoint and not end the check.
             f.server.serve(kServicePath, {"{\"version\": 3}"});
             f.publish("1.7.0", f.key.sign(kPackage), kPackage, kReleasePath);
         },
         10s, ""},
        {"an http endpoint is refused",
         [](Fixture& f, UpdaterConfig& c) {
             // Both endpoints are replaced, so the release published next cannot be reached and
             // the refusal is the only possible outcome.
             c.endpoints = {"http://127.0.0.1:1/latest.json"};
             f.publish("1.7.0", f.key.sign(kPackage));
         },
         10s, "an update endpoint is not an https address"},
        {"a manifest that never answers",
         [](Fixture& f, UpdaterConfig& c) {
             // With one endpoint left, no second answer can hide or replace the timeout. The
             // server waits 5000 ms, far beyond the 300 ms that this case allows.
             c.endpoints.resize(1);
             f.server.serve(kServicePath, {manifest("1.7.0", "https://x/p", "s"), 200, 5000});
         },
         300ms, "Operation timed out"},
        {"both endpoints missing", [](Fixture&, UpdaterConfig&) {}, 10s, "the server answered with status 404"},
        {"a release without this platform",
         [](Fixture& f, UpdaterConfig& c) {
             // Together with the architecture this asks for "windows-x86_64", a key that
             // manifest() does not write.
             c.target = "windows";
             c.endpoints.resize(1);
             f.publish("1.7.0", f.key.sign(kPackage));
         },
         10s, "the release has no package for windows-x86_64"},
        {"a manifest nested too deeply",
         [](Fixture& f, UpdaterConfig& c) {
             c.endpoints.resize(1);
             // The brackets balance, so the text is well-formed JSON of 100 levels; only the depth
             // can be the reason for refusing it.
             f.server.serve(kServicePath, {std::string(100, '[') + std::string(100, ']')});
         },
         10s, "the manifest is nested too deeply"},
    };
    for (const auto& c : cases) {
        Fixture f;
        UpdaterConfig config = f.config();
        c.arrange(f, config);
        auto update = Updater(config).check(c.timeout, {});
        if (*c.error_part == '\0') {
            ASSERT_TRUE(update && update->has_value()) << c.what << ": " << (update ? "none" : update.error());
            continue;
        }
        ASSERT_FALSE(update) << c.what;
        EXPECT_TRUE(update.error().starts_with("Could not fetch a valid release JSON from the remote: "))
            << update.error();
        EXPECT_NE(update.error().find(c.error_part), std::string::npos) << c.what << ": " << update.error();
        // The configured service endpoint has "accessKey=K" in its query, so finding the name here
        // would mean that an address was copied into the message with its query.
        EXPECT_EQ(update.error().find("accessKey"), std::string::npos) << c.what;
    }
}

// Every log line written while it lives, at every level.
class LogCapture {
public:
    LogCapture() {
        // The buffer is shared by all captures, so lines from an earlier one are dropped first.
        // The sink goes in before the filter is opened, so that trace lines reach the buffer and
        // not the usual output.
        lines().clear();
        log::set_sink_for_testing([](std::string_view line) { lines().emplace_back(line); });
        (void)log::set_filter("trace");
    }
    ~LogCapture() {
        (void)log::set_filter("info");
        log::set_sink_for_testing(nullptr);
    }
    // The buffer is a function-local static because the sink lambda captures nothing and still
    // needs a place to write to.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }
};

TEST(UpdaterCheck, TheAccessKeyInTheFirstEndpointsQueryReachesNoTextAndNoLogLine) {
    constexpr const char* kKey = "Zq7XkP2mWv9RtY4sLn6HbC";  // 22 letters and digits
    const std::string query = fmt::format("?accessKey={}&versionName={{{{current_version}}}}", kKey);
    const struct {
        const char* what;
        // A function rather than a string, since the port is known only once the case's own server
        // is running.
        std::function<std::string(Fixture&)> endpoint;
        bool system_roots;
        const char* error_part;
    } cases[] = {
        {"a host that cannot resolve", [&](Fixture&) { return "https://kestrune-update.invalid/v1/manifest" + query; },
         false, "Could not resolve host: kestrune-update.invalid"},
        {"a refused connection", [&](Fixture&) { return "https://127.0.0.1:1/v1/manifest" + query; }, false,
         "Failed to connect to 127.0.0.1 port 1"},
        {"a server the roots do not vouch for", [&](Fixture& f) { return f.server.url(kServicePath) + query; }, true,
         "SSL certificate problem"},
        {"no manifest there", [&](Fixture& f) { return f.server.url("/elsewhere") + query; }, false, "status 404"},
        {"an answer that is no manifest",
         [&](Fixture& f) {
             // The error part of this case is empty and is found in any text, so the case only
             // asks for some error; the searches for the key are its real subject.
             f.server.serve(kServicePath, {"not json"});
             return f.server.url(kServicePath) + query;
         },
         false, ""},
    };
    for (const auto& c : cases) {
        Fixture f;
        UpdaterConfig config = f.config();
        config.endpoints = {c.endpoint(f)};
        // Without the run's own root the updater cannot verify the server's certificate, which
        // brings about the certificate error.
        if (c.system_roots) config.root_ca_file.reset();
        // Created anew for each case, after the server and the config, so the lines searched below
        // belong to this check.
        LogCapture log;
        auto update = Updater(config).check(5s, {});
        ASSERT_FALSE(update) << c.what;
        EXPECT_NE(update.error().find(c.error_part), std::string::npos) << c.what << ": " << update.error();
        EXPECT_EQ(update.error().find(kKey), std::string::npos) << c.what << ": " << update.error();
        // Without at least one line the loop below would pass while proving nothing.
        ASSERT_FALSE(LogCapture::lines().empty()) << c.what;
        for (const auto& line : LogCapture::lines())
            EXPECT_EQ(line.find(kKey), std::string::npos) << c.what << ": " << line;
    }
}

std::string tamper_trusted_comment(std::string_view signature_base64) {
    std::string file = test::unbase64(signature_base64);
    // The leading newline keeps the search from stopping inside "untrusted comment: " on the first
    // line. The searched text is 18 characters long, so the "x" lands directly before the comment:
    // "timestamp:1" becomes "xtimestamp:1". The signature of the package itself stays valid, and
    // only the one covering the trusted comment fails.
    const auto at = file.find("\ntrusted comment: ") + 18;
    file.insert(at, "x");
    return test::base64(file);
}

TEST(UpdaterDownload, TheSignatureDecidesWhetherTheProgramIsReplaced) {
    Fixture f;
    // A second key pair in a directory of its own, so that it does not overwrite the fixture's
    // key.
    MinisignKey other(f.folder.dir / "other");
    const struct {
        const char* what;
        std::string signature;
        std::string pubkey;       // empty: the fixture's key
        std::string package_url;  // empty: the served package
        const char* error;        // empty: installed
    } cases[] = {
        {"prehashed ED signature", f.key.sign(kPackage), "", "", ""},
        {"legacy Ed signature", f.key.sign(kPackage, MinisignKey::Form::Legacy), "", "", ""},
        {"signature of other bytes", f.key.sign("something else"), "", "",
         "the update signature does not match the downloaded file"},
        {"signature by another key", other.sign(kPackage), "", "",
         "the update is signed by another key than the built-in one"},
        {"tampered trusted comment", tamper_trusted_comment(f.key.sign(kPackage)), "", "",
         "the trusted comment of the update signature was altered"},
        {"signature not Base64", "%%%", "", "", "the update signature is malformed"},
        {"no signature file inside", test::base64("untrusted comment: x\n"), "", "",
         "the update signature is malformed"},
        {"missing public key", f.key.sign(kPackage), "-", "", "the update public key is missing or malformed"},
        {"malformed public key", f.key.sign(kPackage), test::base64("untrusted comment: k\nRWQ=\n"), "",
         "the update public key is missing or malformed"},
        {"http package", f.key.sign(kPackage), "", "http://127.0.0.1:1/download/kestrune-app",
         "the update package address is not an https address"},
    };
    for (const auto& c : cases) {
        const fs::path exe = f.folder.dir / "kestrune-app";
        // Written again for every case, because a successful one leaves the new program behind.
        // The temporary stream closes at the end of the statement, before the updater touches the
        // file.
        std::ofstream(exe, std::ios::binary | std::ios::trunc) << "the old program";
        UpdaterConfig config = f.config();
        // An empty field already means the fixture's key, so "-" stands for a config without any
        // key.
        if (c.pubkey == "-")
            config.pubkey.clear();
        else if (!c.pubkey.empty())
            config.pubkey = c.pubkey;
        f.publish("1.7.0", c.signature);
        Updater updater(config);
        auto update = updater.check(10s, {});
        ASSERT_TRUE(update && update->has_value()) << c.what;
        // The address is changed after the check has succeeded, so the refusal has to come from
        // the download step.
        if (!c.package_url.empty()) (*update)->download_url = c.package_url;

        std::vector<DownloadEvent> events;
        auto installed =
            updater.download_and_install(**update, exe, [&](const DownloadEvent& e) { events.push_back(e); }, {});
        std::ifstream in(exe, std::ios::binary);
        std::stringstream now;
        now << in.rdbuf();
        if (*c.error == '\0') {
            ASSERT_TRUE(installed) << c.what << ": " << installed.error();
            EXPECT_EQ(now.str(), kPackage) << c.what;
            // Started, at least one event with data, and Finished.
            ASSERT_GE(events.size(), 3u);
            EXPECT_EQ(events.front().kind, DownloadEvent::Kind::Started);
            EXPECT_EQ(events.front().content_length, std::string_view(kPackage).size());
            EXPECT_EQ(events.back().kind, DownloadEvent::Kind::Finished);
            std::uint64_t sum = 0;
            for (const auto& e : events) sum += e.chunk_length;
            // The sum runs over all events, so Started and Finished must add nothing to it: the
            // chunks alone make up the 30 bytes of kPackage.
            EXPECT_EQ(sum, std::string_view(kPackage).size());
        } else {
            ASSERT_FALSE(installed) << c.what;
            EXPECT_EQ(installed.error(), c.error) << c.what;
            EXPECT_EQ(now.str(), "the old program") << c.what;
        }
    }
}

TEST(UpdaterDownload, APackageThatStallsTricklesOrIsTooLargeEndsWithAnError) {
    Fixture f;
    const std::string big(64 * 1024, 'p');
    const fs::path exe = f.folder.dir / "kestrune-app";
    const struct {
        const char* what;
        // The fields are positional: body, status, delay, stall, trickle. {big, 200, 0, 1000}
        // sends 1000 of the 65536 bytes and then goes quiet.
        ServedFile file;
        // 256u << 20 is 256 MiB, far above the 64 KiB body, so the limit matters only in the case
        // that sets it to 1024.
        std::size_t cap;
        const char* error_part;
    } cases[] = {
        {"stalls after its first bytes", {big, 200, 0, 1000}, 256u << 20, "Operation too slow"},
        {"never starts", {big, 200, 5000, 0}, 256u << 20, "Operation too slow"},
        // 512 bytes a second would take two minutes; the low-speed bound ends it in one second.
        {"trickles below 1 KiB a second", {big, 200, 0, 0, 512}, 256u << 20, "Less than 1024 bytes/sec"},
        {"over the size cap", {big, 200, 0, 0}, 1024, "exceeds 1024 bytes"},
        {"missing", {"", 404, 0, 0}, 256u << 20, "status 404"},
    };
    for (const auto& c : cases) {
        std::ofstream(exe, std::ios::binary | std::ios::trunc) << "the old program";
        UpdaterConfig config = f.config();
        config.max_package_bytes = c.cap;
        // The signature is valid for the whole body, so no failure below can be put down to a bad
        // signature. publish is not used because it serves a package without delays or faults.
        f.server.serve(kServicePath, {manifest("1.7.0", f.server.url(kPackagePath), f.key.sign(big))});
        f.server.serve(kPackagePath, c.file);
        Updater updater(config);
        auto update = updater.check(10s, {});
        ASSERT_TRUE(update && update->has_value()) << c.what;
        auto installed = updater.download_and_install(**update, exe, {}, {});
        ASSERT_FALSE(installed) << c.what;
        EXPECT_TRUE(installed.error().starts_with("the update download failed: ")) << installed.error();
        EXPECT_NE(installed.error().find(c.error_part), std::string::npos) << c.what << ": " << installed.error();
        std::ifstream in(exe, std::ios::binary);
        std::stringstream now;
        now << in.rdbuf();
        // Some cases deliver part of the package before failing; none of those bytes may reach the
        // installed program.
        EXPECT_EQ(now.str(), "the old program") << c.what;
    }
}

}  // namespace
}  // namespace kestrune::updater
