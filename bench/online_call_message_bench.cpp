// The call message, ratio in one run: a message of 1 KB of mixed values (per group a byte, a
// 16-bit, a 32-bit and a 64-bit value and an 8-byte block, each least significant byte first on
// the wire) built in a new call message, finished, and read back value by value, then destroyed.
// The host side is the same encoding on a native-endian host buffer: a std::vector that reserves
// the 4-byte length header, appends each value's bytes, writes the header and reads the values
// back through a cursor with the same bound tests. Each side folds the values it reads back into
// a digest of its own; the two digests are compared after timing.
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"

namespace {

namespace ser = tavo::online::serialisation;

// 23 bytes a group, 44 groups: 1,012 payload bytes.
constexpr uint32_t kGroups = 44;
constexpr uint32_t kMessagesPerPass = 16;

constexpr uint32_t kMessage = 0x82600000;
constexpr uint32_t kValues = 0x82600100;  // u8, u16, u32, u64, 8 bytes (guest byte order)
constexpr uint32_t kRead = 0x82600200;

struct FreshFramework {
  FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
  ~FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
};

// The host encoding: values appended least significant byte first behind a length header.
class HostMessage {
 public:
  HostMessage() { bytes_.reserve(1024); bytes_.assign(4, 0); }
  template <typename T>
  void Write(T value) {
    for (size_t i = 0; i < sizeof(T); ++i)
      bytes_.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
  }
  void WriteBytes(const uint8_t* p, size_t n) { bytes_.insert(bytes_.end(), p, p + n); }
  void Finish() {
    const auto length = static_cast<uint32_t>(bytes_.size() - 4);
    for (size_t i = 0; i < 4; ++i)
      bytes_[i] = static_cast<uint8_t>(length >> (8 * i));
  }
  template <typename T>
  bool Read(T& value) {
    if (bytes_.size() - position_ < sizeof(T)) {
      error_ = true;
      return false;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
      v |= uint64_t{bytes_[position_ + i]} << (8 * i);
    position_ += sizeof(T);
    value = static_cast<T>(v);
    return true;
  }
  bool ReadBytes(uint8_t* p, size_t n) {
    if (bytes_.size() - position_ < n) {
      error_ = true;
      return false;
    }
    std::memcpy(p, bytes_.data() + position_, n);
    position_ += n;
    return true;
  }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 4;
  bool error_ = false;
};

void CallMessageVsHostBuffer(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  FreshFramework fresh;
  vdk::guest::At<uint8_t>(kValues) = 0x5A;
  vdk::guest::At<vdk::be_u16>(kValues + 2) = 0x1234;
  vdk::guest::At<vdk::be_u32>(kValues + 4) = 0x89ABCDEF;
  vdk::guest::At<vdk::be_u64>(kValues + 8) = 0x0102030405060708;
  for (uint32_t i = 0; i < 8; ++i)
    vdk::guest::At<uint8_t>(kValues + 16 + i) = static_cast<uint8_t>(0xA0 + i);
  const uint8_t block[8] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
  uint64_t host_digest = 0, guest_digest = 0;
  const auto fold = [](uint64_t& digest, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e) {
    digest = ((((digest * 31 + a) * 31 + b) * 31 + c) * 31 + d) * 31 + e;
  };
  tavo::bench::TimeComparedPair(
      state, kMessagesPerPass,
      [&] {
        for (uint32_t m = 0; m < kMessagesPerPass; ++m) {
          HostMessage message;
          for (uint32_t g = 0; g < kGroups; ++g) {
            message.Write<uint8_t>(0x5A);
            message.Write<uint16_t>(0x1234);
            message.Write<uint32_t>(0x89ABCDEF);
            message.Write<uint64_t>(0x0102030405060708);
            message.WriteBytes(block, 8);
          }
          message.Finish();
          uint8_t a = 0, bytes[8];
          uint16_t b = 0;
          uint32_t c = 0;
          uint64_t d = 0;
          for (uint32_t g = 0; g < kGroups; ++g) {
            message.Read(a);
            message.Read(b);
            message.Read(c);
            message.Read(d);
            message.ReadBytes(bytes, 8);
            fold(host_digest, a, b, c, d, bytes[7]);
          }
          benchmark::DoNotOptimize(host_digest);
        }
      },
      [&] {
        for (uint32_t m = 0; m < kMessagesPerPass; ++m) {
          ser::CallMessageInit(kMessage);
          for (uint32_t g = 0; g < kGroups; ++g) {
            ser::StreamWrite(kMessage, kValues, 1, 1);
            ser::StreamWrite(kMessage, kValues + 2, 2, 1);
            ser::StreamWrite(kMessage, kValues + 4, 4, 1);
            ser::StreamWrite(kMessage, kValues + 8, 8, 1);
            ser::StreamWrite(kMessage, kValues + 16, 1, 8);
          }
          ser::FinishMessage(kMessage);
          for (uint32_t g = 0; g < kGroups; ++g) {
            ser::StreamRead(kMessage, kRead, 1, 1);
            ser::StreamRead(kMessage, kRead + 2, 2, 1);
            ser::StreamRead(kMessage, kRead + 4, 4, 1);
            ser::StreamRead(kMessage, kRead + 8, 8, 1);
            ser::StreamReadBytes(kMessage, kRead + 16, 8);
            fold(guest_digest, vdk::guest::At<uint8_t>(kRead), vdk::guest::At<vdk::be_u16>(kRead + 2),
                 vdk::guest::At<vdk::be_u32>(kRead + 4), vdk::guest::At<vdk::be_u64>(kRead + 8),
                 vdk::guest::At<uint8_t>(kRead + 23));
          }
          tavo::online::foundation::DetachAndReleaseHeld(kMessage);
          benchmark::DoNotOptimize(guest_digest);
        }
      },
      [&] { return host_digest != 0 && host_digest == guest_digest; }, "host_buffer_ns",
      "call_message_ns");
}
BENCHMARK(CallMessageVsHostBuffer)->Iterations(2000);

}  // namespace
