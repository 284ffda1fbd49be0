// Host-side builders of the peer exchange's bytes for the tests: HMAC-MD5 (OpenSSL), the exchange
// key of a password and source value, a key entry's body and the framed reply a peer sends (u64
// id, u32 length, body, 16-byte code; integers least significant byte first).
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace peer_exchange_frames {

using Bytes = std::vector<uint8_t>;

inline constexpr char kLabel[] = "brisko peer exchange";

inline Bytes HmacMd5(const Bytes& key, const Bytes& data) {
  std::array<uint8_t, 16> out{};
  unsigned length = 0;
  HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(),
       &length);
  return Bytes(out.begin(), out.end());
}
inline void PutLittle(Bytes& bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The exchange key for a password and source value.
inline Bytes ExchangeKey(const std::string& password, uint32_t source) {
  Bytes message(kLabel, kLabel + sizeof(kLabel) - 1);
  PutLittle(message, source, 4);
  return HmacMd5(Bytes(password.begin(), password.end()), message);
}
// A key entry's body: 16 bytes of key, the number, the blob's count and its bytes.
inline Bytes Body(const Bytes& entry_key, uint32_t number, const Bytes& blob) {
  Bytes body = entry_key;
  PutLittle(body, number, 4);
  PutLittle(body, blob.size(), 4);
  body.insert(body.end(), blob.begin(), blob.end());
  return body;
}
// The framed reply: id, length, body, then the code under `key` over all before it.
inline Bytes Frame(const Bytes& key, uint64_t peer, const Bytes& body) {
  Bytes frame;
  PutLittle(frame, peer, 8);
  PutLittle(frame, body.size(), 4);
  frame.insert(frame.end(), body.begin(), body.end());
  const Bytes code = HmacMd5(key, frame);
  frame.insert(frame.end(), code.begin(), code.end());
  return frame;
}

}  // namespace peer_exchange_frames
