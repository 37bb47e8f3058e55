/*
 * Exercises loading a settings document, writing it back and keeping a copy aside, each on real
 * files in a temporary folder. The rule behind most of the write tests is that the target holds
 * either the whole old document or the whole new one: the text goes into config.yaml.tmp beside it
 * first, and a failure on the way leaves the target as it was. Errors are compared as text, mostly
 * the operating system's own.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/temp_dir.h"

using namespace kestrune::config;
using kestrune::test::read_file;
using kestrune::test::TempDir;
using kestrune::test::write_file;
namespace fs = std::filesystem;

namespace {

// Every value carries the variant, and "round" holds it as a number, so a file mixed from two
// variants matches neither. The size sets how long a write takes: size 2000 gives about 50 KB.
Document sample(int variant, int size) {
    Document document;
    for (int i = 0; i < size; ++i)
        document.emplace("key." + std::to_string(i), Value("value of round " + std::to_string(variant)));
    document.emplace("round", variant);
    return document;
}

}  // namespace

TEST(LoadConfigFile, FailsWithTheOperatingSystemsTextWhenTheFileCannotBeRead) {
    TempDir dir;
    auto missing = load_config_file(dir / "config.yaml");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "No such file or directory");

    fs::create_directory(dir / "folder");
    auto folder = load_config_file(dir / "folder");
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error(), "Is a directory");
}

// A file without any content is an error, while a lone "---" is a document holding null and loads
// as an empty map. Anything else that is not a map, such as a list, is refused.
TEST(LoadConfigFile, TellsAnEmptyFileFromOneWithOnlyADocumentMarker) {
    TempDir dir;
    write_file(dir / "config.yaml", "");
    EXPECT_EQ(load_config_file(dir / "config.yaml").error(), "EOF while parsing a value");
    write_file(dir / "config.yaml", "---\n");
    EXPECT_EQ(load_config_file(dir / "config.yaml").value(), Document{});
    write_file(dir / "config.yaml", "- a\n");
    EXPECT_EQ(load_config_file(dir / "config.yaml").error(), "invalid type: sequence, expected a map");
}

// The entries are picked for types that are easily lost in text: the key "5" must stay a string
// and 1.0 must stay a float.
TEST(WriteConfigFile, WritesADocumentThatLoadsBackTheSame) {
    TempDir dir;
    const Document document = {
        {"settings.auto.startMatchSwitch", Value(Value::Map{{"value", true}})},
        {"settings.auto.pickChampionSlice", Value(Value::Map{{"value", Value(Value::List{157, 23})}})},
        {"matchHistoryCount", 20},
        {"5", "five"},
        {"ratio", 1.0},
    };
    ASSERT_TRUE(write_config_file(dir / "config.yaml", document).has_value());
    EXPECT_EQ(load_config_file(dir / "config.yaml").value(), document);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // An empty document is written as {} because a file of zero length would not load again.
    ASSERT_TRUE(write_config_file(dir / "config.yaml", {}).has_value());
    EXPECT_EQ(read_file(dir / "config.yaml"), "{}\n");
}

// A new file takes its mode from the umask: 0666 without 022 is 0644. A replaced file passes its
// mode on to the new one, so a file narrowed to 0600 is not opened up again by the next write.
TEST(WriteConfigFile, KeepsTheModeOfTheFileItReplacesAndFollowsALink) {
    TempDir dir;
    ::umask(022);
    ASSERT_TRUE(write_config_file(dir / "config.yaml", {{"a", 1}}).has_value());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "config.yaml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    ::chmod((dir / "config.yaml").c_str(), 0600);
    ASSERT_TRUE(write_config_file(dir / "config.yaml", {{"a", 2}}).has_value());
    ASSERT_EQ(::stat((dir / "config.yaml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The owner can always read and write what is written.
    for (const auto& [old_mode, new_mode] : {std::pair{0000u, 0600u}, std::pair{0440u, 0640u}}) {
        ::chmod((dir / "config.yaml").c_str(), old_mode);
        // Owner read and write are added to the old bits: 0000 becomes 0600 and 0440 becomes 0640.
        ASSERT_TRUE(write_config_file(dir / "config.yaml", {{"a", 2}}).has_value());
        ASSERT_EQ(::stat((dir / "config.yaml").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, new_mode) << old_mode;
    }

    fs::create_directory(dir / "real");
    write_file(dir / "real" / "settings.yaml", "a: 0\n");
    fs::create_symlink(dir / "real" / "settings.yaml", dir / "linked.yaml");
    // The new file has to replace what the link points to. Replacing the path itself would turn
    // the link into a plain file and leave real/settings.yaml with the old text.
    ASSERT_TRUE(write_config_file(dir / "linked.yaml", {{"a", 3}}).has_value());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "linked.yaml")));
    EXPECT_EQ(load_config_file(dir / "real" / "settings.yaml").value(), (Document{{"a", 3}}));

    // A relative link to a file not yet made: the file is made and the link stays.
    fs::create_symlink("real/new.yaml", dir / "dangling.yaml");
    ASSERT_TRUE(write_config_file(dir / "dangling.yaml", {{"a", 4}}).has_value());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dangling.yaml")));
    EXPECT_EQ(load_config_file(dir / "real" / "new.yaml").value(), (Document{{"a", 4}}));
}

TEST(WriteConfigFile, LeavesTheOldFileWholeWhenTheNewOneCannotBeWritten) {
    TempDir dir;
    write_file(dir / "config.yaml", "a: 1\n");
    // The temporary file cannot be created where a folder stands.
    fs::create_directory(dir / "config.yaml.tmp");
    // With an entry inside, the folder cannot be cleared away by a plain remove, so it keeps
    // blocking the temporary name.
    fs::create_directory(dir / "config.yaml.tmp" / "inside");
    auto result = write_config_file(dir / "config.yaml", {{"a", 2}});
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().empty());
    EXPECT_EQ(read_file(dir / "config.yaml"), "a: 1\n");

    // A folder that does not exist cannot take the file either.
    auto nowhere = write_config_file(dir / "missing" / "config.yaml", {{"a", 2}});
    ASSERT_FALSE(nowhere.has_value());
    EXPECT_EQ(nowhere.error(), "No such file or directory");

    // A text that the writer refuses leaves the file as it was too.
    fs::remove_all(dir / "config.yaml.tmp");
    // The byte 0xff does not occur in valid UTF-8, so the writer refuses the text. No temporary
    // file may stay behind either.
    EXPECT_FALSE(write_config_file(dir / "config.yaml", {{"a", std::string("\xff")}}).has_value());
    EXPECT_EQ(read_file(dir / "config.yaml"), "a: 1\n");
    EXPECT_FALSE(fs::exists(dir / "config.yaml.tmp"));
}

// SIGXFSZ is ignored because by default it would end the process; ignored, the write past the
// limit fails with an error. The new document is about 50 KB against a limit of 4096 bytes, so the
// failure comes after part of it is written.
TEST(WriteConfigFile, AFullDiskMidWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const fs::path path = dir / "config.yaml";
    ASSERT_TRUE(write_config_file(path, sample(1, 10)).has_value());
    const std::string before = read_file(path);

    // A file size limit makes the write fail part of the way through, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Just the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto result = write_config_file(path, sample(2, 2000));
    // Put back before the result is checked: a failed assertion leaves the test at once, and the
    // limit would then hold for every later test in the process.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "File too large");
    EXPECT_EQ(read_file(path), before);
    EXPECT_FALSE(fs::exists(dir / "config.yaml.tmp"));
}

// A temporary file left by an interrupted write must neither block the next write nor end up in
// its result.
TEST(WriteConfigFile, ReplacesAStaleTemporaryFile) {
    TempDir dir;
    write_file(dir / "config.yaml.tmp", "half a wri");
    ASSERT_TRUE(write_config_file(dir / "config.yaml", {{"a", 1}}).has_value());
    EXPECT_EQ(load_config_file(dir / "config.yaml").value(), (Document{{"a", 1}}));
    EXPECT_FALSE(fs::exists(dir / "config.yaml.tmp"));
}

// A child process rewrites the file without pause and is killed at a different moment each round.
// Whatever step the kill hits, the file must load and be one complete document.
TEST(WriteConfigFile, AFileSurvivesAWriterKilledAtAnyMoment) {
    TempDir dir;
    const fs::path path = dir / "config.yaml";
    ASSERT_TRUE(write_config_file(path, sample(0, 2000)).has_value());
    for (int round = 0; round < 20; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child stays in this loop until it is killed, and leaves by _exit if a write fails,
        // so it does not return into the test runner or run the parent's exit handlers.
        if (child == 0) {
            ::close(ready[0]);
            for (int i = 1;; ++i) {
                if (!write_config_file(path, sample(i, 2000))) ::_exit(1);
                // Sent once, after the first complete write, so the parent does not start its
                // delay before the child is really writing.
                if (i == 1) (void)!::write(ready[1], "x", 1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its own write end, so if the child dies early this read gives 0
        // bytes and fails instead of waiting for ever.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        // Kill the writer a little later every round, so the kill lands in different steps.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 300));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must have ended by the signal. A normal exit would mean that one of its writes
        // had failed.
        ASSERT_TRUE(WIFSIGNALED(status));

        auto loaded = load_config_file(path);
        ASSERT_TRUE(loaded.has_value()) << "round " << round << ": " << loaded.error();
        // The loaded number tells which write the file came from, and the whole document is then
        // compared with that variant.
        const auto round_value = loaded->at("round").as_integer();
        ASSERT_TRUE(round_value.has_value());
        EXPECT_EQ(*loaded, sample(static_cast<int>(*round_value), 2000)) << "round " << round;
    }
}

// The name counts to the second, 14 digits, so two calls in a row would usually meet the same
// name. The second must get another one and not replace the first copy.
TEST(KeepConfigFileAside, CopiesTheFileUnderTheUtcTimeAndNeverOverAnEarlierCopy) {
    TempDir dir;
    write_file(dir / "config.yaml", "a: [broken\n");
    ::chmod((dir / "config.yaml").c_str(), 0640);
    auto first = keep_config_file_aside(dir / "config.yaml");
    auto second = keep_config_file_aside(dir / "config.yaml");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*first, *second);
    for (const auto& copy : {*first, *second}) {
        EXPECT_TRUE(std::regex_match(copy.filename().string(), std::regex(R"(config\.yaml\.bak-\d{14})"))) << copy;
        EXPECT_EQ(copy.parent_path(), dir.path());
        EXPECT_EQ(read_file(copy), "a: [broken\n");
        struct stat st {};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(read_file(dir / "config.yaml"), "a: [broken\n");
}
