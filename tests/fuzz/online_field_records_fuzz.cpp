// The id records' and the buffer and element fields' readers over a received message: the id
// and id-name records (free and method forms), buffer fields into a buffer that already holds
// bytes, word and byte elements and address fields, in an order the input gives, from a
// position, stored size and error flag the input gives. The message's data block is exactly its
// capacity in the checking heap and every destination lies in a block of its own. Every read
// stays inside the bytes held: the position never passes them, a read that fails leaves an id
// or element as it was, a buffer field appends exactly the bytes it took or nothing, and every
// block taken is given back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "online/collections/socket_slots.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/protocol_types/fields/buffer_fields.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace so = tavo::online::shared_objects;

// Input: stored size (4), position (4), error flag (1), operation count (1), then two bytes per
// operation (kind, argument), then the wire bytes.
constexpr size_t kHeaderBytes = 10;
constexpr uint32_t kSentinel = 0x5A5A5A5A;
constexpr uint32_t kIdOffset = 8, kNameOffset = 16;  // IdNameRecord: id, name's string
constexpr uint32_t kAddressSize = 76, kAddressTextOffset = 68;

class FieldRecordsWorld : public tavo::fuzz::OnlineStreamFuzzWorld {
 public:
  FieldRecordsWorld() {
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    // One run makes what the framework makes once (class tables, constant texts).
    static constexpr uint8_t kWarmUp[] = {
        0, 0, 0, 45, 0, 0, 0, 0, 0, 7, 1, 0, 5, 0, 2, 2, 0, 0, 3, 0, 4, 0, 6, 0, 2, 0, 0, 0, 0, 0,
        0, 0, 3, 0, 'a', 'b', 0, 10, 0, 'u', 'd', 'p', 58, 47, 47, 'a', 61, 49, 0, 3, 0, 0, 0, 7,
        8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Script(d, n); });
  }

 private:
  uint32_t Left() const { return Position() < held_ ? held_ - Position() : 0; }

  void Script(const uint8_t* data, size_t size) {
    const size_t operations = std::min<size_t>(data[9], (size - kHeaderBytes) / 2);
    const uint8_t* script = data + kHeaderBytes;
    const uint8_t* wire = script + operations * 2;
    const auto capacity = static_cast<uint32_t>(std::min<size_t>(data + size - wire, 8192));
    stream_ = tavo::fuzz::PlantHostileStream(blocks_, wire, capacity, tavo::fuzz::InputWord(data),
                                             tavo::fuzz::InputWord(data + 4), data[8], held_);
    for (size_t op = 0; op < operations; ++op) Step(script[op * 2], script[op * 2 + 1]);
  }

  // An id read: whole, it took 8 bytes; short, the id is left as it was and the flag is set.
  void CheckId(uint32_t before, uint32_t left, bool whole, uint32_t record) {
    if (left >= 8 && before <= held_) {
      FuzzCheck(whole, "a whole id reads");
    } else {
      FuzzCheck(!whole, "a short id does not read");
      FuzzCheck(Flagged(), "a short id sets the error flag");
      FuzzCheck(vdk::mem::Load32(base(), record + kIdOffset) == kSentinel, "a short id stores nothing");
    }
  }

  void Step(uint8_t kind, uint8_t argument) {
    const uint32_t before = Position();
    const uint32_t left = Left();
    switch (kind % 7) {
      case 0: {
        const uint32_t record = blocks_.Block(16);
        pt::ConstructIdValue(record);
        vdk::mem::Store32(base(), record + kIdOffset, kSentinel);
        const bool whole = (argument & 1) != 0 ? pt::ReadRecord(record, stream_)
                                               : pt::ReadIdRecordField(stream_, record);
        CheckId(before, left, whole, record);
        pt::DeleteRecord(record, 0);
        break;
      }
      case 1: {
        const uint32_t record = blocks_.Block(24);
        pt::ConstructIdNameValue(record);
        vdk::mem::Store32(base(), record + kIdOffset, kSentinel);
        const bool read = (argument & 1) != 0 ? pt::ReadRecord(record, stream_)
                                              : pt::ReadIdNameRecordField(stream_, record);
        if (left < 8 || before > held_) FuzzCheck(!read, "a record without its id does not read");
        const uint32_t chars = vdk::mem::Load32(base(), record + kNameOffset);
        FuzzCheck(chars != 0 || !read, "a record read whole has a name");
        // A clone of whatever was read compares equal to it.
        const uint32_t clone = pt::CloneRecord(record);
        if (clone != 0) {
          FuzzCheck(pt::RecordsEqual(clone, record), "a clone equals its source");
          pt::DeleteRecord(clone, 1);
        }
        pt::DeleteRecord(record, 0);
        break;
      }
      case 2: {
        // A buffer already holding `argument % 4` bytes.
        static constexpr uint8_t kHeld[4] = {1, 2, 3, 4};
        const uint32_t buffer = blocks_.Block(sizeof(fnd::PooledBufferView));
        so::PooledBufferCreate(buffer, 0);
        const uint32_t already = argument % 4;
        if (already != 0) {
          const uint32_t bytes = tavo::fuzz::PlantText(blocks_, kHeld, already);
          so::PooledBufferWrite(buffer, bytes, already, so::kPooledBufferAppend);
        }
        const bool read = pt::ReadBufferField(stream_, buffer);
        const uint32_t size = fnd::PooledBufferSize(buffer);
        if (read) {
          const uint32_t taken = Position() - before - 4;
          FuzzCheck(size == already + taken, "a buffer field appends its bytes");
          FuzzCheck(before + 4 + taken <= held_, "a buffer field takes only bytes held");
          const uint32_t data = fnd::PooledBufferData(buffer);
          const uint32_t wire = fnd::PooledBufferData(
              vdk::guest::At<fnd::MessageStreamRecord>(stream_).buffer);
          for (uint32_t i = 0; i < taken; ++i) {
            FuzzCheck(vdk::mem::Load8(base(), data + already + i) ==
                          vdk::mem::Load8(base(), wire + before + 4 + i),
                      "a buffer field appends the message's bytes");
          }
        } else {
          FuzzCheck(size == already, "a failed buffer field appends nothing");
          FuzzCheck(Flagged(), "a failed buffer field is flagged");
        }
        so::PooledBufferDestroy(buffer);
        break;
      }
      case 3:
      case 4: {
        const uint32_t value = blocks_.Block(4);
        vdk::mem::Store32(base(), value, kSentinel);
        const bool word = kind % 7 == 3;
        const uint32_t bytes = word ? 4 : 1;
        const bool whole =
            word ? pt::ReadWordElement(stream_, value) : pt::ReadByteElement(stream_, value);
        if (left >= bytes && before <= held_) {
          FuzzCheck(whole && Position() == before + bytes, "an element takes its bytes");
        } else {
          FuzzCheck(!whole && Position() == before, "a short element moves nothing");
          FuzzCheck(vdk::mem::Load32(base(), value) == kSentinel, "a short element stores nothing");
        }
        break;
      }
      case 5: {
        const uint32_t address = blocks_.Block(kAddressSize);
        for (uint32_t i = 0; i < kAddressSize; ++i) vdk::mem::Store8(base(), address + i, 0);
        const bool read = pt::ReadAddressField(stream_, address);
        const uint32_t text = vdk::mem::Load32(base(), address + kAddressTextOffset);
        if (!read) FuzzCheck(text == 0, "a failed address read leaves the address untouched");
        tavo::online::collections::SetOptionalString(address, 0);
        break;
      }
      default: {
        // The root's own reader reads nothing.
        const uint32_t record = blocks_.Block(4);
        pt::RecordInterfaceInit(record);
        FuzzCheck(pt::ReadRecord(record, stream_), "the root reads nothing and succeeds");
        FuzzCheck(Position() == before, "the root takes no bytes");
        pt::DeleteRecord(record, 0);
        break;
      }
    }
    FuzzCheck(Position() <= std::max(before, held_), "the position stays inside the bytes");
  }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<FieldRecordsWorld>(data, size);
}
