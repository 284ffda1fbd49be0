// HttpTransferTestBase: OnlineTest with libcurl initialised for the case, the network layer
// reaching loopback alone, and a transfer record at kTransfer holding a fresh easy handle that
// trusts the test certificate alone.
// LoopbackListener: a listening TCP socket on 127.0.0.1 for the tests' servers.
// HttpsTestCertificate: a self-signed certificate naming 127.0.0.1 to 127.0.0.3, localhost and
// game-server.test, made once per test program, for the tests' HTTPS peers (online_https_peer.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vdkruntime/net/options.h>

#include "game/online_fixture.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/foundation/http/transfer_options.h"

class LoopbackListener {
 public:
  LoopbackListener() {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(socket_, 1);
    socklen_t length = sizeof(address);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackListener() { close(socket_); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  uint16_t port() const { return port_; }
  // The next connection, or -1 once Stop has been called.
  int Accept() const { return accept(socket_, nullptr, nullptr); }
  // Ends an Accept still waiting.
  void Stop() const { shutdown(socket_, SHUT_RDWR); }

 private:
  int socket_ = -1;
  uint16_t port_ = 0;
};

class HttpsTestCertificate {
 public:
  static const HttpsTestCertificate& Get() {
    static const HttpsTestCertificate certificate;
    return certificate;
  }
  EVP_PKEY* key() const { return key_; }
  X509* cert() const { return cert_; }
  const std::string& pem() const { return pem_; }

  // The easy handle trusts this certificate alone.
  static void TrustOn(CURL* easy) {
    const std::string& pem = Get().pem();
    curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
  }

 private:
  HttpsTestCertificate() {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 54);
    X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("online test peer"), -1, -1,
                               0);
    X509_set_issuer_name(cert_, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert_, cert_, nullptr, nullptr, 0);
    for (const auto& [nid, value] :
         {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
          std::pair{NID_subject_alt_name,
                    "IP:127.0.0.1,IP:127.0.0.2,IP:127.0.0.3,DNS:localhost,DNS:game-server.test"}}) {
      X509_EXTENSION* extension = X509V3_EXT_nconf_nid(nullptr, &context, nid, value);
      X509_add_ext(cert_, extension, -1);
      X509_EXTENSION_free(extension);
    }
    X509_sign(cert_, key_, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert_);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    pem_.assign(data, static_cast<size_t>(size));
    BIO_free(bio);
  }
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  std::string pem_;
};

class HttpTransferTestBase : public OnlineTest {
 protected:
  static constexpr uint32_t kTransfer = 0x82600000;  // first word, easy handle, last result
  static constexpr uint32_t kCell = 0x82600020;      // an option value or an information item
  static constexpr uint32_t kText = 0x82601000;      // option texts
  static constexpr uint32_t kNotYetSet = 0xA5A5A5A5;

  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    vdk::net::NetworkOptions options;
    options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
    vdk::net::SetNetworkOptions(options);
    NewEasyHandle();
    PlantU32(kTransfer, 0x82000100);
    PlantU32(kTransfer + 8, kNotYetSet);
  }
  void TearDown() override {
    tavo::online::core_runtime::CloseCurlHandle(easy_);
    vdk::net::SetNetworkOptions(std::nullopt);
    curl_global_cleanup();
    OnlineTest::TearDown();
  }

  // A fresh easy handle (trusting the test certificate) in the transfer record.
  void NewEasyHandle() {
    easy_ = tavo::online::core_runtime::NewCurlEasyHandle();
    ASSERT_NE(easy_, 0u);
    HttpsTestCertificate::TrustOn(Easy());
    PlantU32(kTransfer + 4, easy_);
  }

  uint32_t LastResult() const { return ReadU32(kTransfer + 8); }

  bool SetWord(uint32_t option, uint32_t value) {
    PlantU32(kCell, value);
    return tavo::online::foundation::HttpTransferSetOption(kTransfer, option, kCell);
  }
  bool SetWide(uint32_t option, uint64_t value) {
    PlantU64(kCell, value);
    return tavo::online::foundation::HttpTransferSetOption64(kTransfer, option, kCell);
  }
  bool SetText(uint32_t option, const std::string& text) {
    PlantString(kText, text);
    return SetWord(option, kText);
  }

  // The transfer's URL on a loopback server and no proxy (whatever the environment says).
  void Aim(uint16_t port, const std::string& path) { Aim("https", port, path); }
  void Aim(const std::string& scheme, uint16_t port, const std::string& path) {
    ASSERT_TRUE(SetText(CURLOPT_URL, scheme + "://127.0.0.1:" + std::to_string(port) + path));
    ASSERT_TRUE(SetText(CURLOPT_PROXY, ""));
    ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
  }

  CURL* Easy() const { return tavo::online::core_runtime::CurlEasyOf(easy_); }
  CURLcode Perform() const { return curl_easy_perform(Easy()); }

  uint32_t easy_ = 0;
};
