// Installing over a copy of the program in a temporary folder, and starting it again.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "updater/install.h"

namespace kestrune::updater {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A temporary folder of the test's own, removed with its contents at the end. mkdtemp writes the
// final name over the X characters in place, so the pattern has to be a writable string.
struct Folder {
    fs::path dir;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "kestrune-install-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        dir = pattern;
    }
    ~Folder() { fs::remove_all(dir); }
    // Hidden files count too, so a leftover temporary file or a kept previous program shows up
    // here.
    [[nodiscard]] std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }
};

// Writes 4096 bytes and sets the mode 0751 with chmod, which ignores the umask. Tests can then
// tell that exact mode from one a newly created file would get by default.
fs::path old_program(const Folder& f) {
    const auto exe = f.dir / "kestrune-app";
    std::ofstream(exe, std::ios::binary) << std::string(4096, 'o');
    ::chmod(exe.c_str(), 0751);
    return exe;
}

// Gives 0 when the file cannot be examined. Comparing inodes shows whether a path still names the
// same file, which equal contents would not prove.
ino_t inode(const fs::path& p) {
    struct stat s {};
    return ::stat(p.c_str(), &s) == 0 ? s.st_ino : 0;
}

TEST(ReplaceExecutable, PutsTheNewFileInPlaceWithTheOldModeAndKeepsTheOldOneBeside) {
    Folder f;
    const auto exe = old_program(f);
    const ino_t before = inode(exe);
    auto installed = replace_executable(exe, "new program");
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read(exe), "new program");
    struct stat after {};
    ASSERT_EQ(::stat(exe.c_str(), &after), 0);
    // The mask keeps the permission bits and the setuid, setgid and sticky bits, and drops the
    // file type.
    EXPECT_EQ(after.st_mode & 07777, 0751u);
    EXPECT_NE(after.st_ino, before);  // a new file renamed over, not a rewrite in place
    EXPECT_EQ(installed->executable, exe);
    EXPECT_EQ(installed->previous, f.dir / ".kestrune-app.previous");
    // The kept file is the original itself under another name, not a copy of it.
    EXPECT_EQ(inode(installed->previous), before);
    EXPECT_EQ(f.entries(), 2u);

    // Once the new program runs, the old file goes.
    drop_previous(*installed);
    EXPECT_EQ(read(exe), "new program");
    EXPECT_EQ(f.entries(), 1u);
}

TEST(ReplaceExecutable, ThePreviousFileCanBePutBack) {
    Folder f;
    const auto exe = old_program(f);
    const ino_t before = inode(exe);
    // A kept file left by an earlier run is replaced, not taken for this one's.
    std::ofstream(f.dir / ".kestrune-app.previous", std::ios::binary) << "an older program";
    auto installed = replace_executable(exe, "new program");
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(inode(installed->previous), before);
    ASSERT_TRUE(restore_previous(*installed));
    // Putting the program back moves the original file, so its inode returns to the old path and
    // the kept name is gone, leaving one entry. That is why the second attempt below has nothing
    // to restore and fails.
    EXPECT_EQ(inode(exe), before);
    EXPECT_EQ(read(exe), std::string(4096, 'o'));
    EXPECT_EQ(f.entries(), 1u);
    const auto again = restore_previous(*installed);
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().starts_with("cannot put the previous program back: ")) << again.error();
}

TEST(ReplaceExecutable, AFailedWriteLeavesTheOldFileIntact) {
    Folder f;
    const auto exe = old_program(f);
    // A file-size limit makes the write itself fail half-way.
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that replace_executable can report.
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered, so the process may raise it again without privileges. The
    // 8192 bytes below exceed 1024, while the old 4096-byte file already exists and is not touched
    // by the limit.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = replace_executable(exe, std::string(8192, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(result);
    // The text in brackets names the step that failed, which proves that the write was reached.
    EXPECT_NE(result.error().find("cannot install the update (writing the new file)"), std::string::npos)
        << result.error();
    EXPECT_EQ(read(exe), std::string(4096, 'o'));
    EXPECT_EQ(f.entries(), 1u);  // neither the temporary file nor a kept one
}

TEST(ReplaceExecutable, AMissingProgramFails) {
    Folder f;
    EXPECT_FALSE(replace_executable(f.dir / "absent", "x"));
    EXPECT_EQ(f.entries(), 0u);
}

TEST(Launch, RunsTheInstalledFileWithTheSameArguments) {
    Folder f;
    const auto exe = old_program(f);
    const auto marker = f.dir / "ran";
    // The script writes to a temporary name and then renames it, so the marker appears only once
    // its line is complete. $0 is the path the script was started by and $* its arguments joined
    // by spaces.
    const std::string script = "#!/bin/sh\necho \"$0 $*\" > '" + marker.string() + ".tmp' && mv '" + marker.string() +
                               ".tmp' '" + marker.string() + "'\n";
    // The replacement takes over the old mode 0751, and so the right to execute.
    ASSERT_TRUE(replace_executable(exe, script));
    ASSERT_TRUE(launch(exe, {"--automation", "two words"}));
    // The script runs in another process, so its marker is awaited for up to 500 steps of 10 ms,
    // about 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read(marker), exe.string() + " --automation two words\n");
}

TEST(Launch, AFileThatCannotRunFailsWithItsCause) {
    Folder f;
    const auto exe = old_program(f);
    // The kernel reports a missing interpreter with the same error as a missing file, hence the
    // equal texts. The 64 NUL bytes match no executable format; being 64 long, that string does
    // not count as empty and is installed.
    const struct {
        const char* what;
        fs::path file;
        std::string contents;  // empty: left as it is
        const char* error;
    } cases[] = {
        {"missing file", f.dir / "absent", "", "cannot start the program again: No such file or directory"},
        {"missing interpreter", exe, "#!/nonexistent/sh\n",
         "cannot start the program again: No such file or directory"},
        {"no executable format", exe, std::string(64, '\0'), "cannot start the program again: Exec format error"},
    };
    for (const auto& c : cases) {
        if (!c.contents.empty()) {
            // Both cases that write contents reuse the same path, each replacing what the one
            // before installed.
            ASSERT_TRUE(replace_executable(c.file, c.contents)) << c.what;
        }
        const auto started = launch(c.file, {});
        ASSERT_FALSE(started) << c.what;
        EXPECT_EQ(started.error(), c.error) << c.what;
    }
}

}  // namespace
}  // namespace kestrune::updater
