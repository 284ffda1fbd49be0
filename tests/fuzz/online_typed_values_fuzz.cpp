// Typed values written onto a message stream and read back: booleans, 16-, 32- and 64-bit values,
// 16-bit arrays, elements of any size, raw bytes and counted strings in the order and with the
// values the input gives, after a prefix of 0 to 3 bytes (unaligned cursors). The stream is a
// fresh one of the pools, so the writes cross its first block into allocator storage. The bytes
// must be exactly the wire encoding (values least significant byte first, counted strings as
// their 16-bit count and bytes with the zero), and every value must read back whole from the
// position after the prefix, ending at the size with the error flag clear. Then the unread bytes
// drain into another buffer, the stream is appended to itself and its length header written.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_world.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

using Bytes = std::vector<uint8_t>;

// One value written: its kind, element size and count, and its bytes in guest order.
struct Written {
  uint8_t kind;
  uint32_t element;
  uint32_t count;
  Bytes guest;
};

class TypedValuesWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  TypedValuesWorld() {
    static constexpr uint8_t kWarmUp[] = {1, 2, 0x12, 0x34};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, 1, [this](const uint8_t* d, size_t n) { Script(d, n); });
  }

 private:
  uint32_t Plant(const Bytes& bytes) {
    const uint32_t block = blocks_.Block(static_cast<uint32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
      vdk::mem::Store8(base(), block + static_cast<uint32_t>(i), bytes[i]);
    return block;
  }

  void Script(const uint8_t* data, size_t size) {
    const uint32_t stream = blocks_.Block(sizeof(fnd::MessageStreamRecord));
    ser::MessageStreamInit(stream);
    const uint32_t buffer = vdk::guest::At<fnd::MessageStreamRecord>(stream).buffer;
    FuzzCheck(buffer != 0, "a buffer for the stream");

    Bytes expected(data[0] % 4, 0xA5);
    ser::StreamWriteBytes(stream, Plant(expected), static_cast<uint32_t>(expected.size()));
    const auto prefix = static_cast<uint32_t>(expected.size());
    std::vector<Written> written;
    size_t at = 1;
    auto next = [&](size_t n) {
      Bytes bytes(n, 0);
      for (size_t i = 0; i < n && at < size; ++i) bytes[i] = data[at++];
      return bytes;
    };
    while (at < size && written.size() < 200) {
      const uint8_t kind = data[at++] % 8;
      Written w{kind, 0, 1, {}};
      switch (kind) {
        case 0: w.element = 1; w.guest = next(1); break;                     // boolean
        case 1: w.element = 2; w.guest = next(2); break;                     // u16
        case 2: w.element = 4; w.guest = next(4); break;                     // u32
        case 3: w.element = 8; w.guest = next(8); break;                     // u64
        case 4: w.element = 2; w.count = next(1)[0] % 9; w.guest = next(2 * w.count); break;
        case 5: w.element = next(1)[0] % 17; w.count = next(1)[0] % 5;       // any size
                w.guest = next(w.element * w.count); break;
        case 6: w.element = 1; w.count = next(1)[0] % 40; w.guest = next(w.count); break;
        default: w.element = 1; w.count = next(1)[0] % 80; w.guest = next(w.count); break;
      }
      Write(stream, w, expected);
      written.push_back(std::move(w));
    }

    const auto& view = vdk::guest::At<fnd::PooledBufferView>(buffer);
    FuzzCheck(view.size == expected.size(), "the size is the bytes written");
    FuzzCheck(view.capacity >= view.size, "the capacity holds them");
    for (size_t i = 0; i < expected.size(); ++i) {
      FuzzCheck(vdk::mem::Load8(base(), view.data + static_cast<uint32_t>(i)) == expected[i],
                "the wire bytes");
    }

    vdk::guest::At<fnd::MessageStreamRecord>(stream).position = prefix;
    for (const Written& w : written) ReadBack(stream, w);
    const auto& record = vdk::guest::At<fnd::MessageStreamRecord>(stream);
    FuzzCheck(record.position == expected.size(), "every byte read back");
    FuzzCheck(record.error == 0, "no read came up short");
    Moves(stream, buffer, prefix, expected);
    so::PooledBufferDeletingDestroy(buffer, 1);
  }

  // The unread bytes drained into another buffer, the stream appended to itself, the header.
  void Moves(uint32_t stream, uint32_t buffer, uint32_t prefix, const Bytes& expected) {
    const uint32_t other = blocks_.Block(sizeof(fnd::PooledBufferView));
    so::PooledBufferCreate(other, 0);
    vdk::guest::At<fnd::MessageStreamRecord>(stream).position = prefix;
    ser::StreamReadRemaining(stream, other);
    const auto& drained = vdk::guest::At<fnd::PooledBufferView>(other);
    FuzzCheck(drained.size == expected.size() - prefix, "the drain takes the unread bytes");
    for (size_t i = prefix; i < expected.size(); ++i) {
      FuzzCheck(vdk::mem::Load8(base(), drained.data + static_cast<uint32_t>(i - prefix)) ==
                    expected[i],
                "the drained bytes");
    }
    FuzzCheck(vdk::guest::At<fnd::MessageStreamRecord>(stream).position == expected.size(),
              "the drain moves the position to the end");
    so::PooledBufferDestroy(other);

    ser::StreamAppendStream(stream, stream);
    const auto& view = vdk::guest::At<fnd::PooledBufferView>(buffer);
    FuzzCheck(view.size == 2 * expected.size(), "a stream appended to itself doubles");
    for (size_t i = 0; i < 2 * expected.size(); ++i) {
      FuzzCheck(vdk::mem::Load8(base(), view.data + static_cast<uint32_t>(i)) ==
                    expected[i % expected.size()],
                "the bytes twice");
    }
    const uint32_t size = view.size;
    ser::WriteMessageLength(stream);
    FuzzCheck(view.size == size, "the header keeps the size");
    if (size >= 4) {
      const uint32_t length = uint32_t{vdk::mem::Load8(base(), view.data)} |
                              uint32_t{vdk::mem::Load8(base(), view.data + 1)} << 8 |
                              uint32_t{vdk::mem::Load8(base(), view.data + 2)} << 16 |
                              uint32_t{vdk::mem::Load8(base(), view.data + 3)} << 24;
      FuzzCheck(length == size - 4, "the header counts the bytes after it");
    }
  }

  // Writes one value and adds its wire bytes to the model.
  void Write(uint32_t stream, Written& w, Bytes& expected) {
    auto wire_of = [&](const Bytes& guest, uint32_t element) {
      for (size_t e = 0; element != 0 && e + element <= guest.size(); e += element)
        for (uint32_t b = element; b-- > 0;) expected.push_back(guest[e + b]);
    };
    const uint32_t source = Plant(w.guest);
    switch (w.kind) {
      case 0:
        ser::StreamWriteBoolByte(stream, source);
        expected.push_back(w.guest[0] != 0 ? 1 : 0);
        return;
      case 1: FuzzCheck(ser::StreamWriteUInt16(stream, source), "u16 written"); break;
      case 2: FuzzCheck(ser::StreamWriteUInt32(stream, source), "u32 written"); break;
      case 3:
        FuzzCheck((w.guest[0] & 1) != 0 ? ser::StreamWriteUInt64(stream, source)
                                        : ser::StreamWriteUInt64Value(stream, source),
                  "u64 written");
        break;
      case 4: FuzzCheck(ser::StreamWriteUInt16s(stream, source, w.count), "u16s written"); break;
      case 5:
        FuzzCheck(ser::StreamWrite(stream, source, w.element, w.count), "elements written");
        break;
      case 6: FuzzCheck(ser::StreamWriteBytes(stream, source, w.count), "bytes written"); break;
      default: {
        // A counted string of the input's characters (zeros among them stay characters).
        FuzzCheck(ser::StreamWriteCountedString(stream, source, w.count + 1, w.count),
                  "a counted string written");
        const uint32_t n = w.count + 1;
        expected.push_back(static_cast<uint8_t>(n));
        expected.push_back(static_cast<uint8_t>(n >> 8));
        expected.insert(expected.end(), w.guest.begin(), w.guest.end());
        expected.push_back(0);
        return;
      }
    }
    wire_of(w.guest, w.element);
  }

  void ReadBack(uint32_t stream, const Written& w) {
    const uint32_t room = static_cast<uint32_t>(w.guest.size()) + 1;
    const uint32_t destination = blocks_.Block(room);
    bool whole = true;
    switch (w.kind) {
      case 0:
        ser::StreamReadBoolByte(stream, destination);
        FuzzCheck(vdk::mem::Load8(base(), destination) == (w.guest[0] != 0 ? 1 : 0), "boolean");
        return;
      case 1: ser::StreamReadUInt16(stream, destination); break;
      case 2: whole = ser::StreamRead(stream, destination, 4, 1); break;
      case 3: whole = ser::StreamReadUInt64(stream, destination); break;
      case 4: whole = ser::StreamReadUInt16s(stream, destination, w.count); break;
      case 5:
        whole = ser::StreamRead(stream, destination, static_cast<int32_t>(w.element), w.count);
        break;
      case 6: whole = ser::StreamReadUInt8s(stream, destination, w.count); break;
      default:
        whole = ser::StreamReadCStringInto(stream, destination, static_cast<uint16_t>(room));
        FuzzCheck(vdk::mem::Load8(base(), destination + w.count) == 0, "the string's zero");
        break;
    }
    FuzzCheck(whole, "the value reads back whole");
    for (size_t i = 0; i < w.guest.size(); ++i) {
      FuzzCheck(vdk::mem::Load8(base(), destination + static_cast<uint32_t>(i)) == w.guest[i],
                "the value read back");
    }
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<TypedValuesWorld>(data, size);
}
