// The message stream's readers over a received buffer: element reads of any size and count, raw
// byte reads, byte and 16-bit arrays, 64-bit values, booleans and counted strings, in an order
// the input gives, from a position and stored size the input gives (a size may lie above the
// capacity, a position past the size). The buffer's data block is exactly its capacity and every
// destination exactly what the read may fill, in the checking heap. Every read stays inside the
// bytes: the position never passes the bytes held, a read takes min(wanted, left) bytes, a
// complete read answers true and a short one sets the error flag, and whole elements decode
// least significant byte first.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "fuzz_target.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace ser = tavo::online::serialisation;

// Input: stored size (4), position (4), error flag (1), script length in operations (1), then
// three bytes per operation (kind, two argument bytes), then the wire bytes.
constexpr size_t kHeaderBytes = 10;
constexpr uint32_t kLargestRead = 0x4000;

class MessageReaderWorld : public tavo::fuzz::OnlineStreamFuzzWorld {
 public:
  // One run first makes what the framework makes once.
  MessageReaderWorld() {
    static constexpr uint8_t kWarmUp[kHeaderBytes + 5] = {0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 1, 0, 2};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Script(d, n); });
  }

 private:
  void Script(const uint8_t* data, size_t size) {
    const size_t operations = std::min<size_t>(data[9], (size - kHeaderBytes) / 3);
    const uint8_t* script = data + kHeaderBytes;
    const uint8_t* wire = script + operations * 3;
    const auto capacity = static_cast<uint32_t>(std::min<size_t>(data + size - wire, 8192));
    wire_.assign(wire, wire + capacity);
    stream_ = tavo::fuzz::PlantHostileStream(blocks_, wire, capacity, tavo::fuzz::InputWord(data),
                                             tavo::fuzz::InputWord(data + 4), data[8], held_);
    const uint32_t buffer = vdk::guest::At<fnd::MessageStreamRecord>(stream_).buffer;

    for (size_t op = 0; op < operations; ++op) {
      const uint8_t* o = script + op * 3;
      Operation(o[0], uint32_t{o[1]} << 8 | o[2]);
    }
    FuzzCheck(vdk::guest::At<vdk::be_u32>(buffer + 4) == 1u, "the buffer's count is untouched");
  }

  uint32_t Left() const { return Position() <= held_ ? held_ - Position() : 0; }

  // A read of `wanted` bytes from `before` with `left` bytes held: it took what it could.
  void CheckTaken(uint32_t before, uint32_t left, uint64_t wanted, bool answered,
                  bool flagged_before, const char* what) {
    const uint64_t taken = std::min<uint64_t>(wanted, left);
    const uint32_t expected = left == 0 ? before : before + static_cast<uint32_t>(taken);
    FuzzCheck(Position() == expected, what);
    FuzzCheck(answered == (wanted <= left), "a read answers true exactly when whole");
    FuzzCheck(Flagged() == (flagged_before || wanted > left), "short reads set the flag");
  }

  void Operation(uint8_t kind, uint32_t argument) {
    const uint32_t before = Position();
    const uint32_t left = Left();
    const bool flagged = Flagged();
    switch (kind % 8) {
      case 0: {  // elements of 1 to 16 bytes
        const uint32_t element = argument % 16 + 1;
        const uint32_t count = (argument >> 4) % 64;
        const uint32_t bytes = element * count;
        const uint32_t destination = blocks_.Block(bytes);
        const bool whole =
            ser::StreamRead(stream_, destination, static_cast<int32_t>(element), count);
        CheckTaken(before, left, bytes, whole, flagged, "elements take what is left");
        if (whole) {
          for (uint32_t e = 0; e < count; ++e) {
            for (uint32_t b = 0; b < element; ++b) {
              const uint8_t got = vdk::mem::Load8(base(), destination + e * element + b);
              FuzzCheck(got == wire_[before + e * element + (element - 1 - b)],
                        "elements decode least significant byte first");
            }
          }
        }
        break;
      }
      case 1: {
        const uint32_t count = argument % kLargestRead;
        const uint32_t destination = blocks_.Block(count);
        const bool whole = ser::StreamReadBytes(stream_, destination, count);
        CheckTaken(before, left, count, whole, flagged, "raw bytes take what is left");
        for (uint32_t i = 0; i < std::min(count, left); ++i) {
          FuzzCheck(vdk::mem::Load8(base(), destination + i) == wire_[before + i], "raw bytes");
        }
        break;
      }
      case 2: {
        const auto limit = static_cast<uint16_t>(argument % 300);
        const uint32_t destination = blocks_.Block(limit);
        const bool read = ser::StreamReadCStringInto(stream_, destination, limit);
        FuzzCheck(Position() >= before && Position() - before <= left,
                  "a counted string stays inside the bytes");
        if (read) {
          bool ended = false;
          for (uint32_t i = 0; i < limit && !ended; ++i)
            ended = vdk::mem::Load8(base(), destination + i) == 0;
          FuzzCheck(ended, "a string read whole ends with its zero inside the buffer");
        }
        break;
      }
      case 3: {
        const uint32_t destination = blocks_.Block(8);
        const bool whole = ser::StreamReadUInt64(stream_, destination);
        CheckTaken(before, left, 8, whole, flagged, "a 64-bit value");
        break;
      }
      case 4: {
        const uint32_t destination = blocks_.Block(2);
        ser::StreamReadUInt16(stream_, destination);
        CheckTaken(before, left, 2, left >= 2, flagged, "a 16-bit value");
        break;
      }
      case 5: {
        const uint32_t destination = blocks_.Block(1);
        ser::StreamReadBoolByte(stream_, destination);
        CheckTaken(before, left, 1, left >= 1, flagged, "a boolean");
        FuzzCheck(vdk::mem::Load8(base(), destination) <= 1, "a boolean is 0 or 1");
        break;
      }
      case 6: {
        const uint32_t count = argument % kLargestRead;
        const uint32_t destination = blocks_.Block(count);
        const bool whole = ser::StreamReadByteArray(stream_, destination, count);
        CheckTaken(before, left, count, whole, flagged, "a byte array");
        break;
      }
      default: {
        const uint32_t count = argument % (kLargestRead / 2);
        const uint32_t destination = blocks_.Block(count * 2);
        const bool whole = ser::StreamReadUInt16s(stream_, destination, count);
        CheckTaken(before, left, uint64_t{count} * 2, whole, flagged, "16-bit values");
        break;
      }
    }
    FuzzCheck(Position() <= std::max(before, held_), "the position stays inside the bytes");
  }

  std::vector<uint8_t> wire_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<MessageReaderWorld>(data, size);
}
