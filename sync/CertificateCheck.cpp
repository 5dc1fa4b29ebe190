/*
 * Verifies the certificate chain of an open libetpan TLS stream with OpenSSL. The DER certificates
 * the server sent are decoded: the first becomes the leaf, the rest untrusted intermediates. A
 * trust store is loaded from the system's default paths or a given file, and X509_verify_cert
 * checks the chain, the server purpose and the host name or IP address. Small RAII holders free
 * each OpenSSL and libetpan object on every early return.
 */
#include "sync/CertificateCheck.h"

#include <libetpan/libetpan.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <memory>

namespace {

// Binds a free function as a unique_ptr deleter, so each pointer type gets its matching OpenSSL
// free call.
template <class T, void (*F)(T*)> struct Deleter {
    void operator()(T* p) const { F(p); }
};
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;

struct Chain {
    STACK_OF(X509) * certs = sk_X509_new_null();
    // sk_X509_pop_free frees each certificate pushed onto the stack, along with the stack itself.
    ~Chain() { sk_X509_pop_free(certs, X509_free); }
};

struct EtpanChain {
    carray* certs;
    ~EtpanChain() {
        if (certs) mailstream_certificate_chain_free(certs);
    }
};

bool isIpAddress(const std::string& host) {
    // 16 bytes holds an IPv6 address, the larger of the two forms inet_pton may write.
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

} // namespace

bool checkServerCertificate(mailstream* stream, const std::string& host, const std::string& caFile,
                            std::string& error) {
    EtpanChain etpan{mailstream_get_certificate_chain(stream)};
    if (!etpan.certs || carray_count(etpan.certs) == 0) {
        error = "the server sent no certificate";
        return false;
    }
    Chain untrusted;
    CertPtr leaf;
    for (unsigned i = 0; i < carray_count(etpan.certs); ++i) {
        auto* der = static_cast<MMAPString*>(carray_get(etpan.certs, i));
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der->str);
        // d2i_X509 advances p past the certificate it decodes. Certificates decoded before a
        // failure are freed by leaf and untrusted.
        X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der->len));
        if (!cert) {
            error = "the server's certificate cannot be read";
            return false;
        }
        // The first certificate is taken as the server's own. The others only help build a path to
        // a trusted root and are not trusted themselves.
        if (i == 0)
            leaf.reset(cert);
        else
            sk_X509_push(untrusted.certs, cert);
    }

    StorePtr store(X509_STORE_new());
    int loaded = caFile.empty() ? X509_STORE_set_default_paths(store.get())
                                : X509_STORE_load_locations(store.get(), caFile.c_str(), nullptr);
    if (loaded != 1) {
        error = caFile.empty() ? "the system's certificate store cannot be read"
                               : "the certificate file " + caFile + " cannot be read";
        return false;
    }
    StoreCtxPtr ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), untrusted.certs) != 1) {
        error = "out of memory checking the certificate";
        return false;
    }
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    // A certificate made for clients only (extended key usage clientAuth) is no server's.
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    // An address literal is matched against the certificate's IP entries and a name against its
    // DNS names.
    if (isIpAddress(host))
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    else
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    // The chain to a trusted root, the host and the purpose set above are all checked here; the
    // error code says which check failed.
    if (X509_verify_cert(ctx.get()) != 1) {
        int code = X509_STORE_CTX_get_error(ctx.get());
        error = std::string("certificate check failed: ") + X509_verify_cert_error_string(code);
        return false;
    }
    return true;
}
