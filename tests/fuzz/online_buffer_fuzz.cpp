// The online framework's readers over a received byte buffer (the reference-counted PooledBuffer):
// its size queries, the one-byte message checksum, buffer comparison, the call message made over
// the buffer (a byte cursor after the payload's length word) with its seek, length and read guard,
// the bit reader with its bit seek and read guard, the in-place byte swaps and a datagram packet's
// wire size; the bounded read at an offset, a buffer grown by positioned writes, its trailing check
// byte, and a buffer built from the input taken as hexadecimal text. The buffer's bytes are the
// input's and its data block is exactly its capacity in the checking heap; sizes, positions and
// counts come from the input, as a peer's header would give them. A guard that lets a read
// through must leave that read inside the buffer's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "online/foundation/objects/call_message_records.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "fuzz_target.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/members.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace ser = tavo::online::serialisation;

// The input's header: the stored size, seek positions and counts, the checksum's seed and length.
struct Header {
  uint32_t size = 0;
  uint32_t position = 0;
  uint32_t count = 0;
  uint32_t length = 0;
  uint32_t bit = 0;
  uint32_t bits = 0;
  uint8_t seed = 0;
  uint8_t packet_type = 0;
};
constexpr size_t kHeaderBytes = 26;

uint32_t Word(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The checksum as the wire defines it: the little-endian 32-bit sum of the whole four-byte
// groups, its four bytes added to the seed and the bytes left over.
uint8_t ReferenceChecksum(const uint8_t* bytes, uint32_t length, uint8_t seed) {
  uint32_t sum = 0;
  for (uint32_t g = 0; g + 4 <= length; g += 4) {
    sum += uint32_t{bytes[g]} | uint32_t{bytes[g + 1]} << 8 | uint32_t{bytes[g + 2]} << 16 |
           uint32_t{bytes[g + 3]} << 24;
  }
  uint32_t total = seed + (sum & 0xFF) + (sum >> 8 & 0xFF) + (sum >> 16 & 0xFF) + (sum >> 24);
  for (uint32_t i = length / 4 * 4; i < length; ++i)
    total += bytes[i];
  return static_cast<uint8_t>(total);
}

class OnlineBufferWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  // One run first makes what the framework makes once (its allocator, the class tables).
  OnlineBufferWorld() {
    static constexpr uint8_t kWarmUp[kHeaderBytes + 8] = {0, 0, 0, 8};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    if (size < kHeaderBytes) return;
    Header h;
    h.size = Word(data);
    h.position = Word(data + 4);
    h.count = Word(data + 8);
    h.length = Word(data + 12);
    h.bit = Word(data + 16);
    h.bits = Word(data + 20);
    h.seed = data[24];
    h.packet_type = data[25];
    const uint8_t* bytes = data + kHeaderBytes;
    const auto capacity = static_cast<uint32_t>(std::min<size_t>(size - kHeaderBytes, 8192));
    // A stored size is either one the capacity holds or any word (a size left above it).
    const uint32_t stored = (h.size & 0x80000000u) != 0 ? h.size : h.size % (capacity + 1);
    const uint32_t cut = std::min(stored, capacity);

    const uint32_t buffer = PlantBuffer(bytes, capacity, stored);
    FuzzCheck(fnd::PooledBufferSize(buffer) == cut, "the size is cut to the capacity");
    FuzzCheck(fnd::PooledBufferChecksum(buffer, h.length, h.seed) ==
                  ReferenceChecksum(bytes, std::min(h.length, cut), h.seed),
              "the checksum of the bytes the buffer holds");
    const uint32_t copy = PlantBuffer(bytes, capacity, cut);
    FuzzCheck(fnd::PooledBufferEquals(buffer, copy), "a buffer equals its copy");

    // The message may give the buffer a new length; the readers after it go by the size it has.
    Message(buffer, h, cut, capacity);
    BitReader(buffer, h);
    Swaps(buffer, h, capacity);
    Packet(buffer, h);
    ReadAt(buffer, h, capacity);
    Writes(bytes, h, capacity);
    HexText(bytes, capacity);

    FuzzCheck(vdk::guest::At<vdk::be_u32>(buffer + 4) == 1u, "every reference taken is released");
    EndRun();
  }

 private:
  uint32_t Block(uint32_t size) { return blocks_.Block(size); }
  // A buffer with the caller's reference (count 1, never dropped) over a data block of exactly
  // `capacity` bytes.
  uint32_t PlantBuffer(const uint8_t* bytes, uint32_t capacity, uint32_t stored) {
    return tavo::fuzz::PlantPooledBuffer(blocks_, bytes, capacity, stored);
  }
  uint32_t SizeField(uint32_t buffer) const { return vdk::guest::At<vdk::be_u32>(buffer + 12); }

  // The call message is a byte cursor (error, buffer, position) over the buffer.
  void Message(uint32_t buffer, const Header& h, uint32_t cut, uint32_t capacity) {
    const uint32_t message = Block(sizeof(fnd::CallMessageView));
    core::CallMessageFromBuffer(message, buffer);
    const uint32_t start = fnd::MessageStreamGetPosition(message);
    FuzzCheck(start == (cut >= 4 ? 4u : 0u), "the message starts after the length word");
    FuzzCheck(fnd::CallMessagePayloadSize(message) == (cut >= 4 ? cut - 4 : 0u),
              "the payload is the bytes after the length word");
    GuardedRead(message, h.count, "a read the guard lets through from the start");
    if (fnd::MessageStreamSeek(message, h.position)) {
      FuzzCheck(h.position <= cut, "a seek stays within the bytes");
    } else {
      FuzzCheck(h.position > cut && fnd::MessageStreamGetPosition(message) == start,
                "a refused seek moves nothing");
    }
    GuardedRead(message, h.count, "a read the guard lets through after a seek");
    // A header's length shortens the buffer under the cursor.
    const uint32_t length = h.length % (capacity + 2);
    FuzzCheck(fnd::MessageStreamSetLength(message, length) == (length <= capacity),
              "a length the capacity holds");
    GuardedRead(message, h.count, "a read the guard lets through after a new length");
    GuardedRead(message, 1, "a one-byte read after a new length");
    // Dropping the last byte of an empty buffer wraps its stored size (as the console did).
    if ((h.count & 1) != 0) {
      fnd::PooledBufferDropLast(buffer);
      GuardedRead(message, h.count >> 1, "a read the guard lets through after a dropped byte");
      FuzzCheck(fnd::PooledBufferSize(buffer) <= capacity, "a wrapped size is cut");
    }
    fnd::ResetHeldReference(message);
  }

  void GuardedRead(uint32_t stream, uint32_t n, const char* what) {
    const uint32_t buffer = fnd::MessageStreamGetBuffer(stream);
    const uint64_t position = fnd::MessageStreamGetPosition(stream);
    const uint64_t held = std::min<uint64_t>(SizeField(buffer), fnd::PooledBufferCapacity(buffer));
    if (fnd::MessageStreamRequireBytes(stream, n) && position + n > held) {
      std::fprintf(stderr, "position %llu, %u bytes, %llu held\n",
                   static_cast<unsigned long long>(position), n,
                   static_cast<unsigned long long>(held));
      FuzzCheck(false, what);
    }
  }

  void BitReader(uint32_t buffer, const Header& h) {
    const uint32_t cut = std::min<uint32_t>(SizeField(buffer), fnd::PooledBufferCapacity(buffer));
    const uint32_t reader = Block(sizeof(fnd::BitStreamRecord));
    core::BitReaderInit(reader, buffer);
    const uint64_t bits_held = uint64_t{cut} * 8;
    FuzzCheck(fnd::BitStreamBitLimit(reader) <= bits_held, "the limit is within the bytes");
    if (fnd::BitStreamCanRead(reader, h.bits)) {
      FuzzCheck(h.bits <= bits_held, "bits the guard lets through from the start");
    }
    fnd::BitStreamSeekBit(reader, h.bit);
    const uint64_t position = fnd::BitStreamBitPosition(reader);
    if (fnd::BitStreamCanRead(reader, h.bits)) {
      FuzzCheck(position + h.bits <= bits_held, "bits the guard lets through after a seek");
    }
    fnd::RefCountedReleaseCall(buffer);
  }

  void Swaps(uint32_t buffer, const Header& h, uint32_t capacity) {
    if (capacity < 8) return;
    const uint32_t data = fnd::PooledBufferData(buffer);
    const uint32_t at = data + h.position % (capacity - 7);
    const uint64_t before = vdk::mem::Load64(base(), at);
    fnd::SwapBytes16InPlace(at);
    fnd::SwapBytes16InPlace(at);
    fnd::SwapBytes32InPlace(at);
    fnd::SwapBytes32InPlace(at);
    fnd::SwapBytes64InPlace(at);
    fnd::SwapBytes64InPlace(at);
    FuzzCheck(vdk::mem::Load64(base(), at) == before, "two swaps give the bytes back");
    const int32_t top = fnd::HighestSetBit(h.count);
    FuzzCheck(h.count == 0 ? top == -1 : (h.count >> top) == 1, "the highest set bit");
  }

  void Packet(uint32_t buffer, const Header& h) {
    const uint32_t cut = std::min<uint32_t>(SizeField(buffer), fnd::PooledBufferCapacity(buffer));
    const uint32_t packet = Block(sizeof(core::ExtendedNetPacketRecord));
    core::NetPacketInit(packet, 0, h.packet_type, h.packet_type >> 3, buffer);
    const uint16_t wire = core::NetPacketWireSize(packet);
    FuzzCheck(static_cast<uint16_t>(wire - cut) == 0 || static_cast<uint16_t>(wire - cut) == 29 ||
                  static_cast<uint16_t>(wire - cut) == 31,
              "the wire size is a header and the payload's bytes");
    core::NetPacketDeletingDestructor(packet, 0);
  }

  // A read the bytes hold is done and copies them; any other is refused with the read-past-end
  // error and writes nothing (the destination holds no more than the capacity).
  void ReadAt(uint32_t buffer, const Header& h, uint32_t capacity) {
    const uint32_t cut = std::min<uint32_t>(SizeField(buffer), fnd::PooledBufferCapacity(buffer));
    const uint32_t out = Block(capacity);
    const uint32_t data = fnd::PooledBufferData(buffer);
    for (const uint32_t count : {h.count, h.count % (capacity + 1)}) {
      ser::ClearSystemError();
      const bool held = uint64_t{h.position} + count <= cut;
      FuzzCheck(so::PooledBufferReadAt(buffer, out, count, h.position) == held,
                "a read is done exactly when the bytes hold it");
      if (held) {
        for (uint32_t i = 0; i < count; ++i) {
          FuzzCheck(vdk::mem::Load8(base(), out + i) ==
                        vdk::mem::Load8(base(), data + h.position + i),
                    "a read copies the bytes");
        }
      } else {
        FuzzCheck(ser::GetLastSystemError() == ser::kSystemErrorReadPastEnd,
                  "a refused read reports reading past the end");
      }
    }
  }

  // Two positioned writes of the input's bytes into a new buffer, then its check byte.
  void Writes(const uint8_t* bytes, const Header& h, uint32_t capacity) {
    const uint32_t source = Block(capacity);
    for (uint32_t i = 0; i < capacity; ++i)
      vdk::mem::Store8(base(), source + i, bytes[i]);
    const uint32_t buffer = Block(sizeof(fnd::PooledBufferView));
    so::PooledBufferCreate(buffer, h.length % 64);
    const uint32_t count = h.count % (capacity + 1);
    const uint32_t offset = h.position % 4096;
    FuzzCheck(so::PooledBufferWrite(buffer, source, capacity, so::kPooledBufferAppend) == 1,
              "an append is written");
    FuzzCheck(so::PooledBufferWrite(buffer, source, count, offset) == 1, "a write is written");
    const uint32_t size = count == 0 ? capacity : std::max(capacity, offset + count);
    FuzzCheck(SizeField(buffer) == size, "the size covers both writes");
    FuzzCheck(fnd::PooledBufferCapacity(buffer) >= size, "the capacity covers the size");
    const uint32_t data = fnd::PooledBufferData(buffer);
    for (uint32_t i = 0; i < count; ++i) {
      FuzzCheck(vdk::mem::Load8(base(), data + offset + i) == bytes[i], "the write's bytes");
    }
    FuzzCheck(so::PooledBufferAppendChecksum(buffer, h.seed), "a check byte is appended");
    FuzzCheck(so::PooledBufferVerifyChecksum(buffer, h.seed), "the check byte verifies");
    so::PooledBufferDestroy(buffer);
  }

  // The input up to its first zero byte as hexadecimal text: two characters a byte, unchecked.
  void HexText(const uint8_t* bytes, uint32_t capacity) {
    const uint32_t chars = Block(capacity + 1);
    for (uint32_t i = 0; i < capacity; ++i)
      vdk::mem::Store8(base(), chars + i, bytes[i]);
    vdk::mem::Store8(base(), chars + capacity, 0);
    uint32_t length = 0;
    while (length < capacity && bytes[length] != 0) ++length;
    const uint32_t text = Block(4);
    vdk::guest::At<vdk::be_u32>(text) = chars;
    const uint32_t buffer = Block(sizeof(fnd::PooledBufferView));
    so::PooledBufferFromHexText(buffer, text);
    const uint32_t n = length / 2;
    FuzzCheck(SizeField(buffer) == n && fnd::PooledBufferCapacity(buffer) == n,
              "size and capacity are the pair count");
    const auto digit = [](uint8_t c) -> uint8_t {
      return c >= 'A' && c <= 'F' ? static_cast<uint8_t>(c - 'A' + 10)
                                  : static_cast<uint8_t>(c - '0');
    };
    const uint32_t data = fnd::PooledBufferData(buffer);
    for (uint32_t i = 0; i < n; ++i) {
      const auto expected =
          static_cast<uint8_t>(digit(bytes[2 * i]) << 4 | digit(bytes[2 * i + 1]));
      FuzzCheck(vdk::mem::Load8(base(), data + i) == expected, "the pair's byte");
    }
    so::PooledBufferDestroy(buffer);
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineBufferWorld>(data, size);
}
