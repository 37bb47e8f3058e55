#pragma once
// The minisign signature check of a downloaded release. The public key and the signature
// arrive as the Base64 text of their minisign files. Both the legacy "Ed" form (Ed25519
// over the bytes) and the "ED" form (over their BLAKE2b-512 digest) are accepted; the key id
// must match and the global signature over the trusted comment must hold.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace kestrune::updater {

class PublicKey {
public:
    // From the Base64 text of a public-key file (a comment line and the key line).
    [[nodiscard]] static Result<PublicKey> load(std::string_view base64_file);

    // Ok only when `signature_base64_file` is a valid signature of exactly `data` by this key.
    [[nodiscard]] Result<void> verify(std::string_view data, std::string_view signature_base64_file) const;

    [[nodiscard]] const std::array<std::uint8_t, 8>& key_id() const { return key_id_; }

private:
    PublicKey() = default;
    std::array<std::uint8_t, 8> key_id_{};
    std::array<std::uint8_t, 32> key_{};
};

}  // namespace kestrune::updater
