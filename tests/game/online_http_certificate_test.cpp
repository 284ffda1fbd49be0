// HTTP transfers keep verifying certificates: against a loopback TLS server with a self-signed
// certificate, a transfer asked through the framework to skip the checks still refuses the peer,
// while libcurl itself, told directly, would have talked to it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include "game/online_http_fixture.h"
#include "online/core_runtime/http/transfer_setters.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kPeerFailedVerification = 60;

// Accepts one TLS connection on loopback with a fresh self-signed certificate and answers one
// request with an empty 200 response.
class LoopbackTlsServer {
 public:
  LoopbackTlsServer() {
    key_.reset(EVP_EC_gen("P-256"));
    cert_.reset(X509_new());
    X509* cert = cert_.get();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key_.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key_.get(), EVP_sha256());
    context_.reset(SSL_CTX_new(TLS_server_method()));
    SSL_CTX_use_certificate(context_.get(), cert);
    SSL_CTX_use_PrivateKey(context_.get(), key_.get());

    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackTlsServer() {
    listener_.Stop();
    thread_.join();
  }

  uint16_t port() const { return listener_.port(); }
  bool handshake_done() const { return handshake_done_; }

 private:
  void Serve() {
    const int connection = listener_.Accept();
    if (connection < 0) return;
    SSL* ssl = SSL_new(context_.get());
    SSL_set_fd(ssl, connection);
    if (SSL_accept(ssl) == 1) {
      handshake_done_ = true;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int got = SSL_read(ssl, buffer, sizeof(buffer));
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
      SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    close(connection);
  }

  struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
  };
  struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
  };
  std::unique_ptr<EVP_PKEY, KeyFree> key_;
  std::unique_ptr<X509, CertFree> cert_;
  std::unique_ptr<SSL_CTX, ContextFree> context_;
  LoopbackListener listener_;
  std::thread thread_;
  std::atomic<bool> handshake_done_{false};
};

class HttpCertificateTest : public HttpTransferTestBase {
 protected:
  void Aim(const LoopbackTlsServer& server) {
    HttpTransferTestBase::Aim("https", server.port(), "/");
  }
};

TEST_F(HttpCertificateTest, AskedToSkipTheChecksTheTransferStillRefusesAnUntrustedPeer) {
  LoopbackTlsServer server;
  Aim(server);
  EXPECT_TRUE(SetWord(CURLOPT_SSL_VERIFYPEER, 0));   // answered, not applied
  EXPECT_FALSE(SetWord(CURLOPT_SSL_VERIFYHOST, 0));  // not one a transfer may set
  EXPECT_EQ(static_cast<uint32_t>(Perform()), kPeerFailedVerification);
  EXPECT_FALSE(server.handshake_done());
}

TEST_F(HttpCertificateTest, TheServerAnswersAClientThatDoesNotCheck) {
  // The same server and transfer with the checks switched off in libcurl itself, bypassing the
  // framework: the exchange completes, so the refusal above is the certificate check's.
  LoopbackTlsServer server;
  Aim(server);
  CURL* easy = Easy();
  ASSERT_EQ(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L), CURLE_OK);
  ASSERT_EQ(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L), CURLE_OK);
  EXPECT_EQ(curl_easy_perform(easy), CURLE_OK);
  EXPECT_TRUE(server.handshake_done());
  EXPECT_EQ(core::HttpTransferGetResponseCode(kTransfer), 200);
}

}  // namespace
