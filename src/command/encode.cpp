#include "command/encode.h"

namespace kestrune::command {
namespace {

template <class J>
Result<std::string> dump(const J& value) {
    try {
        return value.dump();
    } catch (const nlohmann::json::exception& e) {
        return fail(e.what());
    }
}

}  // namespace

Result<std::string> encode_result(const Json& value) { return dump(value); }
Result<std::string> encode_result(const nlohmann::json& value) { return dump(value); }
Result<std::string> encode_result(const std::string& value) { return dump(Json(value)); }

}  // namespace kestrune::command
