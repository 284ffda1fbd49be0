// The peer exchange's reply readers on random input: the input is the reply's bytes.
//
// The key entry reader must accept exactly a reply that holds 16 bytes, a u32 (least significant
// byte first) and a blob whose 32-bit count (the same order) the bytes after it cover, and then
// give back exactly those bytes.
//
// The link's exchange member reads the same bytes as a framed reply (id, length, body, code):
// it must accept them exactly when the length word matches, the body fits the buffer and the code
// is the one under the member's key; the input wrapped in a well-formed frame under that key must
// read and give back the input. Every block of the run goes back, including the link, its member
// and the pooled buffers read through.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include <vdk/guest/guest.h>

#include "fuzz_target.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/client_tasks/exchange_steps.h"
#include "online/remote_calls/client_tasks/peer_exchange_member.h"
#include "online/remote_calls/peer_links/open_link_operations.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace rc = tavo::online::remote_calls;

constexpr size_t kLargestInput = 1u << 16;
constexpr uint32_t kReplyCapacity = 1024;
constexpr uint32_t kHead = 12, kCode = 16;
namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;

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
    RunScript(data, size, 0, [](const uint8_t* d, size_t n) {
      Read(d, n);
      ReadFramed(d, n);
    });
  }

 private:
  // A pooled buffer holding `bytes` (capacity at least `capacity`).
  static uint32_t Buffer(const uint8_t* bytes, size_t size, uint32_t capacity) {
    const uint32_t buffer = so::PooledBufferObjectAlloc();
    if (buffer == 0) return 0;
    so::PooledBufferCreate(buffer, std::max<uint32_t>(static_cast<uint32_t>(size), capacity));
    const uint32_t data = vdk::guest::At<vdk::be_u32>(buffer + 8);
    if (size != 0) std::memcpy(vdk::guest::HostOf(data), bytes, size);
    vdk::guest::At<vdk::be_u32>(buffer + 12) = static_cast<uint32_t>(size);
    return buffer;
  }
  static std::vector<uint8_t> BytesOf(uint32_t buffer) {
    const uint32_t data = vdk::guest::At<vdk::be_u32>(buffer + 8);
    const uint32_t size = vdk::guest::At<vdk::be_u32>(buffer + 12);
    const auto* host = static_cast<const uint8_t*>(vdk::guest::HostOf(data));
    return std::vector<uint8_t>(host, host + size);
  }
  static std::array<uint8_t, 16> CodeOf(uint32_t member, const std::vector<uint8_t>& bytes) {
    const uint32_t key = member + 16;
    const uint32_t first = vdk::guest::At<vdk::be_u32>(key + 8);
    const uint32_t last = vdk::guest::At<vdk::be_u32>(key + 12);
    const uint32_t held = Buffer(bytes.data(), bytes.size(), 1);
    const uint32_t data = vdk::guest::At<vdk::be_u32>(held + 8);
    const std::array<uint8_t, 16> code = rc::ExchangeReplyCode(
        first, last - first, data, static_cast<uint32_t>(bytes.size()));
    tavo::online::foundation::RefCountedReleaseCall(held);
    return code;
  }
  static bool ReadInto(uint32_t member, const std::vector<uint8_t>& bytes,
                       std::vector<uint8_t>* body) {
    const uint32_t target = Buffer(bytes.data(), bytes.size(), 1);
    const uint32_t out = Buffer(nullptr, 0, kReplyCapacity);
    const bool read = rc::ReadExchangeReply(member, target, out);
    if (read && body != nullptr) *body = BytesOf(out);
    tavo::online::foundation::RefCountedReleaseCall(target);
    tavo::online::foundation::RefCountedReleaseCall(out);
    return read;
  }
  static void ReadFramed(const uint8_t* data, size_t size) {
    const uint32_t link = core::FrameworkNew(36, core::kNoSourceFile, 0);
    if (link == 0) return;
    rc::ConstructPeerLink(link, 0, 0);
    const uint32_t member = rc::PeerExchangeMemberOf(link);
    FuzzCheck(member != 0, "a live link has a member");
    const uint32_t bytes = core::FrameworkNew(20, core::kNoSourceFile, 0);
    core::ByteArrayInit(bytes);
    rc::BuildExchangeBytes(bytes, size > 0 ? data[0] : 0, 0);
    rc::PrepareExchange(member, bytes);
    core::ByteArrayDestroy(bytes);
    core::FrameworkDelete(bytes);

    const std::vector<uint8_t> input(data, data + size);
    bool expected = false;
    if (size >= kHead + kCode) {
      const uint32_t body = Le32(data + 8);
      const std::vector<uint8_t> head(data, data + size - kCode);
      const std::array<uint8_t, 16> code = CodeOf(member, head);
      expected = body == size - kHead - kCode && body <= kReplyCapacity &&
                 std::equal(code.begin(), code.end(), data + size - kCode);
    }
    std::vector<uint8_t> read_body;
    FuzzCheck(ReadInto(member, input, &read_body) == expected,
              "a framed reply reads exactly when its length and code hold");
    if (expected) {
      FuzzCheck(read_body == std::vector<uint8_t>(data + kHead, data + size - kCode),
                "the body is the bytes between the head and the code");
    }

    // The input as the body of a well-formed frame, under the id the member knows (if any).
    uint64_t peer = 0x0102030405060708ull;
    rc::PeerExchangeId(member, &peer);
    const size_t body_size = std::min<size_t>(size, kReplyCapacity);
    std::vector<uint8_t> frame;
    for (int i = 0; i < 8; ++i) frame.push_back(static_cast<uint8_t>(peer >> (8 * i)));
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<uint8_t>(body_size >> (8 * i)));
    frame.insert(frame.end(), data, data + body_size);
    const std::array<uint8_t, 16> code = CodeOf(member, frame);
    frame.insert(frame.end(), code.begin(), code.end());
    FuzzCheck(ReadInto(member, frame, &read_body), "a well-formed frame reads");
    FuzzCheck(read_body == std::vector<uint8_t>(data, data + body_size),
              "and gives back its body");
    // The same frame naming another peer is refused.
    frame[0] ^= 0x01;
    const std::array<uint8_t, 16> other = CodeOf(member, std::vector<uint8_t>(frame.begin(), frame.end() - kCode));
    std::copy(other.begin(), other.end(), frame.end() - kCode);
    FuzzCheck(!ReadInto(member, frame, nullptr), "a frame naming another peer is refused");

    tavo::online::foundation::RefCountedReleaseCall(link);
    FuzzCheck(rc::FindPeerExchangeMember(link) == 0, "the member goes with its link");
  }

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
