/*
 * Builds the TLS identity that the server presents: a self-signed P-256 root and a leaf
 * certificate signed with the root's key. Given a folder, make_tls_material first tries load_root;
 * failing that, it builds a root with new_certificate and add_extension, and save_root stores it
 * if there is a folder. The leaf is made anew on each call and stays in TlsMaterial, whose
 * destructor frees it, while the root leaves only as PEM text.
 */
#include "tls_material.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kestrune::fake_client {
namespace {

// The context lets OpenSSL derive values such as "hash" and "keyid:always" from the certificates'
// keys, so the public key must be set first. X509_add_ext stores a copy, hence the free on either
// result.
bool add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// The caller owns the result and must still set the issuer, add extensions and sign.
X509* new_certificate(EVP_PKEY* key, const char* common_name) {
    X509* cert = X509_new();
    // The field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // A clear top bit keeps the serial within 16 bytes in DER, with no leading zero byte: 0xFF
    // becomes 0x7F.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    // Starting an hour back tolerates a peer whose clock runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("kestrune test client"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1,
                               0);
    return cert;
}

// The root kept in `dir` by an earlier run, when both its files read.
bool load_root(const std::filesystem::path& dir, EVP_PKEY*& key, X509*& cert) {
    FILE* k = std::fopen((dir / "root-key.pem").c_str(), "rb");
    FILE* c = std::fopen((dir / "root-ca.pem").c_str(), "rb");
    if (k) key = PEM_read_PrivateKey(k, nullptr, nullptr, nullptr);
    if (c) cert = PEM_read_X509(c, nullptr, nullptr, nullptr);
    if (k) std::fclose(k);
    if (c) std::fclose(c);
    // The two files are read separately, so the key must also match the certificate.
    if (key && cert && X509_check_private_key(cert, key) == 1) return true;
    EVP_PKEY_free(key);
    X509_free(cert);
    // Null again, so the caller can build a new pair in the same variables.
    key = nullptr;
    cert = nullptr;
    return false;
}

// Keeps the root in `dir` for the next run; its key readable by the user alone.
void save_root(const std::filesystem::path& dir, EVP_PKEY* key, X509* cert) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Unlike fopen, open can set the mode of a new file. After fdopen succeeds, fclose also closes
    // the descriptor.
    const int fd = ::open((dir / "root-key.pem").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (FILE* k = ::fdopen(fd, "wb")) {
        PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(k);
    } else {
        ::close(fd);
    }
    if (FILE* c = std::fopen((dir / "root-ca.pem").c_str(), "wb")) {
        PEM_write_X509(c, cert);
        std::fclose(c);
    }
}

}  // namespace

TlsMaterial::~TlsMaterial() {
    X509_free(leaf);
    EVP_PKEY_free(leaf_key);
}

bool make_tls_material(bool leaf_names_address, const std::filesystem::path& keep_dir, TlsMaterial& out) {
    EVP_PKEY* root_key = nullptr;
    X509* root = nullptr;
    bool ok = !keep_dir.empty() && load_root(keep_dir, root_key, root);
    if (!ok) {
        root_key = EVP_EC_gen("P-256");
        if (root_key == nullptr) return false;
        root = new_certificate(root_key, "kestrune test root");
        X509_set_issuer_name(root, X509_get_subject_name(root));
        // Signing comes last because the signature covers the extensions.
        ok = add_extension(root, root, NID_basic_constraints, "critical,CA:TRUE") &&
             add_extension(root, root, NID_key_usage, "critical,keyCertSign,cRLSign") &&
             add_extension(root, root, NID_subject_key_identifier, "hash") &&
             X509_sign(root, root_key, EVP_sha256()) > 0;
        if (ok && !keep_dir.empty()) save_root(keep_dir, root_key, root);
    }
    out.leaf_key = EVP_EC_gen("P-256");
    if (out.leaf_key == nullptr) ok = false;

    out.leaf = ok ? new_certificate(out.leaf_key, leaf_names_address ? "127.0.0.1" : "rclient") : nullptr;
    X509_set_issuer_name(out.leaf, X509_get_subject_name(root));
    ok = ok && add_extension(out.leaf, root, NID_basic_constraints, "critical,CA:FALSE") &&
         add_extension(out.leaf, root, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
         add_extension(out.leaf, root, NID_ext_key_usage, "serverAuth") &&
         add_extension(out.leaf, root, NID_authority_key_identifier, "keyid:always") &&
         (!leaf_names_address || add_extension(out.leaf, root, NID_subject_alt_name, "IP:127.0.0.1")) &&
         X509_sign(out.leaf, root_key, EVP_sha256()) > 0;

    if (ok) {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, root);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        // The data still belongs to the BIO, so it is copied before BIO_free.
        out.root_pem.assign(data, static_cast<size_t>(n));
        BIO_free(bio);
    }
    X509_free(root);
    EVP_PKEY_free(root_key);
    return ok;
}

}  // namespace kestrune::fake_client
