/*
 * Tests the settings store: a cache over one YAML file that answers missing keys with defaults,
 * tells listeners about writes and writes the whole document on each put. The cases follow a value
 * from put through the listeners into the file, and back out again when the write fails. Many deal
 * with the file changing or being unusable: hand edits are taken over, and a file that does not
 * load is kept aside before it is replaced. Log lines are captured through a global sink, and
 * standard output is captured around writes because put prints the document there.
 */
#include "config/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config_file.h"
#include "config/temp_dir.h"
#include "core/log.h"
#include "support/without_file_override.h"

using namespace kestrune;
using namespace kestrune::config;
using kestrune::test::read_file;
using kestrune::test::TempDir;
using kestrune::test::WithoutFileOverride;
using kestrune::test::write_file;
namespace fs = std::filesystem;

namespace {

// Guards log_lines, since the sink can be called from any thread that logs, such as the eight
// writers further down.
std::mutex log_mutex;
std::vector<std::string> log_lines;

void capture(std::string_view line) {
    std::lock_guard lock(log_mutex);
    log_lines.emplace_back(line);
}

// Each captured line without its "[time LEVEL file:line] " head, prefixed by the level.
std::vector<std::string> logged() {
    std::lock_guard lock(log_mutex);
    std::vector<std::string> out;
    // Group 1 is the level and group 2 the message, so "[T INFO f:1] text" with its line end
    // becomes "INFO text". A line of another form is dropped, and so is a message with a line
    // break inside, which the dot does not match.
    static const std::regex head(R"(^\[\S+ (\w+) [^\]]*\] (.*)\n$)");
    for (const auto& line : log_lines) {
        std::smatch m;
        if (std::regex_match(line, m, head)) out.push_back(m[1].str() + " " + m[2].str());
    }
    return out;
}

// Every test gets an empty folder and an empty log. The filter and the sink are global to the
// process, so TearDown sets both again for the tests that follow.
class StoreTest : public testing::Test {
protected:
    void SetUp() override {
        // Only the store's own target, so a line logged under another one goes missing.
        log::set_filter("off,kestrune_app_lib::config=debug");
        log::set_sink_for_testing(capture);
        // Cleared once the sink is in place, so a test starts without lines from earlier ones.
        std::lock_guard lock(log_mutex);
        log_lines.clear();
    }
    void TearDown() override {
        log::set_sink_for_testing(nullptr);
        log::set_filter("info");
    }

    fs::path config_path() const { return dir_ / "config.yaml"; }

    TempDir dir_;
};

// The wrapped form of a switch that is on: a map with the boolean under "value".
const Value kOn = Value(Value::Map{{"value", true}});

}  // namespace

// The four reads must not make a file, and the write that follows must hold its own key and none
// of the defaults just given out.
TEST_F(StoreTest, WithoutAFileReadsGiveDefaultsAndTheFirstWriteHoldsOnlyTheWrittenKey) {
    Store store(config_path());
    EXPECT_EQ(store.get("settings.auto.startMatchSwitch"), Value(false));
    EXPECT_EQ(store.get("settings.auto.pickChampionSlice"), Value(Value::List{}));
    EXPECT_EQ(store.get("matchHistoryCount"), Value(""));
    EXPECT_EQ(store.get("userTags"), Value(""));
    EXPECT_FALSE(fs::exists(config_path()));

    // put prints the document it writes. Capturing it keeps the test output readable and lets the
    // printed text be compared.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.put("settings.auto.acceptMatchSwitch", kOn).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Writing config: {\"settings.auto.acceptMatchSwitch\": Map({\"value\": Boolean(true)})}\n");
    EXPECT_EQ(load_config_file(config_path()).value(), (Document{{"settings.auto.acceptMatchSwitch", kOn}}));
    // A missing file is nothing to keep aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);

    const auto lines = logged();
    const std::string path = config_path().string();
    // Fatal, because the lines below are read by index.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "INFO Initializing config cache...");
    // A missing file is logged at ERROR like any other load failure, yet the store goes on with an
    // empty cache and the reads get defaults.
    EXPECT_EQ(lines[1], "ERROR Failed to load config from " + path + ": No such file or directory");
    EXPECT_EQ(lines[2], "INFO Config cache initialized");
    EXPECT_EQ(lines[3], "DEBUG Config get (default): settings.auto.startMatchSwitch = Boolean(false)");
    EXPECT_EQ(lines[4], "DEBUG Config get (default): settings.auto.pickChampionSlice = List([])");
    EXPECT_EQ(lines[5], "DEBUG Config get (default): matchHistoryCount = String(\"\")");
}

