// The bit stream's readers over received bytes, and its writers checked against a host model of
// the wire format. The input's first byte picks the split: the received bytes (a buffer whose
// data block is exactly their count in the checking heap, read by a bit reader), then a list of
// steps: bits, bytes, bit runs, elements, byte blocks and nested streams read at the cursor, the
// cursor set to a place the input names, and a round trip that writes the input's fields into a
// new stream and reads them back. Counts inside the received bytes are a peer's: a block's count
// may name any size. A read stays inside the bit count and the bytes, never grows the received
// buffer, and takes storage only for bytes that are there.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "fuzz_target.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

// The wire format on the host: bits most significant first, values least significant byte first.
class Model {
 public:
  void Bit(bool bit) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
    ++count_;
  }
  void Byte(uint8_t value) {
    for (int i = 7; i >= 0; --i)
      Bit(((value >> i) & 1) != 0);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint32_t count() const { return count_; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t count_ = 0;
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = v << 8 | U8();
    return v;
  }
  const uint8_t* Take(size_t n) {
    const uint8_t* p = data_ + std::min(at_, size_);
    at_ = std::min(at_ + n, size_);
    return p;
  }
  size_t left() const { return size_ - std::min(at_, size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class OnlineBitStreamWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  // One run first makes what the framework makes once (its allocator, pools and class tables).
  OnlineBitStreamWorld() {
    static constexpr uint8_t kWarmUp[] = {2, 1, 0, 0, 0, 0xAB, 0, 0, 0, 5, 7, 3, 0,
                                          1, 2, 3, 4, 5, 6,    7, 8, 4, 1, 2, 3, 4,
                                          5, 6, 7, 8, 3, 1,    2, 3, 4, 5, 6, 7, 8};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    BeginRun();
    Input in(data, size);
    const size_t received_count = std::min<size_t>(in.U8() * 4u, in.left());
    const uint8_t* received = in.Take(received_count);
    const auto count = static_cast<uint32_t>(received_count);
    buffer_ = PlantBuffer(received, count);
    reader_ = Block(sizeof(fnd::BitStreamRecord));
    core::BitReaderInit(reader_, buffer_);
    for (int steps = 0; steps < 64 && !in.empty(); ++steps)
      Step(in, count);
    FuzzCheck(vdk::guest::At<vdk::be_u32>(buffer_ + 12) == count, "a read never grows the buffer");
    fnd::RefCountedReleaseCall(buffer_);
    FuzzCheck(vdk::guest::At<vdk::be_u32>(buffer_ + 4) == 1u, "every reference is released");
    EndRun();
  }

 private:
  uint32_t Block(uint32_t size) { return blocks_.Block(size); }

  uint32_t PlantBuffer(const uint8_t* bytes, uint32_t count) {
    return tavo::fuzz::PlantPooledBuffer(blocks_, bytes, count, count);
  }

  uint64_t Position() const { return fnd::BitStreamBitPosition(reader_); }

  void Step(Input& in, uint32_t count) {
    const uint64_t limit = fnd::BitStreamBitLimit(reader_);
    const uint64_t before = Position();
    const uint8_t op = in.U8();
    switch (op % 8) {
      case 0: {
        const uint32_t out = Block(1);
        ser::BitStreamReadBit(reader_, out);
        break;
      }
      case 1: {
        const uint32_t out = Block(1);
        ser::BitStreamReadByte(reader_, out);
        break;
      }
      case 2: {  // a bit run of up to 2,047 bits, or a forged huge count
        const uint32_t bits = (op & 0x80) != 0 ? in.U32() : (uint32_t{in.U8()} << 3 | op >> 5);
        if (bits > 2047) {
          // More than the received bytes could hold: refused whatever the cursor.
          if (bits <= limit) return;
          const uint32_t out = Block(1);
          ser::BitStreamReadBits(reader_, out, bits);
          FuzzCheck(vdk::guest::At<uint8_t>(reader_) == 1, "a run past the end is refused");
          break;
        }
        const uint32_t out = Block((bits + 7) / 8);
        ser::BitStreamReadBits(reader_, out, bits);
        break;
      }
      case 3: {  // elements of 1 to 8 bytes
        const uint8_t shape = in.U8();
        const int32_t element = (shape & 7) + 1;
        const uint32_t elements = (shape >> 3) + 1;
        const uint32_t out = Block(static_cast<uint32_t>(element) * elements);
        ser::BitStreamRead(reader_, out, element, elements);
        break;
      }
      case 4:
        ReadBlock();
        break;
      case 5:
        ReadNested();
        break;
      case 6: {  // the cursor set anywhere
        const uint32_t bit = in.U32();
        fnd::BitStreamSeekBit(reader_, (op & 0x80) != 0 ? bit : bit % (count * 8 + 9));
        return;
      }
      default:
        RoundTrip(in);
        return;
    }
    const uint64_t after = Position();
    FuzzCheck(after == before || (after >= before && after <= limit),
              "a read moves the cursor forward within the bit count");
  }

  // A block read into a buffer of the pools: its size only ever a count the bytes held.
  void ReadBlock() {
    const uint64_t left = fnd::BitStreamBitLimit(reader_) -
                          std::min<uint64_t>(Position(), fnd::BitStreamBitLimit(reader_));
    const uint32_t target = Block(sizeof(fnd::PooledBufferView));
    so::PooledBufferCreate(target, 0);
    ser::BitStreamReadBuffer(reader_, target);
    const auto& view = vdk::guest::At<fnd::PooledBufferView>(target);
    FuzzCheck(uint64_t{view.size} * 8 + 32 <= left || view.size == 0,
              "a block holds only bytes that were there");
    FuzzCheck(view.size <= view.capacity, "the block's size within its storage");
    so::PooledBufferDestroy(target);
  }

  void ReadNested() {
    const uint32_t nested = Block(sizeof(fnd::BitStreamRecord));
    ser::BitStreamInit(nested);
    ser::BitStreamReadBitStream(reader_, nested);
    const uint32_t buffer = vdk::guest::At<fnd::BitStreamRecord>(nested).buffer;
    if (buffer != 0) {
      FuzzCheck(fnd::BitStreamBitLimit(nested) == fnd::PooledBufferSize(buffer) * 8,
                "the nested stream covers its block");
      // Its contents read at once, up to the end and one bit past it.
      const uint32_t out = Block(1);
      for (uint32_t i = 0; i <= fnd::BitStreamBitLimit(nested); ++i)
        ser::BitStreamReadBit(nested, out);
      FuzzCheck(vdk::guest::At<uint8_t>(nested) == 1, "a read past the end sets the error");
      fnd::RefCountedReleaseCall(buffer);
    }
  }

  // Fields from the input written into a new stream, compared with the model, read back.
  void RoundTrip(Input& in) {
    const uint32_t stream = Block(sizeof(fnd::BitStreamRecord));
    ser::BitStreamInit(stream);
    const uint32_t source = Block(16);
    Model model;
    struct Field {
      uint8_t kind;
      uint32_t bits;
      uint8_t bytes[8];
    };
    std::vector<Field> fields;
    const uint32_t n = in.U8() % 12;
    for (uint32_t f = 0; f < n; ++f) {
      Field field{static_cast<uint8_t>(in.U8() % 5), 0, {}};
      for (uint8_t& b : field.bytes)
        b = in.U8();
      for (uint32_t i = 0; i < 8; ++i)
        vdk::mem::Store8(base(), source + i, field.bytes[i]);
      switch (field.kind) {
        case 0:
          field.bits = 1;
          ser::BitStreamAppendBit(stream, (field.bytes[0] & 1) != 0);
          model.Bit((field.bytes[0] & 1) != 0);
          break;
        case 1:
          field.bits = 8;
          ser::BitStreamWriteByte(stream, field.bytes[0]);  // at the end: the writers keep it there
          model.Byte(field.bytes[0]);
          break;
        case 2: {
          field.bits = field.bytes[7] % 64 + 1;
          ser::BitStreamWriteBits(stream, source, field.bits);
          for (uint32_t i = 0; i < field.bits; ++i)
            model.Bit(((field.bytes[i / 8] >> (7 - i % 8)) & 1) != 0);
          break;
        }
        case 3:
          field.bits = 32;
          ser::BitStreamWrite(stream, source, 4, 1);
          for (int i = 3; i >= 0; --i)
            model.Byte(field.bytes[i]);
          break;
        default:
          field.bits = 64;
          ser::BitStreamWriteUInt64(stream, source);
          for (int i = 7; i >= 0; --i)
            model.Byte(field.bytes[i]);
          break;
      }
      fields.push_back(field);
    }
    const auto& record = vdk::guest::At<fnd::BitStreamRecord>(stream);
    const uint32_t buffer = record.buffer;
    if (buffer == 0) return;
    FuzzCheck(record.bit_limit == model.count(), "the bit count is the bits written");
    FuzzCheck(fnd::PooledBufferSize(buffer) == model.bytes().size(), "the size covers the bits");
    for (size_t i = 0; i < model.bytes().size(); ++i) {
      FuzzCheck(vdk::mem::Load8(base(), fnd::PooledBufferData(buffer) + static_cast<uint32_t>(i)) ==
                    model.bytes()[i],
                "the bytes are the wire format's");
    }
    fnd::BitStreamSeekBit(stream, 0);
    const uint32_t out = Block(16);
    for (const Field& field : fields) {
      switch (field.kind) {
        case 0:
          ser::BitStreamReadBit(stream, out);
          FuzzCheck(vdk::mem::Load8(base(), out) == (field.bytes[0] & 1), "a bit back");
          break;
        case 1:
          ser::BitStreamReadByte(stream, out);
          FuzzCheck(vdk::mem::Load8(base(), out) == field.bytes[0], "a byte back");
          break;
        case 2: {
          ser::BitStreamReadBits(stream, out, field.bits);
          for (uint32_t i = 0; i < field.bits; ++i) {
            const uint32_t got = (vdk::mem::Load8(base(), out + i / 8) >> (7 - i % 8)) & 1;
            FuzzCheck(got == ((field.bytes[i / 8] >> (7 - i % 8)) & 1u), "a bit run back");
          }
          break;
        }
        default: {
          const uint32_t size = field.bits / 8;
          ser::BitStreamRead(stream, out, static_cast<int32_t>(size), 1);
          for (uint32_t i = 0; i < size; ++i)
            FuzzCheck(vdk::mem::Load8(base(), out + i) == field.bytes[i], "an element back");
          break;
        }
      }
    }
    FuzzCheck(vdk::guest::At<uint8_t>(stream) == 0, "a round trip reads without error");
    ser::BitStreamReadBit(stream, out);
    FuzzCheck(vdk::guest::At<uint8_t>(stream) == 1, "one bit past the end is an error");
    fnd::RefCountedReleaseCall(buffer);
  }

  uint32_t buffer_ = 0;
  uint32_t reader_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineBitStreamWorld>(data, size);
}
