// HttpsPeer: a loopback HTTPS server or proxy for the HTTP tests, speaking TLS with the test
// certificate (online_http_fixture.h), which the fixture's transfers trust. As a server
// it speaks TLS from the first byte; as a proxy it answers a CONNECT and then plays the server
// inside the tunnel itself. It records every request (head and body, by Content-Length) and
// answers each with the next of its replies (an empty 200 once they are used up), keeping the
// connection open between requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "game/online_http_fixture.h"

class HttpsPeer {
 public:
  explicit HttpsPeer(std::vector<std::string> replies = {}) : replies_(std::move(replies)) {
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context_, HttpsTestCertificate::Get().cert());
    SSL_CTX_use_PrivateKey(context_, HttpsTestCertificate::Get().key());
    thread_ = std::thread([this] { Serve(); });
  }
  ~HttpsPeer() {
    stopping_ = true;
    listener_.Stop();
    {
      std::lock_guard lock(mutex_);
      if (connection_ >= 0) shutdown(connection_, SHUT_RDWR);
    }
    thread_.join();
    SSL_CTX_free(context_);
  }
  HttpsPeer(const HttpsPeer&) = delete;
  HttpsPeer& operator=(const HttpsPeer&) = delete;

  uint16_t port() const { return listener_.port(); }
  std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
  bool accepted() const { return accepted_; }
  // Every request as received, a proxy's CONNECT among them (valid once the transfer is over).
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // The first request inside TLS, or "" when none came.
  std::string request() {
    std::lock_guard lock(mutex_);
    for (const std::string& r : requests_) {
      if (r.rfind("CONNECT ", 0) != 0) return r;
    }
    return {};
  }

 private:
  // Reads bytes: through TLS once `ssl` is set, else from the socket.
  struct Stream {
    int fd;
    SSL* ssl = nullptr;
    int Read(char* buffer, int size) const {
      if (ssl != nullptr) return SSL_read(ssl, buffer, size);
      return static_cast<int>(recv(fd, buffer, static_cast<size_t>(size), 0));
    }
    void Write(const std::string& bytes) const {
      if (ssl != nullptr) {
        SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
      } else {
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      }
    }
  };

  void Serve() {
    // A client that goes away mid-write must not end the test program: the write fails instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stopping_) {
      const int connection = listener_.Accept();
      if (connection < 0) return;
      accepted_ = true;
      {
        std::lock_guard lock(mutex_);
        connection_ = connection;
      }
      if (stopping_) shutdown(connection, SHUT_RDWR);
      ServeConnection(connection);
      {
        std::lock_guard lock(mutex_);
        connection_ = -1;
      }
      close(connection);
    }
  }

  bool StartTls(Stream& stream) {
    stream.ssl = SSL_new(context_);
    SSL_set_fd(stream.ssl, stream.fd);
    return SSL_accept(stream.ssl) == 1;
  }

  void ServeConnection(int connection) {
    Stream stream{connection};
    unsigned char first = 0;
    if (recv(connection, &first, 1, MSG_PEEK) != 1) return;
    const bool tls = first == 0x16;  // a TLS handshake record
    if (!tls || StartTls(stream)) Exchange(stream);
    if (stream.ssl != nullptr) {
      SSL_shutdown(stream.ssl);
      SSL_free(stream.ssl);
    }
  }

  void Exchange(Stream& stream) {
    std::string pending;
    char buffer[4096];
    for (;;) {
      const size_t end = pending.find("\r\n\r\n");
      size_t wanted = 0;
      if (end != std::string::npos) {
        const size_t field = pending.find("Content-Length: ");
        if (field != std::string::npos && field < end) {
          wanted = std::stoul(pending.substr(field + 16));
        }
      }
      if (end == std::string::npos || pending.size() < end + 4 + wanted) {
        const int got = stream.Read(buffer, sizeof(buffer));
        if (got <= 0) return;
        pending.append(buffer, static_cast<size_t>(got));
        continue;
      }
      std::string request = pending.substr(0, end + 4 + wanted);
      pending.erase(0, end + 4 + wanted);
      const bool connect = request.rfind("CONNECT ", 0) == 0;
      std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (connect) {
          reply = "HTTP/1.1 200 Connection established\r\n\r\n";
        } else if (next_ < replies_.size()) {
          reply = replies_[next_++];
        }
      }
      stream.Write(reply);
      if (connect && (stream.ssl != nullptr || !StartTls(stream))) return;
    }
  }

  LoopbackListener listener_;
  std::vector<std::string> replies_;
  SSL_CTX* context_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> accepted_{false};
  std::mutex mutex_;
  int connection_ = -1;
  size_t next_ = 0;
  std::vector<std::string> requests_;
  std::thread thread_;  // last: starts once the rest is made
};