// The exact list of lines shows a single load for three reads. The file has b before a, but the
// entries are logged sorted by key.
TEST_F(StoreTest, LoadsTheFileOnceAndAnswersFromTheCache) {
    write_file(config_path(), "b: 2\na: [x]\n");
    Store store(config_path());
    EXPECT_EQ(store.get("a"), Value(Value::List{"x"}));
    EXPECT_EQ(store.get("b"), Value(2));
    // Outside changes are not seen: the file is read once.
    write_file(config_path(), "a: changed\n");
    // Reads do not look at the file again. An outside change is picked up by a write, as later
    // tests show.
    EXPECT_EQ(store.get("a"), Value(Value::List{"x"}));

    const std::string path = config_path().string();
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "INFO Initializing config cache...",
                            "INFO Loaded 2 config entries from " + path,
                            "DEBUG Config loaded: a = List([String(\"x\")])",
                            "DEBUG Config loaded: b = Integer(2)",
                            "INFO Config cache initialized",
                            "DEBUG Config get: a = List([String(\"x\")])",
                            "DEBUG Config get: b = Integer(2)",
                            "DEBUG Config get: a = List([String(\"x\")])",
                        }));
}

// The default read first must be missing both from the printed document and from the file that the
// write leaves.
TEST_F(StoreTest, DefaultsAreNeverStored) {
    write_file(config_path(), "kept: 1\n");
    Store store(config_path());
    EXPECT_EQ(store.get("settings.auto.banChampionSwitch"), Value(false));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.put("new", "x").has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Writing config: {\"kept\": Integer(1), \"new\": String(\"x\")}\n");
    EXPECT_EQ(load_config_file(config_path()).value(), (Document{{"kept", 1}, {"new", "x"}}));
}

TEST_F(StoreTest, CallsEveryListenerInOrderOnEveryWriteWithTheNewValueAlreadyReadable) {
    Store store(config_path());
    std::vector<std::string> calls;
    store.register_listener([&](std::string_view key, const Value& value) {
        // The listener reads from the store that is calling it. The new value must be in the cache
        // by then, and put must not hold a lock that get needs, or this call would hang.
        calls.push_back("first " + std::string(key) + " " + value.debug_text() + " reads " +
                        store.get(key).debug_text());
    });
    store.register_listener([&](std::string_view key, const Value&) { calls.push_back("second " + std::string(key)); });

    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.put("s", true).has_value());
    struct stat first {};
    ASSERT_EQ(::stat(config_path().c_str(), &first), 0);
    ASSERT_TRUE(store.put("s", true).has_value());
    // The same value again is announced and written again: the file is a new one.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Writing config: {\"s\": Boolean(true)}\nWriting config: {\"s\": Boolean(true)}\n");
    struct stat second {};
    ASSERT_EQ(::stat(config_path().c_str(), &second), 0);
    // Different inode numbers show that the second write put a new file in place, though the value
    // had not changed. There is no shortcut for equal values.
    EXPECT_NE(first.st_ino, second.st_ino);
    EXPECT_EQ(calls, (std::vector<std::string>{"first s Boolean(true) reads Boolean(true)", "second s",
                                               "first s Boolean(true) reads Boolean(true)", "second s"}));

    // A listener registered later sees only later writes.
    std::vector<std::string> late;
    store.register_listener([&](std::string_view key, const Value&) { late.emplace_back(key); });
    EXPECT_TRUE(late.empty());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.put("t", 1).has_value());
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(late, (std::vector<std::string>{"t"}));
}

// Eight threads write five keys each, 40 in all and none shared. If a put wrote out a document
// taken before another put had finished, some keys would be missing at the end.
TEST_F(StoreTest, WritesIssuedTogetherAllEndUpInTheFile) {
    Store store(config_path());
    testing::internal::CaptureStdout();
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([&store, i] {
            for (int k = 0; k < 5; ++k)
                EXPECT_TRUE(store.put("key" + std::to_string(i) + "." + std::to_string(k), i).has_value());
        });
    for (auto& t : writers) t.join();
    (void)testing::internal::GetCapturedStdout();
    // Read from the file and not through the store, whose cache could be complete while the file
    // is not.
    const Document on_disk = load_config_file(config_path()).value();
    EXPECT_EQ(on_disk.size(), 40u);
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(on_disk.at("key" + std::to_string(i) + "." + std::to_string(k)), Value(i));
}

