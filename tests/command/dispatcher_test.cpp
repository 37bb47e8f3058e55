// The dispatcher against a table of rows shaped like the system's commands: names, argument
// decoding in order, every error text, threads and result encoding.

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "command/dispatcher.h"
#include "command/user_tag.h"

namespace kestrune::command {
namespace {

// Holds the id of the thread that last ran echo_key, game_modes or read_written. A test reads it
// only after the answer has arrived and compares it with its own thread id, because an answer
// carries no sign of where its body ran.
std::thread::id g_body_thread;

Result<Json> echo_key(std::string key) {
    g_body_thread = std::this_thread::get_id();
    return Json{{"key", key}};
}
// A void result has no JSON of its own; the cases below expect it to arrive as the text null. The
// key "broken" makes the body fail after decoding has succeeded, so its bare error text can be
// told apart from an argument error, which starts with "invalid args".
Result<void> store_value(std::string key, Json value) {
    if (key == "broken") return fail("write failed");
    (void)value;
    return ok();
}
// Both integers come back under their own names, so swapped arguments would show: begIndex 0 and
// endIndex 9 would return as 9 and 0.
Result<Json> history(std::string name, std::int32_t beg, std::int32_t end) {
    return Json{{"name", name}, {"begIndex", beg}, {"endIndex", end}};
}
// mode passes through as wins, which makes the limits of the 32-bit range visible in the answer.
// winRate is the byte length of name, so "ab" gives 2.
Result<Json> win_rate(std::string name, std::int32_t mode) {
    return Json{{"wins", mode}, {"losses", 0}, {"winRate", static_cast<int>(name.size())}};
}
Result<Json> game_modes() {
    g_body_thread = std::this_thread::get_id();
    return Json::array({Json{{"label", "全部"}, {"value", 0}}});
}
// The handle comes from the Invocation, which call() fills with a default-constructed one. Success
// therefore shows that this stateless handle reached the body.
Result<void> session_data(ipc::AppHandle app) { return app.has_state() ? fail("unexpected state") : ok(); }
// The handle is injected after a decoded argument, so a "state" member in the payload has no
// effect. The std::string result is encoded as a JSON string: id 7 is answered as "7" with its
// quotes.
Result<std::string> aram(std::int32_t id, ipc::AppHandle) { return std::to_string(id); }
// The byte 0xFF never occurs in UTF-8. Building the Json value does not check this; serialising it
// throws, so the failure comes after the body has returned normally.
Result<Json> bad_utf8() { return Json(std::string("\xff")); }
// Answers with the number of decoded configs, so an empty array gives 0 and a decoding failure
// cannot be mistaken for an empty list.
Result<Json> save_rules(std::vector<analysis::user_tag::TagConfig> configs) { return Json(configs.size()); }

// The static vector is built on first use and keeps its place until the program exits, so its rows
// outlast calls that run on other threads. The names in braces follow the order of the body's
// parameters; an injected handle has a slot there too, though its value is not taken from the
// payload.
const std::vector<CommandRow>& test_table() {
    static const std::vector<CommandRow> rows = {
        async_command<echo_key>("get_config", {"key"}),
        async_command<store_value>("put_config", {"key", "value"}),
        sync_command<game_modes>("get_game_modes"),
        async_command<history>("get_match_history_by_name", {"name", "begIndex", "endIndex"}),
        async_command<win_rate>("get_win_rate_by_name_mode", {"name", "mode"}),
        async_command<session_data>("get_session_data", {"appHandle"}),
        async_command<aram>("get_aram_balance", {"id", "state"}),
        async_command<bad_utf8>("get_bad_text"),
        async_command<save_rules>("save_tag_configs", {"configs"}),
    };
    return rows;
}

// When dispatched is false, no row had the name and there is no answer to wait for. The initial
// "no answer" failure stays in place then and also after a timeout, so a test that expects a value
// fails instead of hanging.
struct Outcome {
    bool dispatched = false;
    Result<std::string> answer = fail("no answer");
};

// Turns the callback style of Responder into a blocking call through a promise and its future. It
// also works when the body answers on this very thread, because the value may be set before the
// wait begins.
Outcome call(std::string name, Payload payload, std::span<const CommandRow> table = test_table()) {
    std::promise<Result<std::string>> promise;
    auto future = promise.get_future();
    Invocation inv{std::move(name), std::move(payload), ipc::AppHandle{},
                   Responder([&promise](Result<std::string> r) { promise.set_value(std::move(r)); })};
    Outcome out;
    out.dispatched = dispatch_command(table, inv);
    // An unknown name is reported at once rather than after the full wait.
    if (!out.dispatched) return out;
    // get() alone would block without limit, so the bounded wait comes first and a lost answer
    // costs ten seconds at most.
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return out;
    out.answer = future.get();
    return out;
}

// Malformed JSON throws, so a typo in a case fails its test. The parser also keeps the kind of
// number: 0.0 and 1e3 become floating point values, which the integer cases rely on.
Json parse(const char* text) { return Json::parse(text); }

// Each row sets either value or error and leaves the other as {}. The test reads error whenever
// value is empty, so a row with neither would dereference an empty optional. The value "null" is
// an expected answer, not a missing one.
struct Case {
    const char* what;
    const char* name;
    const char* payload;               // JSON text
    std::optional<const char*> value;  // compact JSON answer, or
    std::optional<const char*> error;  // the error text
};

// Has no state of its own; it only carries the Case parameter into the test.
class DispatcherCases : public testing::TestWithParam<Case> {};

// Answers are compared as text, not as parsed JSON, so spacing, number format and member order all
// count. The win-rate rows expect wins before losses, so the encoder must keep insertion order and
// not sort the keys.
TEST_P(DispatcherCases, AnswersAsThePageExpects) {
    const Case& c = GetParam();
    Outcome out = call(c.name, parse(c.payload));
    ASSERT_TRUE(out.dispatched) << c.what;
    if (c.value) {
        // The streamed error() is evaluated only if the assertion fails, which is exactly when
        // there is an error to read. ASSERT also leaves the test before the next line could
        // dereference a missing value.
        ASSERT_TRUE(out.answer.has_value()) << c.what << ": " << out.answer.error();
        EXPECT_EQ(*out.answer, *c.value) << c.what;
    } else {
        ASSERT_FALSE(out.answer.has_value()) << c.what << ": " << *out.answer;
        EXPECT_EQ(out.answer.error(), *c.error) << c.what;
    }
}

// Two wordings are kept apart: a wrong JSON type is an "invalid type", while an integer outside 32
// bits is an "invalid value". So 2147483647 decodes and 2147483648, one more, does not. Floating
// point is refused even when whole, and 1e3 is reported as 1000.0 because its spelling is lost in
// parsing. The payload's shape matters only to a command that reads from it: [1,2] and null both
// pass where nothing is decoded.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatcherCases,
    testing::Values(
        Case{"a text argument decodes", "get_config", R"({"key":"theme"})", R"({"key":"theme"})", {}},
        Case{"members no argument names are ignored", "get_config", R"({"key":"a","x":1})", R"({"key":"a"})", {}},
        Case{"a missing key names the key and the command",
             "get_config",
             R"({})",
             {},
             "invalid args `key` for command `get_config`: command get_config missing required key key"},
        Case{"null is not a text",
             "get_config",
             R"({"key":null})",
             {},
             "invalid args `key` for command `get_config`: invalid type: null, expected a string"},
        Case{"a number is not a text",
             "get_config",
             R"({"key":5})",
             {},
             "invalid args `key` for command `get_config`: invalid type: integer `5`, expected a string"},
        Case{"an array payload fails with the first argument's missing key",
             "get_match_history_by_name",
             R"(["x",0,1])",
             {},
             "invalid args `name` for command `get_match_history_by_name`: command "
             "get_match_history_by_name missing required key name"},
        Case{"integers in range decode",
             "get_match_history_by_name",
             R"({"name":"a#1","begIndex":0,"endIndex":9})",
             R"({"name":"a#1","begIndex":0,"endIndex":9})",
             {}},
        Case{"0.0 is not an integer",
             "get_match_history_by_name",
             R"({"name":"a#1","begIndex":0.0,"endIndex":9})",
             {},
             "invalid args `begIndex` for command `get_match_history_by_name`: invalid type: "
             "floating point `0.0`, expected i32"},
        Case{"an exponent is not an integer",
             "get_match_history_by_name",
             R"({"name":"a#1","begIndex":1e3,"endIndex":9})",
             {},
             "invalid args `begIndex` for command `get_match_history_by_name`: invalid type: "
             "floating point `1000.0`, expected i32"},
        Case{"a numeric text is not an integer",
             "get_match_history_by_name",
             R"({"name":"a#1","begIndex":"5","endIndex":9})",
             {},
             "invalid args `begIndex` for command `get_match_history_by_name`: invalid type: "
             "string \"5\", expected i32"},
        Case{"the first failing argument is named",
             "get_match_history_by_name",
             R"({"begIndex":0.0})",
             {},
             "invalid args `name` for command `get_match_history_by_name`: command "
             "get_match_history_by_name missing required key name"},
        Case{"a later argument is decoded after the earlier ones pass",
             "get_match_history_by_name",
             R"({"name":"a","begIndex":1})",
             {},
             "invalid args `endIndex` for command `get_match_history_by_name`: command "
             "get_match_history_by_name missing required key endIndex"},
        Case{"2147483648 is out of range",
             "get_win_rate_by_name_mode",
             R"({"name":"a","mode":2147483648})",
             {},
             "invalid args `mode` for command `get_win_rate_by_name_mode`: invalid value: integer "
             "`2147483648`, expected i32"},
        Case{"-2147483649 is out of range",
             "get_win_rate_by_name_mode",
             R"({"name":"a","mode":-2147483649})",
             {},
             "invalid args `mode` for command `get_win_rate_by_name_mode`: invalid value: integer "
             "`-2147483649`, expected i32"},
        Case{"-2147483648 is accepted",
             "get_win_rate_by_name_mode",
             R"({"name":"a","mode":-2147483648})",
             R"({"wins":-2147483648,"losses":0,"winRate":1})",
             {}},
        Case{"2147483647 is accepted",
             "get_win_rate_by_name_mode",
             R"({"name":"ab","mode":2147483647})",
             R"({"wins":2147483647,"losses":0,"winRate":2})",
             {}},
        Case{"a boolean is not an integer",
             "get_win_rate_by_name_mode",
             R"({"name":"a","mode":true})",
             {},
             "invalid args `mode` for command `get_win_rate_by_name_mode`: invalid type: boolean "
             "`true`, expected i32"},
        Case{"an object is not an integer",
             "get_win_rate_by_name_mode",
             R"({"name":"a","mode":{}})",
             {},
             "invalid args `mode` for command `get_win_rate_by_name_mode`: invalid type: map, "
             "expected i32"},
        Case{"an array is not a text",
             "get_config",
             R"({"key":[]})",
             {},
             "invalid args `key` for command `get_config`: invalid type: sequence, expected a string"},
        Case{"a null settings value is a value", "put_config", R"({"key":"k","value":null})", "null", {}},
        Case{"a missing settings value is refused for its key",
             "put_config",
             R"({"key":"k"})",
             {},
             "invalid args `value` for command `put_config`: command put_config missing required key value"},
        Case{"a body's error text passes unchanged", "put_config", R"({"key":"broken","value":1})", {}, "write failed"},
        Case{"a command without arguments ignores the payload",
             "get_game_modes",
             R"([1,2])",
             R"([{"label":"全部","value":0}])",
             {}},
        Case{"an injected handle reads nothing from the payload", "get_session_data", R"(null)", "null", {}},
        Case{"a text result is a JSON string", "get_aram_balance", R"({"id":7,"state":"ignored"})", R"("7")", {}},
        Case{"an encoder failure is the rejection",
             "get_bad_text",
             R"({})",
             {},
             "[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF"},
        Case{"an empty rule list is an empty list", "save_tag_configs", R"({"configs":[]})", "0", {}},
        Case{"a rule list must be an array",
             "save_tag_configs",
             R"({"configs":{}})",
             {},
             "invalid args `configs` for command `save_tag_configs`: invalid type: map, expected a sequence"},
        Case{"a null rule list is refused",
             "save_tag_configs",
             R"({"configs":null})",
             {},
             "invalid args `configs` for command `save_tag_configs`: invalid type: null, expected a sequence"}));

Result<Json> throws_std() { throw std::runtime_error("the body broke"); }
// An int has no what(), so no text can be taken from it and a fixed sentence has to serve as the
// error.
Result<Json> throws_other() { throw 42; }

// Each of the four row kinds gets one body that throws a std::exception and one that throws an
// int. An exception that escaped a worker thread's function would end the whole process through
// std::terminate, so it has to be caught where the body runs and turned into an answer.
TEST(Dispatcher, ABodyThatThrowsAnswersTheSameTextWhateverItsKind) {
    static const std::vector<CommandRow> rows = {
        sync_command<throws_std>("sync"),           async_command<throws_std>("async"),
        local_command<throws_std>("local"),         ordered_command<throws_std>("ordered"),
        sync_command<throws_other>("sync_other"),   async_command<throws_other>("async_other"),
        local_command<throws_other>("local_other"), ordered_command<throws_other>("ordered_other"),
    };
    for (const char* name : {"sync", "async", "local", "ordered"}) {
        Outcome out = call(name, Json::object(), rows);
        ASSERT_TRUE(out.dispatched) << name;
        ASSERT_FALSE(out.answer.has_value()) << name;
        EXPECT_EQ(out.answer.error(), "the body broke") << name;
        // The ordered queue goes on after a throw.
        Outcome next = call(std::string(name) + "_other", Json::object(), rows);
        ASSERT_FALSE(next.answer.has_value()) << name;
        EXPECT_EQ(next.answer.error(), "the command failed with an unknown exception") << name;
    }
}

TEST(Dispatcher, NamesMatchExactly) {
    // The names differ from a real one by case, an added space or newline, or a lost last letter;
    // the last two are an empty name and a foreign one. The payload would suit get_config, so only
    // the name can be the reason for a refusal.
    for (const char* name :
         {"Get_config", "get_config ", " get_config", "get_confi", "get_config\n", "", "plugin:window|close"}) {
        EXPECT_FALSE(call(name, parse(R"({"key":"a"})")).dispatched) << name;
    }
    // The two spaces are intended: the first belongs to the name, which is echoed as it came and
    // not trimmed.
    EXPECT_EQ(command_not_found("get_config "), "Command get_config  not found");
}

TEST(Dispatcher, AHugeTextIsEchoedOnlyInPartInItsErrorText) {
    // 5 << 20 is 5 * 1048576, or 5242880 characters, far beyond the limits of 400 and 500 checked
    // below. Those can hold only if the text is shortened on its way into the message.
    const std::string huge(5 << 20, 'x');
    EXPECT_LT(command_not_found(huge).size(), 400u);
    Outcome out = call("get_win_rate_by_name_mode", Json{{"name", "a"}, {"mode", huge}});
    ASSERT_FALSE(out.answer.has_value());
    EXPECT_LT(out.answer.error().size(), 500u);
    EXPECT_TRUE(out.answer.error().starts_with(
        "invalid args `mode` for command `get_win_rate_by_name_mode`: invalid type: string \"xxx"));
    // The closing quote and the expected type still follow the cut. This shows that only the
    // echoed value is shortened and not the finished message, whose end tells the caller what was
    // wanted.
    EXPECT_NE(out.answer.error().find("bytes cut)\", expected i32"), std::string::npos) << out.answer.error();
}

// Raw bytes have no members to look up, so the refusal has its own wording and does not claim that
// the key is missing.
TEST(Dispatcher, BytesPayloadIsRefusedForEveryArgument) {
    Outcome out = call("get_config", BytesPayload{{1, 2, 3}});
    ASSERT_TRUE(out.dispatched);
    ASSERT_FALSE(out.answer.has_value());
    EXPECT_EQ(out.answer.error(),
              "invalid args `key` for command `get_config`: command get_config expected a value for "
              "key key but the IPC call used a bytes payload");
    // No arguments: the payload is not read.
    EXPECT_TRUE(call("get_game_modes", BytesPayload{}).answer.has_value());
}

// The two rows differ in kind: get_game_modes is a sync_command and get_config an async_command.
// call() returns after the body's answer has come through the future, so each comparison sees the
// id stored by the call just made.
TEST(Dispatcher, SynchronousCommandsRunOnTheCallingThreadAndAsyncOnesElsewhere) {
    ASSERT_TRUE(call("get_game_modes", Json::object()).answer.has_value());
    EXPECT_EQ(g_body_thread, std::this_thread::get_id());
    ASSERT_TRUE(call("get_config", parse(R"({"key":"a"})")).answer.has_value());
    EXPECT_NE(g_body_thread, std::this_thread::get_id());
}

TEST(Dispatcher, ConcurrentCallsAllAnswer) {
    constexpr int kCalls = 32;
    // Sized before the first call and not resized afterwards, because the responders reach their
    // promise by index while other threads are at work.
    std::vector<std::promise<Result<std::string>>> promises(kCalls);
    for (int i = 0; i < kCalls; ++i) {
        Invocation inv{"get_config", Json{{"key", std::to_string(i)}}, ipc::AppHandle{},
                       Responder([&promises, i](Result<std::string> r) { promises[i].set_value(std::move(r)); })};
        ASSERT_TRUE(dispatch_command(test_table(), inv));
    }
    for (int i = 0; i < kCalls; ++i) {
        // Taking the future after the answer may have been set is fine: the shared state keeps the
        // value until it is fetched.
        auto f = promises[i].get_future();
        ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        // Doubled braces are fmt's escape for single ones, so i = 3 expects {"key":"3"}. Comparing
        // with the index shows that each answer reached the call it belongs to.
        EXPECT_EQ(*f.get(), fmt::format(R"({{"key":"{}"}})", i));
    }
}

// A shared_future lets many bodies wait for the same release. It must be assigned before a
// hung_lookup is dispatched, because waiting on a default-constructed one is undefined.
std::shared_future<void> g_client_answers;
// Occupies its worker until the test releases it, as a client that does not respond would.
Result<Json> hung_lookup(std::string name) {
    g_client_answers.wait();
    return Json(name);
}
Result<Json> local_read(std::string key) { return Json(key); }
Result<void> local_write(std::string key) { return key.empty() ? fail("no key") : ok(); }

// Commands that never touch the client run on a lane of their own: however many client-bound
// commands hang, and however many more queue behind them, they answer.
TEST(Dispatcher, LocalCommandsNeverWaitBehindHungClientCommands) {
    static const std::vector<CommandRow> rows = {
        async_command<hung_lookup>("get_summoner_by_name", {"name"}),
        local_command<local_read>("get_config", {"key"}),
        ordered_command<local_write>("put_config", {"key"}),
    };
    std::promise<void> release;
    g_client_answers = release.get_future().share();
    constexpr int kHung = 48;  // more than the client lane's workers
    std::vector<std::promise<Result<std::string>>> hung(kHung);
    std::vector<std::future<Result<std::string>>> hung_answers;
    // The futures are taken up front because they are used twice: polled while the calls hang,
    // then read after the release.
    for (auto& p : hung) hung_answers.push_back(p.get_future());
    for (int i = 0; i < kHung; ++i) {
        Invocation inv{"get_summoner_by_name", Json{{"name", std::to_string(i)}}, ipc::AppHandle{},
                       Responder([&hung, i](Result<std::string> r) { hung[i].set_value(std::move(r)); })};
        ASSERT_TRUE(dispatch_command(rows, inv));
    }
    // Tries the local row and the ordered row in turn, both while the client-bound calls are still
    // stuck.
    for (const std::string_view name : {"get_config", "put_config"}) {
        std::promise<Result<std::string>> answer;
        Invocation inv{std::string(name), Json{{"key", "theme"}}, ipc::AppHandle{},
                       Responder([&answer](Result<std::string> r) { answer.set_value(std::move(r)); })};
        ASSERT_TRUE(dispatch_command(rows, inv));
        auto f = answer.get_future();
        ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready) << name;
        EXPECT_TRUE(f.get().has_value()) << name;
    }
    // Confirms that the calls above were still hanging when the local ones answered; otherwise the
    // test would have shown nothing. A wait of zero only polls, and it has to come before the
    // release.
    for (auto& f : hung_answers) EXPECT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    release.set_value();
    // Each hung call still finishes with its own name, encoded as a JSON string: call 7 answers
    // "7" with quotes.
    for (int i = 0; i < kHung; ++i) EXPECT_EQ(*hung_answers[i].get(), fmt::format(R"("{}")", i));
}

