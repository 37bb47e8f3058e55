/*
 * Checks minisign signatures with libsodium. Key and signature files are unwrapped from Base64,
 * cut into lines, and their key or signature line is decoded from Base64 a second time.
 * PublicKey::load takes the key id and key out of the public-key file. PublicKey::verify then
 * checks the signature over the data, and after it the global signature over that signature and
 * the trusted comment; both must hold.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace kestrune::updater {
namespace {

// A signature file is four short lines; anything much longer is not one.
constexpr std::size_t kMaxFileText = 4096;
constexpr std::size_t kMaxTrustedComment = 1024;
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The static runs sodium_init once, even with several threads calling. It returns 1 when the
// library was started before, so only a negative result is a failure.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Line ends, blanks and tabs within the text are skipped.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    if (text.size() > kMaxFileText * 2) return std::nullopt;
    // Three bytes for every four characters, plus three for a remainder: a key line of 56
    // characters gets 45 bytes and fills 42.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t len = 0;
    const char* end = nullptr;
    // The decoder stops at a foreign character without an error when it is given `end`, so `end`
    // must have reached the end of the text.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \r\n\t", &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(len);
    return out;
}

std::optional<std::string> base64_text(std::string_view text) {
    auto bytes = base64_decode(text);
    if (!bytes || bytes->size() > kMaxFileText) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// The file's lines without their line ends, skipping empty ones at the end.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The lines are views into `text`; load and verify keep the decoded `file` alive for as long
    // as they use them.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace

Result<PublicKey> PublicKey::load(std::string_view base64_file) {
    constexpr const char* kBad = "the update public key is missing or malformed";
    if (!sodium_ready()) return fail("the signature library cannot start");
    auto file = base64_text(base64_file);
    if (!file) return fail(kBad);
    const auto lines = lines_of(*file);
    if (lines.size() != 2 || !lines[0].starts_with("untrusted comment:")) return fail(kBad);
    auto raw = base64_decode(lines[1]);
    // 42 bytes: two for the algorithm, 8 for the key id, 32 for the key.
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') return fail(kBad);
    PublicKey key;
    std::memcpy(key.key_id_.data(), raw->data() + 2, 8);
    std::memcpy(key.key_.data(), raw->data() + 10, 32);
    return key;
}

// Does not start libsodium itself: the constructor is private, so a key can only stem from load,
// which has done so.
Result<void> PublicKey::verify(std::string_view data, std::string_view signature_base64_file) const {
    constexpr const char* kMalformed = "the update signature is malformed";
    auto file = base64_text(signature_base64_file);
    if (!file) return fail(kMalformed);
    const auto lines = lines_of(*file);
    if (lines.size() != 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(kTrustedPrefix)) {
        return fail(kMalformed);
    }
    auto sig = base64_decode(lines[1]);
    auto global = base64_decode(lines[3]);
    // 74 bytes are two for the algorithm, 8 for the key id and 64 for the signature. The global
    // signature is the bare 64 bytes.
    if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES) return fail(kMalformed);
    const std::string_view trusted = lines[2].substr(kTrustedPrefix.size());
    if (trusted.size() > kMaxTrustedComment) return fail(kMalformed);

    // The two forms differ only in the case of the second letter.
    const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
    if (!prehashed && !((*sig)[0] == 'E' && (*sig)[1] == 'd'))
        return fail("the update signature uses an unknown algorithm");
    // Compared before the signature, so that a release signed with another key is not reported as
    // a damaged download.
    if (std::memcmp(sig->data() + 2, key_id_.data(), key_id_.size()) != 0) {
        return fail("the update is signed by another key than the built-in one");
    }
    const std::uint8_t* signature = sig->data() + 10;

    int checked = -1;
    if (prehashed) {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
        // The digest must be the full 64 bytes and made without a key, or signatures of the "ED"
        // form would not match.
        crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()),
                           data.size(), nullptr, 0);
        checked = crypto_sign_verify_detached(signature, digest.data(), digest.size(), key_.data());
    } else {
        checked = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(data.data()),
                                              data.size(), key_.data());
    }
    if (checked != 0) return fail("the update signature does not match the downloaded file");

    // The trusted comment is signed together with the signature it belongs to.
    std::vector<std::uint8_t> signed_comment(signature, signature + crypto_sign_BYTES);
    // The prefix is not part of what was signed: a comment of 20 bytes after it gives 84 bytes to
    // check.
    signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
    if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), key_.data()) != 0) {
        return fail("the trusted comment of the update signature was altered");
    }
    return ok();
}

}  // namespace kestrune::updater
