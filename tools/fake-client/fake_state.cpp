/*
 * Holds what a fake client answers with: documents set at run time, rules that change how a
 * request is treated, and a log of requests, all three guarded by one mutex. A look-up tries the
 * set documents first and then files below the fixture directory. Leading slashes are stripped
 * from document keys and rule paths both when storing and when searching, so "/a" and "a" are the
 * same. Rules are only chosen and counted here; carrying out their action is left to the caller.
 */
#include "fake_state.h"

#include <fstream>
#include <sstream>

namespace kestrune::fake_client {
namespace {

std::string strip_slashes(const std::string& path) {
    size_t i = 0;
    while (i < path.size() && path[i] == '/') ++i;
    return path.substr(i);
}

// Compares whole path components, so "a/../b" is refused while "a..b" passes. A backslash or a NUL
// byte is refused anywhere.
bool safe_relative(const std::string& rel) {
    if (rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos) return false;
    std::filesystem::path p(rel);
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::string type_for(const std::filesystem::path& file) {
    const auto ext = file.extension().string();
    if (ext == ".json") return "application/json; charset=utf-8";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    return "application/octet-stream";
}

bool matches(const Rule& rule, const std::string& method, const std::string& path) {
    if (!rule.method.empty() && rule.method != method) return false;
    if (rule.path.empty()) return true;
    if (rule.path.ends_with('*')) return path.starts_with(rule.path.substr(0, rule.path.size() - 1));
    return rule.path == path;
}

}  // namespace

std::optional<Document> FakeState::find_document(const std::string& path, const std::string& query) {
    const std::string base = strip_slashes(path);
    {
        std::lock_guard lock(mutex_);
        // The key with the query wins over the bare path. Without a query the first key is empty
        // and is skipped, unless the path itself is the root, whose key is the empty string.
        for (const auto& key : {query.empty() ? std::string() : base + "?" + query, base}) {
            if (key.empty() && !base.empty()) continue;
            for (const auto& [k, doc] : documents_)
                if (k == key) return doc;
        }
    }
    if (fixtures_.empty() || !safe_relative(base)) return std::nullopt;
    // For "/a/b" with the query "x=1" the order is "a/b@x=1.json", "a/b@x=1", "a/b.json", "a/b";
    // the first regular file is served.
    std::vector<std::string> names;
    if (!query.empty() && safe_relative(query)) {
        names.push_back(base + "@" + query + ".json");
        names.push_back(base + "@" + query);
    }
    names.push_back(base + ".json");
    names.push_back(base);
    for (const auto& name : names) {
        const auto file = fixtures_ / name;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        return Document{std::move(body).str(), type_for(file)};
    }
    return std::nullopt;
}

void FakeState::set_document(std::string key, Document doc) {
    key = strip_slashes(key);
    std::lock_guard lock(mutex_);
    // Replacing in place keeps one entry per key.
    for (auto& [k, d] : documents_)
        if (k == key) {
            d = std::move(doc);
            return;
        }
    documents_.emplace_back(std::move(key), std::move(doc));
}

void FakeState::remove_document(const std::string& key) {
    const auto k = strip_slashes(key);
    std::lock_guard lock(mutex_);
    std::erase_if(documents_, [&](const auto& entry) { return entry.first == k; });
}

std::optional<Rule> FakeState::take_rule(const std::string& method, const std::string& path) {
    const auto p = strip_slashes(path);
    std::lock_guard lock(mutex_);
    // The first usable rule in the order of adding wins. A count of 0 means used up, though the
    // rule stays in the list; a negative count never runs out. The returned copy carries the count
    // after the decrement.
    for (auto& rule : rules_) {
        if (rule.times == 0 || !matches(rule, method, p)) continue;
        if (rule.times > 0) --rule.times;
        return rule;
    }
    return std::nullopt;
}

void FakeState::add_rule(Rule rule) {
    rule.path = strip_slashes(rule.path);
    std::lock_guard lock(mutex_);
    rules_.push_back(std::move(rule));
}

void FakeState::clear_rules() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

void FakeState::record(LoggedRequest request) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(request));
}

nlohmann::json FakeState::requests_json() {
    std::lock_guard lock(mutex_);
    auto out = nlohmann::json::array();
    for (const auto& r : log_)
        out.push_back({{"method", r.method},
                       {"path", r.path},
                       {"query", r.query},
                       {"body", r.body},
                       {"content_type", r.content_type},
                       {"connection", r.connection},
                       {"authorized", r.authorized},
                       {"in_flight", r.in_flight}});
    return out;
}

void FakeState::clear_requests() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

// The fixture directory stays in use, so its files are still found afterwards.
void FakeState::reset() {
    std::lock_guard lock(mutex_);
    documents_.clear();
    rules_.clear();
    log_.clear();
}

// An unknown action or a value that is no object gives nullopt. Missing fields take defaults: a
// status rule answering 500 without limit for every request. A field of the wrong type makes
// value() throw.
std::optional<Rule> FakeState::rule_from_json(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    Rule rule;
    rule.method = j.value("method", "");
    rule.path = j.value("path", "");
    const std::string action = j.value("action", "status");
    if (action == "status")
        rule.action = Rule::Action::Status;
    else if (action == "drop")
        rule.action = Rule::Action::Drop;
    else if (action == "delay")
        rule.action = Rule::Action::Delay;
    else if (action == "cut")
        rule.action = Rule::Action::Cut;
    else if (action == "huge")
        rule.action = Rule::Action::Huge;
    else if (action == "endless")
        rule.action = Rule::Action::Endless;
    else if (action == "hang")
        rule.action = Rule::Action::Hang;
    else
        return std::nullopt;
    rule.status = j.value("status", 500);
    rule.body = j.value("body", "");
    rule.delay_ms = j.value("delay_ms", 0);
    rule.size = j.value("size", std::int64_t{0});
    rule.times = j.value("times", -1);
    return rule;
}

}  // namespace kestrune::fake_client