// Covers both ways back from a failed put: a key that the file holds returns to its old value, and
// a key it does not hold returns to being absent, so its default is answered.
TEST_F(StoreTest, AFailedWriteGivesTheErrorAndTakesTheValueBackToWhatTheFileHolds) {
    write_file(config_path(), "a: 1\n");
    Store store(config_path());
    std::vector<std::string> listened;
    store.register_listener([&](std::string_view key, const Value& value) {
        listened.push_back(std::string(key) + " " + value.debug_text());
    });
    fs::create_directory(dir_ / "config.yaml.tmp");
    // The entry inside keeps the folder from being removed, so the temporary file cannot be made
    // and both writes fail.
    fs::create_directory(dir_ / "config.yaml.tmp" / "blocker");

    testing::internal::CaptureStdout();
    auto changed = store.put("a", 2);
    auto added = store.put("settings.auto.startMatchSwitch", kOn);
    (void)testing::internal::GetCapturedStdout();
    ASSERT_FALSE(changed.has_value());
    EXPECT_EQ(changed.error(), "File exists");
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error(), "File exists");
    // The listeners took each value and then what the key holds again: the old value, or
    // the default of a key the file does not hold.
    EXPECT_EQ(listened, (std::vector<std::string>{
                            "a Integer(2)",
                            "a Integer(1)",
                            "settings.auto.startMatchSwitch Map({\"value\": Boolean(true)})",
                            "settings.auto.startMatchSwitch Boolean(false)",
                        }));
    EXPECT_EQ(store.get("a"), Value(1));
    EXPECT_EQ(store.get("settings.auto.startMatchSwitch"), Value(false));
    EXPECT_EQ(read_file(config_path()), "a: 1\n");

    // The next write that succeeds stores what the store holds, and none of the failed values.
    fs::remove_all(dir_ / "config.yaml.tmp");
    testing::internal::CaptureStdout();
    // The document printed here is built from the cache, so a failed value left in it would be
    // written now, long after its error was reported.
    ASSERT_TRUE(store.put("b", 3).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Writing config: {\"a\": Integer(1), \"b\": Integer(3)}\n");
    EXPECT_EQ(load_config_file(config_path()).value(), (Document{{"a", 1}, {"b", 3}}));
    // Two failed writes gave two calls each and the successful one gave a single call: 2 + 2 + 1 =
    // 5.
    EXPECT_EQ(listened.size(), 5u);
}

// The way back leads to the file as it is now, not to the earlier cache: after the failed put, "a"
// is the edited 10 and not the 1 read at first, and the key added by hand can be read as well.
TEST_F(StoreTest, AFailedWriteAfterAHandEditTakesTheValueBackToTheEditedFile) {
    write_file(config_path(), "a: 1\n");
    Store store(config_path());
    EXPECT_EQ(store.get("a"), Value(1));
    write_file(config_path(), "a: 10\nhand: edited\n");
    fs::create_directory(dir_ / "config.yaml.tmp");
    fs::create_directory(dir_ / "config.yaml.tmp" / "blocker");
    testing::internal::CaptureStdout();
    ASSERT_FALSE(store.put("a", 2).has_value());
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.get("a"), Value(10));
    EXPECT_EQ(store.get("hand"), Value("edited"));
    EXPECT_EQ(read_file(config_path()), "a: 10\nhand: edited\n");
}

// The open bracket makes the file unreadable as YAML. The store then works from an empty cache, so
// without a copy the first write would wipe out everything the user had.
TEST_F(StoreTest, KeepsAFileThatDidNotLoadAsideBeforeTheFirstWriteReplacesIt) {
    const std::string broken = "settings.auto.pickChampionSlice:\n  value: [157, 23\nuserTags: lots of work\n";
    write_file(config_path(), broken);
    Store store(config_path());
    EXPECT_EQ(store.get("userTags"), Value(""));
    // Reading alone leaves the broken file where it is. It is put aside by the first write.
    EXPECT_EQ(read_file(config_path()), broken);

    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.put("a", 1).has_value());
    ASSERT_TRUE(store.put("b", 2).has_value());
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(load_config_file(config_path()).value(), (Document{{"a", 1}, {"b", 2}}));

    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
        if (entry.path().filename() != "config.yaml") copies.push_back(entry.path());
    // One copy after two writes: the second put meets the store's own file, which has nothing to
    // be saved from.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(std::regex_match(copies[0].filename().string(), std::regex(R"(config\.yaml\.bak-\d{14})")));
    EXPECT_EQ(read_file(copies[0]), broken);

    const auto lines = logged();
    const std::string kept =
        "ERROR Kept " + config_path().string() + ", which did not load, aside as " + copies[0].string();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kept), 1) << testing::PrintToString(lines);
}

