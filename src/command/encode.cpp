/*
 * Turns free-form JSON, text and settings values into the page's JSON text, returning nlohmann's
 * exceptions as failed results.
 */
#include "command/encode.h"

namespace kestrune::command {
namespace {

Result<std::string> dump(const Json& value) {
    try {
        return value.dump();
    } catch (const nlohmann::json::exception& e) {
        return fail(e.what());
    }
}

}  // namespace

Result<std::string> encode_result(const Json& value) { return dump(value); }
// Wrapping the text in Json makes dump quote and escape it.
Result<std::string> encode_result(const std::string& value) { return dump(Json(value)); }
Result<std::string> encode_result(const config::Value& value) { return value.to_json_text(); }

}  // namespace kestrune::command
