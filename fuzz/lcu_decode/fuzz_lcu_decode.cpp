// Feeds arbitrary bodies to decode_document as every whole-document kind. The first
// byte picks the kind. Beyond "no crash, no leak, no unbounded recursion": whatever
// decodes and can be encoded must encode to text that decodes to the same record,
// and a failure must always carry its position.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lcu/model/records.h"

using namespace kestrune::lcu::model;
using kestrune::record::decode_document;
using kestrune::record::encode_record;
using kestrune::record::Unit;

namespace {

template <class T>
void check_failure(const kestrune::Result<T>& r) {
    if (!r.has_value() && r.error().find(" at line ") == std::string::npos) std::abort();
}

template <class T>
void round_trip(std::string_view body) {
    const auto decoded = decode_document<T>(body);
    check_failure(decoded);
    if (!decoded.has_value()) return;
    const std::string encoded = encode_record(*decoded);
    const auto again = decode_document<T>(encoded);
    if (!again.has_value() || !(*again == *decoded)) std::abort();
}

template <class T>
void check_decode(std::string_view body) {
    check_failure(decode_document<T>(body));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 12) {
        case 0: round_trip<Summoner>(body); break;
        case 1: round_trip<Rank>(body); break;
        case 2: round_trip<MatchHistory>(body); break;
        case 3: round_trip<GameDetail>(body); break;
        case 4: check_decode<Session>(body); break;
        case 5: check_decode<SelectSession>(body); break;
        case 6: check_decode<Lobby>(body); break;
        case 7: check_decode<std::vector<Champion>>(body); break;
        case 8: check_decode<std::vector<Item>>(body); break;
        case 9: check_decode<std::vector<Spell>>(body); break;
        case 10: round_trip<std::string>(body); break;
        default: check_decode<Unit>(body); break;
    }
    return 0;
}
