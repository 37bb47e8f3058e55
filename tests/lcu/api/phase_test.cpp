/*
 * Checks the look-up of the current phase, a single JSON string that is decoded, limited in length
 * and reused for two seconds. The tests change the simulated client's answer between calls and
 * move the fixture's clock, so an old text shows a cached value and a new one a fresh request. The
 * request count confirms this. Failed and refused answers must leave nothing behind, which is
 * tested by asking again straight afterwards.
 */
#include "lcu/api/phase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "lcu/api/client_fixture.h"

using namespace kestrune;
using namespace kestrune::lcu;
using namespace std::chrono_literals;
using kestrune::test::ClientTest;

namespace {

constexpr std::string_view kPhasePath = "lol-gameflow/v1/gameflow-phase";

class PhaseTest : public ClientTest {
protected:
    // Counts attempts, not calls: a look-up that fails by status adds two.
    std::size_t phase_requests() { return requests_to("/lol-gameflow/v1/gameflow-phase").size(); }
};

}  // namespace

TEST_F(PhaseTest, JsonStringBecomesItsText) {
    client().set_document(kPhasePath, test::project_fixture("lcu/gameflow-phase/champ-select.json"));
    const auto phase = api::fetch_gameflow_phase();
    ASSERT_TRUE(phase.has_value()) << phase.error();
    EXPECT_EQ(*phase, "ChampSelect");
}

TEST_F(PhaseTest, EscapesAreResolvedAndNothingIsTrimmed) {
    client().set_document(kPhasePath, R"( " In\u0050rogress\t" )");
    const auto phase = api::fetch_gameflow_phase();
    ASSERT_TRUE(phase.has_value()) << phase.error();
    EXPECT_EQ(*phase, " InProgress\t");
}

// The limit counts decoded bytes, neither characters nor bytes received. 256 escaped letters take
// 1536 bytes in the body and pass, while 86 three-byte letters decode to 258 bytes and are
// refused.
TEST_F(PhaseTest, APhaseLongerThan256BytesIsRefusedLikeAMalformedAnswerAndNotCached) {
    struct Case {
        const char* name;
        std::string body;
        std::size_t decoded_bytes;
    };
    std::string chinese;
    for (int i = 0; i < 86; ++i) chinese += "阶";  // 3 bytes each
    std::string escaped;
    for (int i = 0; i < 256; ++i) escaped += "\\u0050";  // 6 bytes on the wire, 1 decoded
    const std::vector<Case> cases = {
        {"256 bytes", "\"" + std::string(256, 'x') + "\"", 256},
        {"256 escaped letters", "\"" + escaped + "\"", 256},
        {"257 bytes", "\"" + std::string(257, 'x') + "\"", 257},
        {"86 three-byte letters", "\"" + chinese + "\"", 258},
        {"4 MiB", "\"" + std::string(std::size_t{4} << 20, 'x') + "\"", std::size_t{4} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock has not moved since the previous case's last store, so without this its phase
        // would answer the first call below.
        api::phase_cache().clear();
        client().set_phase("Lobby");
        ASSERT_EQ(api::fetch_gameflow_phase().value_or(""), "Lobby");
        // Ages Lobby past two seconds; otherwise the call below would return it and never see the
        // body under test.
        clock_->advance(2100ms);

        client().set_document(kPhasePath, c.body);
        const auto phase = api::fetch_gameflow_phase();
        if (c.decoded_bytes <= 256) {
            ASSERT_TRUE(phase.has_value()) << phase.error();
            EXPECT_EQ(phase->size(), c.decoded_bytes);
            // The rest of the loop is about refused bodies only.
            continue;
        }
        ASSERT_FALSE(phase.has_value());
        EXPECT_EQ(phase.error(), fmt::format("反序列化失败: invalid length {}, expected a phase of at most 256 bytes",
                                             c.decoded_bytes));
        // Nothing of it was kept: the next call asks the client again.
        const auto before = phase_requests();
        client().set_phase("ChampSelect");
        EXPECT_EQ(api::fetch_gameflow_phase().value_or(""), "ChampSelect");
        EXPECT_EQ(phase_requests(), before + 1);
    }
}

// An entry is still good at an age of exactly 2 s and stale one nanosecond later, so the age
// comparison must include the limit.
TEST_F(PhaseTest, ReusedForTwoSecondsInclusive) {
    client().set_phase("Lobby");
    ASSERT_EQ(api::fetch_gameflow_phase().value_or(""), "Lobby");
    client().set_phase("Matchmaking");

    clock_->advance(1500ms);
    EXPECT_EQ(api::fetch_gameflow_phase().value_or(""), "Lobby");
    clock_->advance(500ms);  // exactly 2 seconds after the store
    EXPECT_EQ(api::fetch_gameflow_phase().value_or(""), "Lobby");
    EXPECT_EQ(phase_requests(), 1u);

    clock_->advance(1ns);
    EXPECT_EQ(api::fetch_gameflow_phase().value_or(""), "Matchmaking");
    EXPECT_EQ(phase_requests(), 2u);

    // The age counts from the new store.
    clock_->advance(2s);
    EXPECT_EQ(api::fetch_gameflow_phase().value_or(""), "Matchmaking");
    clock_->advance(100ms);
    client().set_phase("ReadyCheck");
    EXPECT_EQ(api::fetch_gameflow_phase().value_or(""), "ReadyCheck");
    EXPECT_EQ(phase_requests(), 3u);
}

// The counts are one for Lobby, two for the failed attempts, then one for ChampSelect. An expired
// phase is not used as a fallback: the caller gets the error.
TEST_F(PhaseTest, FailureIsNotCachedAndTheStalePhaseIsNotServed) {
    client().set_phase("Lobby");
    ASSERT_TRUE(api::fetch_gameflow_phase().has_value());
    clock_->advance(2100ms);

    fail_with_status(std::string(kPhasePath), 500, 2);
    const auto failed = api::fetch_gameflow_phase();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "请求失败或认证失效");
    EXPECT_EQ(phase_requests(), 3u);

    // Within 2 seconds of the failure the next call still asks the client.
    clock_->advance(100ms);
    client().set_phase("ChampSelect");
    EXPECT_EQ(api::fetch_gameflow_phase().value_or(""), "ChampSelect");
    EXPECT_EQ(phase_requests(), 4u);
}

// With nothing stored yet, two failed attempts and one success give 3. None is an ordinary phase
// text here, so the fallback is "?" to keep a failure distinguishable.
TEST_F(PhaseTest, FirstCallAsksAndAFailedFirstCallAsksAgain) {
    fail_with_status(std::string(kPhasePath), 404, 2);
    EXPECT_FALSE(api::fetch_gameflow_phase().has_value());
    client().set_phase("None");
    EXPECT_EQ(api::fetch_gameflow_phase().value_or("?"), "None");
    EXPECT_EQ(phase_requests(), 3u);
}