bool g_ready = true;
// Given to main_command as the row's readiness check. True lets the read run on the calling
// thread; false sends it to the local lane.
bool ready() { return g_ready; }
// Holds back held_write in the same way as g_client_answers holds back hung_lookup, and must
// likewise be assigned before the write is dispatched.
std::shared_future<void> g_write_done;
std::string g_written;
// Stores the key only after the wait, so a read that overtook the write would find the old text.
Result<void> held_write(std::string key) {
    g_write_done.wait();
    g_written = key;
    return ok();
}
// The key "written" asks for what the last write stored. Other keys are echoed, so tests without a
// write do not depend on g_written.
Result<Json> read_written(std::string key) {
    g_body_thread = std::this_thread::get_id();
    return Json(key == "written" ? g_written : key);
}

// A read of memory is decoded, run and answered on the calling (main) thread before the
// dispatcher returns: no hop to a worker and back.
TEST(Dispatcher, MainLoopReadsAnswerOnTheCallingThreadBeforeDispatchReturns) {
    static const std::vector<CommandRow> rows = {
        main_command<read_written>("get_config", {"key"}, ready),
        main_command<game_modes>("get_game_modes"),
    };
    // The flag is a global shared with other tests, so it is set here and not assumed.
    g_ready = true;
    for (const auto& [name, payload] :
         {std::pair{"get_config", parse(R"({"key":"theme"})")}, std::pair{"get_game_modes", Json::object()}}) {
        // A plain optional and no promise, since nothing here waits: it holds a value at the check
        // only if the responder ran before dispatch_command returned.
        std::optional<Result<std::string>> answer;
        Invocation inv{name, payload, ipc::AppHandle{}, Responder([&answer](Result<std::string> r) { answer = r; })};
        // Resets to the id that stands for no thread, so a value left by an earlier body cannot
        // satisfy the comparison below.
        g_body_thread = {};
        ASSERT_TRUE(dispatch_command(rows, inv)) << name;
        ASSERT_TRUE(answer.has_value()) << name;
        EXPECT_TRUE(answer->has_value()) << name;
        EXPECT_EQ(g_body_thread, std::this_thread::get_id()) << name;
    }
    // Its arguments are decoded as on any lane.
    Outcome missing = call("get_config", Json::object(), rows);
    EXPECT_EQ(missing.answer.error(),
              "invalid args `key` for command `get_config`: command get_config missing required key key");
}