// The folder behind the link exists but the file does not. That has to count as a missing file, so
// the write makes the target, keeps the link and has nothing to set aside.
TEST_F(StoreTest, ALinkToAFileNotYetMadeIsAMissingFile) {
    fs::create_directory(dir_ / "dotfiles");
    fs::create_symlink(dir_ / "dotfiles" / "config.yaml", config_path());
    Store store(config_path());
    testing::internal::CaptureStdout();
    auto result = store.put("a", 1);
    (void)testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(config_path())));
    EXPECT_EQ(load_config_file(dir_ / "dotfiles" / "config.yaml").value(), (Document{{"a", 1}}));
    // Nothing was there to keep aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);
}

// If what stands in the way cannot be kept, the write has to fail and leave it there. The value is
// taken back too, so the key answers with its default.
TEST_F(StoreTest, AFileThatCannotBeKeptAsideIsNotReplaced) {
    fs::create_directory(config_path());
    write_file(config_path() / "inside", "x");
    Store store(config_path());
    testing::internal::CaptureStdout();
    auto result = store.put("a", 1);
    (void)testing::internal::GetCapturedStdout();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Is a directory");
    EXPECT_EQ(store.get("a"), Value(""));
    EXPECT_TRUE(fs::is_directory(config_path()));
    EXPECT_EQ(read_file(config_path() / "inside"), "x");
    // Still one entry: no half-made copy and no temporary file has been left beside the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(StoreTest, AClosedStandardOutputNeverFailsAWrite) {
    // Writing to a pipe without a reader raises SIGPIPE, which ends the process by default.
    // Ignored, it turns into an ordinary write error.
    std::signal(SIGPIPE, SIG_IGN);
    Store store(config_path());
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ::close(pipe_fds[0]);
    // Text already buffered must go to the real output before the descriptor is switched to the
    // broken pipe.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[1]);
    auto result = store.put("a", 1);
    // Flushed while the descriptor still points to the pipe, so that any text still in the buffer
    // fails there and does not appear on the restored output.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // The failed output sets the error flag of stdout, which would otherwise stay set for the rest
    // of the process.
    std::clearerr(stdout);
    EXPECT_TRUE(result.has_value());
    EXPECT_EQ(load_config_file(config_path()).value(), (Document{{"a", 1}}));
}

// The free functions share one store whose path is relative, so the working directory has to be
// changed before they are used.
TEST_F(StoreTest, TheProcessWideStoreWorksOnConfigYamlInTheWorkingDirectory) {
    fs::current_path(dir_.path());
    int listened = 0;
    register_config_listener([&](std::string_view key, const Value& value) {
        // read_switch_value gives an optional, and an empty one is not equal to true, so a value
        // that is no switch is not counted.
        if (key == "settings.auto.startMatchSwitch" && read_switch_value(value) == true) ++listened;
    });
    EXPECT_EQ(get_config_value("settings.auto.startMatchSwitch"), Value(false));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(put_config_value("settings.auto.startMatchSwitch", kOn).has_value());
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(get_config_value("settings.auto.startMatchSwitch"), kOn);
    EXPECT_EQ(load_config_file(dir_ / CONFIG_PATH).value(), (Document{{"settings.auto.startMatchSwitch", kOn}}));
}

namespace {

// Every entry of the folder but config.yaml itself.
std::vector<fs::path> kept_copies(const fs::path& dir) {
    std::vector<fs::path> copies;
    // Everything besides config.yaml is returned, a leftover temporary file included, so a count
    // of one also shows that no such file remains.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != "config.yaml") copies.push_back(entry.path());
    return copies;
}

}  // namespace

