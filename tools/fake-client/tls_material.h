#pragma once
// A throw-away certificate authority and the server certificate it signs, made at start-up
// so that every run of the simulated client has a root that only its tests trust.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <string>

namespace kestrune::fake_client {

struct TlsMaterial {
    X509* leaf = nullptr;
    EVP_PKEY* leaf_key = nullptr;
    std::string root_pem;  // what the program under test is told to trust

    TlsMaterial() = default;
    TlsMaterial(const TlsMaterial&) = delete;
    TlsMaterial& operator=(const TlsMaterial&) = delete;
    ~TlsMaterial();
};

// `leaf_names_address`: the leaf carries 127.0.0.1 as its IP subject alternative name and
// common name; otherwise it names only "rclient", as a host-name check would refuse.
// `keep_dir`, when given, holds the root from one run to the next (root-key.pem and
// root-ca.pem), as the real client's root outlives its restarts; a fresh leaf each run.
// Returns false when OpenSSL fails.
bool make_tls_material(bool leaf_names_address, const std::filesystem::path& keep_dir, TlsMaterial& out);

}  // namespace kestrune::fake_client