// Until what it reads is in memory (the settings file not read yet), it runs on the local
// lane, where reading the file blocks no one.
TEST(Dispatcher, AMainLoopReadThatIsNotReadyRunsOnTheLocalLane) {
    static const std::vector<CommandRow> rows = {main_command<read_written>("get_config", {"key"}, ready)};
    g_ready = false;
    Outcome out = call("get_config", parse(R"({"key":"theme"})"), rows);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the flag false for later ones. By now call() has its answer, so the lane was already
    // chosen with the flag still false.
    g_ready = true;
    ASSERT_TRUE(out.answer.has_value());
    EXPECT_EQ(*out.answer, R"("theme")");
    EXPECT_NE(g_body_thread, std::this_thread::get_id());
}

// A read that arrives while a write is queued answers after the write, with what it wrote;
// once the queue is empty, reads answer at once again.
TEST(Dispatcher, AMainLoopReadWaitsBehindQueuedWrites) {
    static const std::vector<CommandRow> rows = {
        ordered_command<held_write>("put_config", {"key"}),
        main_command<read_written>("get_config", {"key"}, ready),
    };
    g_ready = true;
    // Starts from empty text so that "theme" in the read's answer can only come from this test's
    // write.
    g_written.clear();
    std::promise<void> release;
    g_write_done = release.get_future().share();
    std::promise<Result<std::string>> wrote;
    Invocation write{"put_config", Json{{"key", "theme"}}, ipc::AppHandle{},
                     Responder([&wrote](Result<std::string> r) { wrote.set_value(std::move(r)); })};
    // From here the write sits in held_write until the release, which keeps the ordered queue busy
    // while the read is dispatched.
    ASSERT_TRUE(dispatch_command(rows, write));

    std::promise<Result<std::string>> read;
    Invocation inv{"get_config", Json{{"key", "written"}}, ipc::AppHandle{},
                   Responder([&read](Result<std::string> r) { read.set_value(std::move(r)); })};
    ASSERT_TRUE(dispatch_command(rows, inv));
    auto answer = read.get_future();
    // The row is ready, so without the queued write this read would have been answered already.
    // The poll must come before the release to show that it is being held.
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    release.set_value();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // held_write stores "theme", then read_written("written") returns it and the encoder adds the
    // quotes. A read that ran too early would have answered with an empty string.
    EXPECT_EQ(*answer.get(), R"("theme")");
    EXPECT_NE(g_body_thread, std::this_thread::get_id());
    auto written = wrote.get_future();
    // The write's answer is awaited as well, so the loop below starts with no call of this test
    // outstanding.
    ASSERT_EQ(written.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    // The drain ends once its last call is answered; a read after that runs here.
    bool answered_here = false;
    // The queue may count as busy for a moment after its last answer, so the read is repeated with
    // pauses of 1 ms, up to 1000 times, until one is answered at once.
    for (int i = 0; i < 1000 && !answered_here; ++i) {
        // Each attempt needs a new promise, as one can be set only once. The responder shares
        // ownership of it, so it stays alive for as long as either side still uses it.
        auto slot = std::make_shared<std::promise<Result<std::string>>>();
        auto now = slot->get_future();
        Invocation again{"get_config", Json{{"key", "written"}}, ipc::AppHandle{},
                         Responder([slot](Result<std::string> r) { slot->set_value(std::move(r)); })};
        ASSERT_TRUE(dispatch_command(rows, again));
        // Polled right after dispatch, before the real wait. A read that was queued once more is
        // still awaited below, and its value is checked too.
        answered_here = now.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        ASSERT_EQ(now.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(*now.get(), R"("theme")");
        if (!answered_here) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(answered_here);
}

TEST(Responder, AnswersExactlyOnceAndNeverLeavesACallPending) {
    std::vector<Result<std::string>> answers;
    {
        Responder r([&](Result<std::string> a) { answers.push_back(std::move(a)); });
        r.answer(std::string("1"));
        // The second answer must be dropped without reaching the callback.
        r.answer(std::string("2"));
    }
    {
        // Goes out of scope without having been answered, so its destruction has to deliver a
        // failure; otherwise the caller would wait forever.
        Responder dropped([&](Result<std::string> a) { answers.push_back(std::move(a)); });
    }
    // One entry comes from each responder. Had the second answer gone through there would be
    // three, with "2" at index 1 in place of the failure.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(*answers[0], "1");
    EXPECT_FALSE(answers[1].has_value());
}

TEST(CommandTable, HoldsOnlyCommandsWithBodiesAndUniqueNames) {
    std::set<std::string_view> seen;
    // insert() reports false in second when the name is already in the set, which is how a
    // duplicate row is found.
    for (const CommandRow& row : command_table()) EXPECT_TRUE(seen.insert(row.name).second) << row.name;
    Invocation inv{"get_config", Json::object(), ipc::AppHandle{}, Responder([](Result<std::string>) {})};
    // Settings commands arrive with the settings store; until then the name is not found.
    if (seen.empty()) {
        EXPECT_FALSE(dispatch_command(inv));
    }
}

// The page's commands with the payload arguments each decodes, in decoding order, and a
// value that decodes for each. The injected handle and state are not in the payload.
struct PageCommand {
    std::string_view name;
    bool sync;
    std::vector<std::pair<std::string, Json>> args;
};

const std::vector<PageCommand>& page_commands() {
    const Json text = "x", integer = 0, rules = Json::array();
    static const std::vector<PageCommand> commands = {
        {"get_config", false, {{"key", text}}},
        {"put_config", false, {{"key", text}, {"value", 1}}},
        {"get_game_modes", true, {}},
        {"get_champion_options", true, {}},
        {"get_my_summoner", false, {}},
        {"get_summoner_by_name", false, {{"name", text}}},
        {"get_summoner_by_puuid", false, {{"puuid", text}}},
        {"get_rank_by_name", false, {{"name", text}}},
        {"get_platform_name_by_name", false, {{"name", text}}},
        {"get_win_rate_by_name_mode", false, {{"name", text}, {"mode", integer}}},
        {"get_win_rate_by_puuid_mode", false, {{"puuid", text}, {"mode", integer}}},
        {"get_match_history_by_name", false, {{"name", text}, {"begIndex", integer}, {"endIndex", integer}}},
        {"get_match_history_by_puuid", false, {{"puuid", text}, {"begIndex", integer}, {"endIndex", integer}}},
        {"get_filter_match_history_by_name",
         false,
         {{"name", text},
          {"begIndex", integer},
          {"endIndex", integer},
          {"filterQueueId", integer},
          {"filterChampionId", integer}}},
        {"get_user_tag_by_name", false, {{"name", text}, {"mode", integer}}},
        {"get_user_tag_by_puuid", false, {{"puuid", text}, {"mode", integer}}},
        {"get_all_tag_configs", false, {}},
        {"save_tag_configs", false, {{"configs", rules}}},
        {"get_session_data", false, {}},
        {"get_aram_balance", false, {{"id", integer}}},
        {"update_fandom_data", false, {}},
    };
    return commands;
}

TEST(CommandTable, EveryRowIsACommandOfThePageAndRunsWhereItShould) {
    // Guards the reference list itself against a lost or added entry. The loop below walks the
    // command table, so a page command without a row does not fail here.
    ASSERT_EQ(page_commands().size(), 21u);
    // Settings and tag rules never touch the client: they stay off the client-bound lane.
    const std::set<std::string_view> local = {"get_config", "put_config", "get_all_tag_configs", "save_tag_configs"};
    for (const CommandRow& row : command_table()) {
        auto it = std::find_if(page_commands().begin(), page_commands().end(),
                               [&](const PageCommand& c) { return c.name == row.name; });
        // Stops the test before the iterator is dereferenced when a row's name is not in the list.
        ASSERT_NE(it, page_commands().end()) << row.name;
        // Comparing the two booleans checks both directions: a sync command must have kind Sync,
        // and any other command must not.
        EXPECT_EQ(row.kind == CommandKind::Sync, it->sync) << row.name;
        if (local.contains(row.name)) {
            // Only Async is ruled out, so these rows are free to use the local, ordered or main
            // kind.
            EXPECT_NE(row.kind, CommandKind::Async) << row.name;
        }
    }
}

// With every earlier argument valid and one missing, the error names the missing one: the
// table's keys and their order are the page's.
TEST(CommandTable, ArgumentsAreDecodedUnderTheirKeysInOrder) {
    for (const PageCommand& c : page_commands()) {
        if (c.args.empty()) continue;
        const bool in_table = std::any_of(command_table().begin(), command_table().end(),
                                          [&](const CommandRow& row) { return row.name == c.name; });
        if (!in_table) continue;  // its body comes with a later module
        // i is the argument left out. For get_win_rate_by_name_mode, i = 0 sends {} and expects
        // name in the error; i = 1 sends {"name":"x"} and expects mode. Each call lacks an
        // argument, so it ends in decoding and does not run the table's real body.
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            Json payload = Json::object();
            // Arguments after i are left out as well. Of several missing keys the error must name
            // the first, and that is what fixes the decoding order.
            for (std::size_t j = 0; j < i; ++j) payload[c.args[j].first] = c.args[j].second;
            const std::string expected = fmt::format(
                "invalid args `{0}` for command `{1}`: command {1} missing required key {0}", c.args[i].first, c.name);
            Outcome out = call(std::string(c.name), payload, command_table());
            ASSERT_TRUE(out.dispatched) << c.name;
            ASSERT_FALSE(out.answer.has_value()) << c.name << " without " << c.args[i].first;
            EXPECT_EQ(out.answer.error(), expected) << c.name;
        }
        // An array payload has no members: the first argument is missing.
        Outcome out = call(std::string(c.name), Json::array({"x", 0, 0}), command_table());
        ASSERT_TRUE(out.dispatched) << c.name;
        ASSERT_FALSE(out.answer.has_value()) << c.name;
        EXPECT_EQ(out.answer.error(),
                  fmt::format("invalid args `{0}` for command `{1}`: command {1} missing required key {0}",
                              c.args[0].first, c.name));
    }
}

}  // namespace
}  // namespace kestrune::command