// Reading any of these in the plain way could hang or fill the memory: a FIFO waits for a writer
// and /dev/zero has no end. The load has to refuse them, and the first write has to clear the path
// for a regular file.
TEST_F(StoreTest, WhatIsNoRegularFileOfBoundedSizeFailsToLoadAtOnceAndIsMovedAsideByTheFirstWrite) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
        {"a 50 MB file",
         [](const fs::path& p) {
             std::ofstream out(p, std::ios::binary);
             const std::string line = "key: " + std::string(1000, 'v') + "\n";
             // Each line is 1006 bytes, so 50,000 of them come to about 50.3 million bytes, well
             // over the limit of 16 MiB (16,777,216).
             for (int i = 0; i < 50'000; ++i) out << line;
         },
         "the file is larger than 16 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir / "config.yaml";
        c.make(path);
        // Loaded once directly to pin the error. The log is emptied afterwards, so the count below
        // covers the store's own load.
        EXPECT_EQ(load_config_file(path).error(), c.error);
        {
            std::lock_guard lock(log_mutex);
            log_lines.clear();
        }
        Store store(path);
        EXPECT_EQ(store.get("settings.auto.startMatchSwitch"), Value(false));
        const auto lines = logged();
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "ERROR Failed to load config from " + path.string() + ": " + c.error),
                  1)
            << testing::PrintToString(lines);

        testing::internal::CaptureStdout();
        const auto written = store.put("a", 1);
        (void)testing::internal::GetCapturedStdout();
        ASSERT_TRUE(written.has_value()) << written.error();
        // symlink_status does not follow links, so this fails if the path is still a link and the
        // write went through it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(load_config_file(path).value(), (Document{{"a", 1}}));
        const auto copies = kept_copies(dir.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(std::regex_match(copies[0].filename().string(), std::regex(R"(config\.yaml\.bak-\d{14})")));
    }
    // Moving aside has to affect the link in the folder and not the device it points to.
    EXPECT_TRUE(fs::exists("/dev/zero"));
}

// Before writing, put notices that the file differs from the one it last read or wrote, takes over
// its contents and then adds the new key.
TEST_F(StoreTest, AHandEditBetweenTwoWritesSurvivesTheSecondWrite) {
    write_file(config_path(), "a: 1\n");
    Store store(config_path());
    EXPECT_EQ(store.get("a"), Value(1));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.put("b", 2).has_value());
    (void)testing::internal::GetCapturedStdout();

    // The user edits the file while the program runs: a changed value, a new key, one gone.
    write_file(config_path(), "a: 10\nhand: edited\n");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.put("c", 3).has_value());
    const std::string notice = testing::internal::GetCapturedStdout();
    // "b" is gone because the edit removed it, though the cache still had it from the first put.
    // The edited file wins over the cache for every key but the one being written.
    EXPECT_EQ(load_config_file(config_path()).value(), (Document{{"a", 10}, {"hand", "edited"}, {"c", 3}}));
    EXPECT_EQ(store.get("hand"), Value("edited"));
    EXPECT_EQ(store.get("a"), Value(10));
    EXPECT_TRUE(kept_copies(dir_.path()).empty());

    // An edit that keeps the size is still seen.
    write_file(config_path(), "a: 11\nhand: edited\nc: 3\n");
    testing::internal::CaptureStdout();
    // The new value 11 is as long as the old 10, so a check by file size alone would miss this
    // edit and write 10 back.
    ASSERT_TRUE(store.put("d", 4).has_value());
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(load_config_file(config_path()).value(), (Document{{"a", 11}, {"hand", "edited"}, {"c", 3}, {"d", 4}}));

    // Without an edit, the store's own writes do not count as one.
    {
        std::lock_guard lock(log_mutex);
        log_lines.clear();
    }
    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.put("e", 5).has_value());
    (void)testing::internal::GetCapturedStdout();
    // If the store took its own last write for an outside change, each put would read the file
    // again and log a notice.
    for (const auto& line : logged()) EXPECT_EQ(line.find("changed outside"), std::string::npos) << line;
}

// A broken edit cannot be taken over, so the store goes on from its cache: a and b survive, c is
// added and the user's text is kept in the copy.
TEST_F(StoreTest, AHandEditThatBreaksTheFileIsKeptAsideAndLoggedAtWarn) {
    write_file(config_path(), "a: 1\n");
    Store store(config_path());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.put("b", 2).has_value());
    (void)testing::internal::GetCapturedStdout();

    const std::string broken = "a: [1, 2\nuserTags: an hour of work\n";
    write_file(config_path(), broken);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(store.put("c", 3).has_value());
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(load_config_file(config_path()).value(), (Document{{"a", 1}, {"b", 2}, {"c", 3}}));
    const auto copies = kept_copies(dir_.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_file(copies[0]), broken);
    const auto lines = logged();
    // The start and the end of the message are compared; the parser's reason between the
    // parentheses is left open.
    const auto warn = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.starts_with("WARN " + config_path().string() +
                             " was changed outside the program and does not load (") &&
               l.ends_with("); kept it aside as " + copies[0].string());
    });
    EXPECT_NE(warn, lines.end()) << testing::PrintToString(lines);
}

