// The peer exchange's reply reader on random input: the input is the reply's bytes. The reader
// must accept exactly a reply that holds 16 bytes, a u32 (least significant byte first) and a
// blob whose 32-bit count (the same order) the bytes after it cover, and then give back exactly
// those bytes; every block of the run goes back, including the pooled buffers it read through.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fuzz_target.h"
#include "online/remote_calls/client_tasks/exchange_steps.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace rc = tavo::online::remote_calls;

constexpr size_t kLargestInput = 1u << 16;

uint32_t Le32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

class OnlinePeerExchangeRepliesWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlinePeerExchangeRepliesWorld() {
    static constexpr uint8_t kWarmUp[26] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                            14, 15, 16, 7, 0, 0, 0, 2, 0, 0, 0, 0xAB, 0xCD};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
    // The pools' first chunks for a reply past one pool block.
    static const std::vector<uint8_t> kLong(2048, 0);
    WarmUp([&] { Run(kLong.data(), kLong.size()); });
  }

  void Run(const uint8_t* data, size_t size) {
    if (size > kLargestInput) return;
    RunScript(data, size, 0, [](const uint8_t* d, size_t n) { Read(d, n); });
  }

 private:
  static void Read(const uint8_t* data, size_t size) {
    bool expected = false;
    uint32_t count = 0;
    if (size >= 24) {
      count = Le32(data + 20);
      expected = count <= size - 24;
    }
    const std::optional<rc::PeerKeyReply> reply =
        rc::ReadPeerKeyReplyBytes(std::span<const uint8_t>(data, size));
    FuzzCheck(reply.has_value() == expected, "a reply reads exactly when its bytes are there");
    if (!reply) return;
    FuzzCheck(std::vector<uint8_t>(reply->key.begin(), reply->key.end()) ==
                  std::vector<uint8_t>(data, data + 16),
              "the key is the first 16 bytes");
    FuzzCheck(reply->number == Le32(data + 16), "the number follows the key");
    FuzzCheck(reply->blob == std::vector<uint8_t>(data + 24, data + 24 + count),
              "the blob is the counted bytes");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlinePeerExchangeRepliesWorld>(data, size);
}
