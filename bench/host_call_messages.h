// The host baseline of the remote-call benchmarks: a call's request, its serving and its reply as
// the framework's wire bytes on native-endian host buffers. Numbers little-endian; a string field
// is a 16-bit count with the terminating zero, the characters and the zero; the compact protocol
// header is 0x80 | id (ids below 127) or 0xFF and the 16-bit id in a request, id or 0x7F and the
// id in a reply. A request is its length word, the header, the call id, the method word and the
// inputs; the reply of a local delivery is its length word, the status byte 1, the call id and
// the served body.
//
// LocalCallPath is the whole path of one process: each message in a byte vector of its own (made
// for it and dropped after it, as the guest's pooled messages), the serving handler found in a map
// by protocol id, the pending call in a hash map under a mutex (alive with a second host thread,
// so the mutex pays for its atomic operations).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "online/shared_objects/buffers/shared_objects_buffer_records.h"

namespace tavo::bench::host_calls {

using Bytes = std::vector<uint8_t>;

inline void PutLe(Bytes& bytes, uint64_t value, int size) {
  for (int b = 0; b < size; ++b) bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
}
inline void PutLe32(Bytes& bytes, uint32_t value) {
  PutLe(bytes, value, 4);
}
inline uint64_t GetLe(const uint8_t*& at, int size) {
  uint64_t value = 0;
  for (int b = 0; b < size; ++b) value |= uint64_t{at[b]} << (8 * b);
  at += size;
  return value;
}
inline uint32_t GetLe32(const uint8_t*& at) {
  return static_cast<uint32_t>(GetLe(at, 4));
}
inline void PutString(Bytes& bytes, const std::string& text) {
  const size_t count = text.size() + 1;
  bytes.push_back(static_cast<uint8_t>(count));
  bytes.push_back(static_cast<uint8_t>(count >> 8));
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
}
inline std::string GetString(const uint8_t*& at) {
  const size_t count = size_t{at[0]} | size_t{at[1]} << 8;
  std::string text(reinterpret_cast<const char*>(at + 2), count == 0 ? 0 : count - 1);
  at += 2 + count;
  return text;
}
inline void PutHeader(Bytes& bytes, uint16_t id, bool request) {
  if (id < 127) {
    bytes.push_back(static_cast<uint8_t>((request ? 0x80 : 0) | id));
    return;
  }
  bytes.push_back(request ? 0xFF : 0x7F);
  bytes.push_back(static_cast<uint8_t>(id));
  bytes.push_back(static_cast<uint8_t>(id >> 8));
}
inline uint16_t GetHeader(const uint8_t*& at) {
  const uint8_t first = *at++;
  if ((first & 0x7F) != 0x7F) return first & 0x7F;
  const uint16_t id = static_cast<uint16_t>(at[0] | at[1] << 8);
  at += 2;
  return id;
}
inline Bytes NewMessage() {
  Bytes bytes;
  bytes.reserve(tavo::online::shared_objects::kLargestPooledStorage);
  return bytes;
}

// The serving side: reads the request from its method word on and writes the reply body.
using Handler = void (*)(const uint8_t*& request, Bytes& body);

// `Call` holds `uint32_t state` (1 sent, 2 answered) and `uint32_t id`, and reads its reply body
// (from the reply method word on) with `void ReadReply(const uint8_t*& at)`.
template <typename Call>
class LocalCallPath {
 public:
  LocalCallPath(uint16_t protocol, Handler handler)
      : protocol_(protocol), serving_{{protocol, handler}} {}

  // Sends one call of `method`: the inputs appended by `write_inputs(request)`.
  template <typename WriteInputs>
  void Send(Call& call, uint32_t method, WriteInputs&& write_inputs) {
    const std::lock_guard<std::mutex> hold(lock_);
    Bytes request = NewMessage();
    PutLe32(request, 0);
    PutHeader(request, protocol_, true);
    call.state = 1;
    call.id = next_id_++;
    pending_.emplace(call.id, &call);
    PutLe32(request, call.id);
    PutLe32(request, method);
    write_inputs(request);
    const auto length = static_cast<uint32_t>(request.size() - 4);
    std::memcpy(request.data(), &length, 4);
    Deliver(request);
  }

 private:
  // Local delivery: the request read after its header, the body served, then the reply read
  // back by the caller's side.
  void Deliver(const Bytes& request) {
    const uint8_t* at = request.data() + 4;
    const auto handler = serving_.find(GetHeader(at));
    if (handler == serving_.end()) return;
    const uint32_t id = GetLe32(at);
    Bytes body = NewMessage();
    handler->second(at, body);
    Bytes reply = NewMessage();
    PutLe32(reply, 0);
    reply.push_back(1);
    PutLe32(reply, id);
    reply.insert(reply.end(), body.begin(), body.end());
    Answer(reply);
  }
  void Answer(const Bytes& reply) {
    const uint8_t* at = reply.data() + 4;
    if (*at++ != 1) return;
    const auto found = pending_.find(GetLe32(at));
    if (found == pending_.end()) return;
    Call* call = found->second;
    call->ReadReply(at);
    pending_.erase(found);
    call->state = 2;
  }

  uint16_t protocol_;
  std::mutex lock_;
  std::unordered_map<uint32_t, Call*> pending_;
  std::map<uint16_t, Handler> serving_;
  uint32_t next_id_ = 1;
};

}  // namespace tavo::bench::host_calls
