/*
 * Turns the body of a release manifest into a Manifest for one platform. The text is parsed under
 * a nesting limit, then the version, the optional texts and the platform's own entry are read in
 * turn, and the first part that does not fit ends the parse with an error naming it.
 */
#include "updater/manifest.h"

#include <fmt/format.h>

namespace kestrune::updater {
namespace {

constexpr int kMaxDepth = 16;  // a manifest is three levels deep
constexpr std::size_t kMaxUrlText = 2048;
constexpr std::size_t kMaxSignatureText = 8192;

// A type of its own, outside the JSON library's exceptions, so that too much nesting gets another
// message than broken JSON.
struct TooDeep {};

// An absent key and a null both mean no value, but any other type fails the whole manifest:
// "notes": 5 is an error.
Result<std::optional<std::string>> optional_text(const nlohmann::ordered_json& doc, const char* key) {
    const auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return fail(fmt::format("the manifest's \"{}\" is not a text", key));
    return std::optional<std::string>(it->get<std::string>());
}

// An empty text counts as missing. `max` is in bytes, and a text of exactly `max` bytes still
// passes.
Result<std::string> required_text(const nlohmann::ordered_json& doc, const char* key, std::size_t max) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        return fail(fmt::format("the manifest has no \"{}\"", key));
    }
    if (it->get_ref<const std::string&>().size() > max)
        return fail(fmt::format("the manifest's \"{}\" is too long", key));
    return it->get<std::string>();
}

}  // namespace

Result<Manifest> parse_manifest(std::string_view body, std::string_view platform) {
    nlohmann::ordered_json doc;
    try {
        doc = nlohmann::ordered_json::parse(
            body, [](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&) {
                // Throwing here ends the parse while the text is still being read, so a very deep
                // body is never built in full.
                if (depth > kMaxDepth) throw TooDeep{};
                return true;
            });
    } catch (const TooDeep&) {
        return fail("the manifest is nested too deeply");
    } catch (const nlohmann::json::exception&) {
        return fail("the manifest is not JSON");
    }
    if (!doc.is_object()) return fail("the manifest is not a JSON object");

    Manifest m;
    const auto version_text = TRY(required_text(doc, "version", 128));
    auto version = Version::parse(version_text);
    if (!version) return fail(fmt::format("the manifest's version is invalid: {}", version.error()));
    m.version = std::move(*version);
    m.notes = TRY(optional_text(doc, "notes"));
    m.pub_date = TRY(optional_text(doc, "pub_date"));

    const auto platforms = doc.find("platforms");
    if (platforms == doc.end() || !platforms->is_object()) return fail("the manifest has no \"platforms\"");
    const auto entry = platforms->find(std::string(platform));
    if (entry == platforms->end() || !entry->is_object()) {
        return fail(fmt::format("the release has no package for {}", platform));
    }
    m.url = TRY(required_text(*entry, "url", kMaxUrlText));
    m.signature = TRY(required_text(*entry, "signature", kMaxSignatureText));
    // Must stay last: `platforms` and `entry` point into `doc`.
    m.raw = std::move(doc);
    return m;
}

}  // namespace kestrune::updater
