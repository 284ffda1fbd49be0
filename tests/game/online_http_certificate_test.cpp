// HTTP transfers keep verifying certificates: against a loopback TLS server with a self-signed
// certificate, a transfer asked through the framework to skip the checks still refuses the peer,
// while libcurl itself, told directly, would have talked to it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vdkruntime/net/options.h>

#include "game/online_fixture.h"
#include "online/core_runtime/curl_handles.h"
#include "online/core_runtime/http_transfer_setters.h"
#include "online/foundation/http_transfer_options.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace foundation = tavo::online::foundation;

constexpr uint32_t kTransfer = 0x82600000;  // first word, easy handle, last result
constexpr uint32_t kCell = 0x82600020;
constexpr uint32_t kText = 0x82601000;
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

    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener_, 1);
    socklen_t length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackTlsServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }

  uint16_t port() const { return port_; }
  bool handshake_done() const { return handshake_done_; }

 private:
  void Serve() {
    const int connection = accept(listener_, nullptr, nullptr);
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
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> handshake_done_{false};
};

class HttpCertificateTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    vdk::net::NetworkOptions options;
    options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
    vdk::net::SetNetworkOptions(options);
    easy_ = core::NewCurlEasyHandle();
    ASSERT_NE(easy_, 0u);
    PlantU32(kTransfer, 0);
    PlantU32(kTransfer + 4, easy_);
    PlantU32(kTransfer + 8, 0);
  }
  void TearDown() override {
    core::CloseCurlHandle(easy_);
    vdk::net::SetNetworkOptions(std::nullopt);
    curl_global_cleanup();
    OnlineTest::TearDown();
  }

  bool SetWord(uint32_t option, uint32_t value) {
    PlantU32(kCell, value);
    return foundation::HttpTransferSetOption(kTransfer, option, kCell);
  }
  void Aim(const LoopbackTlsServer& server) {
    PlantString(kText, "https://127.0.0.1:" + std::to_string(server.port()) + "/");
    ASSERT_TRUE(SetWord(CURLOPT_URL, kText));
    PlantString(kText, "");
    ASSERT_TRUE(SetWord(CURLOPT_PROXY, kText));
    ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
  }

  uint32_t easy_ = 0;
};

TEST_F(HttpCertificateTest, AskedToSkipTheChecksTheTransferStillRefusesAnUntrustedPeer) {
  LoopbackTlsServer server;
  Aim(server);
  EXPECT_TRUE(SetWord(CURLOPT_SSL_VERIFYPEER, 0));
  EXPECT_TRUE(SetWord(CURLOPT_SSL_VERIFYHOST, 0));
  EXPECT_EQ(static_cast<uint32_t>(curl_easy_perform(core::CurlEasyOf(easy_))),
            kPeerFailedVerification);
  EXPECT_FALSE(server.handshake_done());
}

TEST_F(HttpCertificateTest, TheServerAnswersAClientThatDoesNotCheck) {
  // The same server and transfer with the checks switched off in libcurl itself, bypassing the
  // framework: the exchange completes, so the refusal above is the certificate check's.
  LoopbackTlsServer server;
  Aim(server);
  CURL* easy = core::CurlEasyOf(easy_);
  ASSERT_EQ(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L), CURLE_OK);
  ASSERT_EQ(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L), CURLE_OK);
  EXPECT_EQ(curl_easy_perform(easy), CURLE_OK);
  EXPECT_TRUE(server.handshake_done());
  EXPECT_EQ(core::HttpTransferGetResponseCode(kTransfer), 200);
}

}  // namespace
