// The record base's field readers over a received message: string fields in the three text
// modes, byte blocks, variants, result codes, 64-bit values and arrays, flag sets and the raw
// tail, in an order the input gives, from a position, stored size and error flag the input gives.
// The message's data block is exactly its capacity in the checking heap and every destination
// lies in a block of its own. Every read stays inside the bytes held: the position never passes
// them, a field read whole took exactly its bytes, a read that fails leaves a number or flag set
// as it was, a string read whole is terminated inside its storage, and storage is only ever
// taken for a count whose bytes are there.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "online/collections/tagged_value.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/numbers/variant_value.h"
#include "online/foundation/text/encoding.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/growable_buffer.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace str = tavo::online::strings;
namespace col = tavo::online::collections;

// Input: stored size (4), position (4), error flag (1), mode (1), operation count (1), then two
// bytes per operation (kind, argument), then the wire bytes.
constexpr size_t kHeaderBytes = 11;
constexpr uint32_t kSentinel = 0x5A5A5A5A;

class RecordFieldsWorld : public tavo::fuzz::OnlineStreamFuzzWorld {
 public:
  RecordFieldsWorld() {
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    // One run makes what the framework makes once (class tables, constant texts).
    static constexpr uint8_t kWarmUp[] = {0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 9, 0, 0, 1, 0, 2, 0,
                                          3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0,
                                          3, 0, 'a', 'b', 0, 1, 0, 0, 0};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Script(d, n); });
  }

 private:

  void Script(const uint8_t* data, size_t size) {
    fnd::SetTextEncodingSwitch(data[9] & 1);
    pt::SetWireTextIsUtf8((data[9] >> 1) & 1);
    const size_t operations = std::min<size_t>(data[10], (size - kHeaderBytes) / 2);
    const uint8_t* script = data + kHeaderBytes;
    const uint8_t* wire = script + operations * 2;
    const auto capacity = static_cast<uint32_t>(std::min<size_t>(data + size - wire, 8192));
    stream_ = tavo::fuzz::PlantHostileStream(blocks_, wire, capacity, tavo::fuzz::InputWord(data),
                                             tavo::fuzz::InputWord(data + 4), data[8], held_);
    // The tail's buffer holds at least one byte: a zero one when the input has no wire bytes.
    static constexpr uint8_t kNoWire[1] = {};
    tail_ = tavo::fuzz::PlantPooledBuffer(blocks_, capacity != 0 ? wire : kNoWire,
                                          std::max<uint32_t>(capacity, 1), 0);

    for (size_t op = 0; op < operations; ++op) Step(script[op * 2], script[op * 2 + 1]);
    fnd::SetTextEncodingSwitch(1);
    pt::SetWireTextIsUtf8(1);
  }

  // Bytes left after the position (none when it stands past them).
  uint32_t Left() const { return Position() < held_ ? held_ - Position() : 0; }

  // A number or flag-set read: whole, it took `bytes`; short, nothing moved and nothing stored.
  void CheckFixed(uint32_t before, uint32_t left, uint32_t bytes, bool whole, uint32_t place,
                  const char* what) {
    if (left >= bytes && before <= held_) {
      FuzzCheck(whole, what);
      FuzzCheck(Position() == before + bytes, "a whole field takes its bytes");
    } else {
      FuzzCheck(!whole, "a short field is not read whole");
      FuzzCheck(Position() == before, "a short field moves nothing");
      FuzzCheck(Flagged(), "a short field sets the error flag");
      FuzzCheck(vdk::mem::Load32(base(), place) == kSentinel, "a short field stores nothing");
    }
  }

  void Step(uint8_t kind, uint8_t argument) {
    const uint32_t before = Position();
    const uint32_t left = Left();
    switch (kind % 9) {
      case 0: {
        const uint32_t string = blocks_.Block(4);
        str::StringInitEmpty(string);
        const bool read = pt::ReadStringField(stream_, string);
        const uint32_t chars = vdk::mem::Load32(base(), string);
        if (read && chars != 0) {
          // The string's block: its count word holds its size (count + 1 bytes when the text
          // is kept as received, the UTF-8 form's size when it was converted to UTF-8).
          const uint32_t storage = str::CountedBlockCount(chars);
          bool ended = false;
          for (uint32_t i = 0; i < storage && !ended; ++i)
            ended = vdk::mem::Load8(base(), chars + i) == 0;
          FuzzCheck(ended, "a string read whole ends inside its storage");
        }
        if (!read) FuzzCheck(Flagged() || chars == 0, "a failed string read is flagged");
        str::StringDestroy(string);
        break;
      }
      case 1: {
        const uint32_t growable = blocks_.Block(28);
        str::GrowableBufferInit(growable, str::GrowableBufferTable(), 16, argument % 8);
        const bool read = pt::ReadByteBlockField(stream_, growable);
        if (read) {
          FuzzCheck(Position() - before - 2 == str::GrowableBufferSize(growable),
                    "a byte block holds the bytes it took");
        }
        str::GrowableBufferDestruct(growable);
        break;
      }
      case 2: {
        const uint32_t variant = blocks_.Block(16);
        fnd::VariantSetUInt32(variant, kSentinel);
        pt::ReadVariantField(stream_, variant);
        FuzzCheck(fnd::VariantType(variant) <= 6, "a variant keeps a known type");
        col::VariantDestroy(variant);
        break;
      }
      case 3: {
        const uint32_t result = blocks_.Block(12);
        pt::ReadResultCode(stream_, result);
        const bool whole = left >= 4 && before <= held_;
        FuzzCheck(Position() == (whole ? before + 4 : before), "a result code takes its bytes");
        if (!whole) {
          FuzzCheck(vdk::mem::Load32(base(), result) == pt::kMissingResultCode,
                    "a missing code reads as the default failure");
        }
        break;
      }
      case 4: {
        const uint32_t value = blocks_.Block(8);
        vdk::mem::Store32(base(), value, kSentinel);
        const bool whole = pt::ReadU64(stream_, value);
        CheckFixed(before, left, 8, whole, value, "a 64-bit value");
        break;
      }
      case 5: {
        const uint32_t count = argument % 64;
        const uint32_t values = blocks_.Block(8 * count + 4);
        vdk::mem::Store32(base(), values, kSentinel);
        const bool whole = pt::ReadU64Array(stream_, values, count);
        if (count > 0) CheckFixed(before, left, 8 * count, whole, values, "64-bit values");
        break;
      }
      case 6:
      case 7: {
        const uint32_t set = blocks_.Block(4);
        vdk::mem::Store32(base(), set, kSentinel);
        const uint32_t width = argument % 3;
        const bool whole = width == 0   ? pt::ReadFlags8Field(stream_, set)
                           : width == 1 ? pt::ReadFlags16Field(stream_, set)
                                        : pt::ReadFlags32Field(stream_, set);
        const uint32_t bytes = width == 0 ? 1 : width == 1 ? 2 : 4;
        CheckFixed(before, left, bytes, whole, set, "a flag set");
        if (whole && bytes < 4) {
          FuzzCheck(vdk::mem::Load32(base(), set) >> (8 * bytes) == 0, "flags beyond the set drop");
        }
        break;
      }
      default: {
        pt::ReadRemainingBytes(stream_, tail_);
        FuzzCheck(vdk::mem::Load32(base(), tail_ + 12) == left, "the tail holds the bytes left");
        break;
      }
    }
    FuzzCheck(Position() <= std::max(before, held_), "the position stays inside the bytes");
  }

  uint32_t tail_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<RecordFieldsWorld>(data, size);
}