namespace {

// Takes every right away from the file at `path` and checks that this thread may then not
// open it for reading.
void make_unreadable(const fs::path& path) {
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const int fd = ::open(path.c_str(), O_RDONLY);
    // Saved at once, because the close below may change errno.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    // A fatal assertion leaves just this helper, not the test that called it. The callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_LT(fd, 0) << "the test must meet a file it may not read";
    ASSERT_EQ(error, EACCES);
}

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    // lstat looks at the path itself, so a link would show its own mode and not that of its
    // target. The mask keeps the permission bits and drops the file type.
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

}  // namespace

// The contents cannot be copied without read permission, but a rename needs rights on the folder
// and not on the file. That way the user's file can still be kept, with its mode and text
// unchanged.
TEST_F(StoreTest, AFileThatMayNotBeReadIsKeptAsideAndReplacedByOneOfTheUsualMode) {
    const std::string users = "userTags: an hour of work\ntheme: dark\n";
    write_file(config_path(), users);
    // Fixed so that the mode of the new file can be foretold: 0666 without 022 is 0644.
    const mode_t old_umask = ::umask(022);
    std::vector<fs::path> copies;
    {
        // Permission bits do not hold back a process with full rights, so such rights have to be
        // off in this scope; make_unreadable checks that right away.
        WithoutFileOverride as_a_user;
        ASSERT_NO_FATAL_FAILURE(make_unreadable(config_path()));
        Store store(config_path());
        EXPECT_EQ(store.get("theme"), Value(""));
        testing::internal::CaptureStdout();
        const auto written = store.put("a", 1);
        ASSERT_TRUE(store.put("b", 2).has_value());
        (void)testing::internal::GetCapturedStdout();
        ASSERT_TRUE(written.has_value()) << written.error();
        EXPECT_EQ(load_config_file(config_path()).value(), (Document{{"a", 1}, {"b", 2}}));
        copies = kept_copies(dir_.path());
    }
    ::umask(old_umask);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(config_path())));
    // The old file has been moved away, so its mode 0 is not passed on. Replaced in place, it
    // would have given 0600, by the rule that adds owner rights to the old mode.
    EXPECT_EQ(mode_of(config_path()), 0644u);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(std::regex_match(copies[0].filename().string(), std::regex(R"(config\.yaml\.bak-\d{14})")));
    // The user's file whole, as it was.
    EXPECT_EQ(mode_of(copies[0]), 0u);
    // The copy still has mode 0, so reading is allowed just now, after the mode itself has been
    // checked.
    fs::permissions(copies[0], fs::perms::owner_read);
    EXPECT_EQ(read_file(copies[0]), users);

    const auto lines = logged();
    const std::string path = config_path().string();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "ERROR Failed to load config from " + path + ": Permission denied"), 1)
        << testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "ERROR Kept " + path + ", which did not load, aside as " + copies[0].string()),
              1)
        << testing::PrintToString(lines);
}

// With neither reading nor moving possible, a write would destroy contents that nobody has a copy
// of. The put must fail, and the key goes back to its default.
TEST_F(StoreTest, AFileThatMayNotBeReadNorKeptAsideIsNotWrittenOver) {
    const fs::path folder = dir_ / "locked";
    fs::create_directory(folder);
    const fs::path path = folder / "config.yaml";
    write_file(path, "theme: dark\n");
    {
        WithoutFileOverride as_a_user;
        ASSERT_NO_FATAL_FAILURE(make_unreadable(path));
        // Without write permission on the folder, no entry can be made, renamed or removed in it,
        // which blocks each way of putting the file aside.
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);  // no copy, no move, no new file
        Store store(path);
        testing::internal::CaptureStdout();
        const auto written = store.put("theme", "light");
        (void)testing::internal::GetCapturedStdout();
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), "Permission denied");
        EXPECT_EQ(store.get("theme"), Value(""));
    }
    // Given back so that the folder can be emptied when the test ends.
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    EXPECT_EQ(mode_of(path), 0u);
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(read_file(path), "theme: dark\n");
    // The user's file is the sole entry, so the failed attempt has left neither a copy nor a
    // temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}
