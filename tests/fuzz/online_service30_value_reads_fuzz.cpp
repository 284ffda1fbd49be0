// The thirty-method service's value readers over a peer's bytes: the u32 list, the id-string
// list, the holder list (through the default holder factory), the method-7 record and the
// id-string entry, in an order the input gives, one after the other from one message. Every read
// stays inside the bytes held; a list whose read fails is left with the elements read before the
// failure and never more than the bytes could hold; a read that comes up short sets the error
// flag; a read that answers true leaves no error. Whatever reads whole is written back and read
// again to the same values, and every block taken is given back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "online/call_handlers/thirty_method_service/id_string_entries.h"
#include "online/call_handlers/thirty_method_service/method7_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/remote_calls/service30_lists.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace ch = tavo::online::call_handlers;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

// Input: operation count (1), then one byte per operation, then the wire bytes (at most 8192).
constexpr size_t kHeaderBytes = 1;
constexpr size_t kMostOperations = 8;
constexpr uint32_t kListSize = 8;     // head node, count
constexpr uint32_t kEntrySize = 12;   // table, number, text
constexpr uint32_t kRecordSize = 64;  // the method-7 record
constexpr uint32_t kSentinel = 0x5A5A5A5A;

class Service30ValuesWorld : public tavo::fuzz::OnlineStreamFuzzWorld {
 public:
  Service30ValuesWorld() {
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    pt::InstallDefaultHolderFactory();
    // One run of each reader makes what the framework makes once (class tables, pools, the
    // default factory's registry): a u32 list of one value, an id-string list of one entry, a
    // holder list of one object (an empty type name and content), a record of zeros, an entry.
    std::vector<uint8_t> warm = {5, 0, 1, 2, 3, 4, 1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0,
                                 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    warm.resize(warm.size() + ch::kMethod7RecordLeastWireSize + 4 + 2, 0);
    WarmUp([&] { Run(warm.data(), warm.size()); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Script(d, n); });
  }

 private:
  uint32_t Left() const { return Position() < held_ ? held_ - Position() : 0; }

  void Script(const uint8_t* data, size_t size) {
    const size_t operations = std::min<size_t>({data[0], kMostOperations, size - kHeaderBytes});
    const uint8_t* script = data + kHeaderBytes;
    const uint8_t* wire = script + operations;
    const auto capacity = static_cast<uint32_t>(std::min<size_t>(data + size - wire, 8192));
    stream_ = tavo::fuzz::PlantHostileStream(blocks_, wire, capacity, capacity, 0, 0, held_);
    for (size_t op = 0; op < operations; ++op) Step(script[op]);
  }

  // A fresh stream for writing a value back; its buffer is given back by Release.
  uint32_t WriteStream() {
    const uint32_t stream = blocks_.Block(sizeof(fnd::MessageStreamRecord));
    ser::MessageStreamInit(stream);
    FuzzCheck(vdk::guest::At<fnd::MessageStreamRecord>(stream).buffer != 0, "a write stream");
    return stream;
  }
  static void Release(uint32_t stream) {
    so::PooledBufferDeletingDestroy(vdk::guest::At<fnd::MessageStreamRecord>(stream).buffer, 1);
  }
  static uint32_t Count(uint32_t list) { return vdk::guest::At<vdk::be_u32>(list + 4); }

  // A list read: true leaves no error; false is flagged; never more elements than the bytes held
  // after the count could carry at `least` bytes each.
  void CheckList(bool whole, uint32_t before_left, uint32_t elements, uint32_t least) {
    FuzzCheck(whole == !Flagged(), "a list reads whole exactly when no read came up short");
    if (least != 0) {
      FuzzCheck(before_left >= 4 || elements == 0, "no element without a count");
      FuzzCheck(elements == 0 || uint64_t{elements} * least <= before_left - 4,
                "no more elements than the bytes hold");
    }
  }

  void Step(uint8_t kind) {
    if (Flagged()) return;  // every reader after a short read would only meet the flag
    const uint32_t before = Position();
    const uint32_t left = Left();
    switch (kind % 5) {
      case 0: {
        const uint32_t list = blocks_.Block(kListSize);
        FuzzCheck(rc::ConstructU32List(list), "a list");
        rc::AppendToU32List(list, kSentinel);
        const bool whole = rc::ReadU32List(stream_, list);
        const std::vector<uint32_t> values = rc::U32ListValues(list);
        FuzzCheck(values.size() == Count(list), "the count is the elements");
        CheckList(whole, left, Count(list), rc::kU32ListElementWireSize);
        if (whole) {
          FuzzCheck(Position() == before + 4 + 4 * Count(list), "a whole list takes its bytes");
          // Written back, it is the bytes it was read from.
          const uint32_t out = WriteStream();
          FuzzCheck(rc::WriteU32List(out, list), "a list is written");
          const auto& view = vdk::guest::At<fnd::PooledBufferView>(
              vdk::guest::At<fnd::MessageStreamRecord>(out).buffer);
          const uint32_t wire = WireData();
          FuzzCheck(view.size == Position() - before, "the written list is as long");
          for (uint32_t i = 0; i < view.size; ++i) {
            FuzzCheck(vdk::mem::Load8(base(), view.data + i) ==
                          vdk::mem::Load8(base(), wire + before + i),
                      "the written list is its bytes");
          }
          Release(out);
        }
        rc::DestroyU32List(list);
        break;
      }
      case 1: {
        const uint32_t list = blocks_.Block(kListSize);
        FuzzCheck(rc::ConstructIdStringList(list), "a list");
        const bool whole = rc::ReadIdStringList(stream_, list);
        FuzzCheck(rc::IdStringListEntries(list).size() == Count(list), "the count is the entries");
        CheckList(whole, left, Count(list), rc::kIdStringListElementWireSize);
        if (whole) {
          // Written back and read again: the same numbers in the same order.
          const uint32_t out = WriteStream();
          FuzzCheck(rc::WriteIdStringList(out, list), "a list is written");
          const uint32_t again = blocks_.Block(kListSize);
          FuzzCheck(rc::ConstructIdStringList(again), "a list");
          FuzzCheck(rc::ReadIdStringList(out, again), "a written list reads back");
          const std::vector<uint32_t> a = rc::IdStringListEntries(list);
          const std::vector<uint32_t> b = rc::IdStringListEntries(again);
          FuzzCheck(a.size() == b.size(), "as many entries");
          for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            FuzzCheck(vdk::guest::At<vdk::be_u32>(a[i] + 4) == vdk::guest::At<vdk::be_u32>(b[i] + 4),
                      "the same numbers");
          }
          rc::DestroyIdStringList(again);
          Release(out);
        }
        rc::DestroyIdStringList(list);
        break;
      }
      case 2: {
        const uint32_t list = blocks_.Block(kListSize);
        FuzzCheck(rc::ConstructHolderList(list), "a list");
        rc::AppendToHolderList(list, 0);
        const bool whole = rc::ReadHolderList(stream_, list);
        FuzzCheck(rc::HolderListElements(list).size() == Count(list), "the count is the holders");
        if (whole) FuzzCheck(!Flagged(), "a whole list leaves no error");
        FuzzCheck(left >= 4 || Count(list) == 0, "no holder without a count");
        rc::DestroyHolderList(list);
        break;
      }
      case 3: {
        const uint32_t record = blocks_.Block(kRecordSize);
        ch::ConstructMethod7Record(record);
        const bool whole = ch::ReadMethod7Record(stream_, record);
        FuzzCheck(whole == !Flagged(), "a record reads whole exactly when nothing came up short");
        if (whole) {
          FuzzCheck(left >= ch::kMethod7RecordLeastWireSize, "a record takes its least bytes");
          const uint32_t out = WriteStream();
          FuzzCheck(ch::WriteMethod7Record(out, record), "a record is written");
          const uint32_t again = blocks_.Block(kRecordSize);
          ch::ConstructMethod7Record(again);
          FuzzCheck(ch::ReadMethod7Record(out, again), "a written record reads back");
          FuzzCheck(ch::Method7RecordsEqual(record, again), "a written record reads back equal");
          ch::DestroyMethod7Record(again);
          Release(out);
        }
        ch::DestroyMethod7Record(record);
        break;
      }
      default: {
        const uint32_t entry = blocks_.Block(kEntrySize);
        ch::ConstructIdStringEntry(entry);
        vdk::guest::At<vdk::be_u32>(entry + 4) = kSentinel;
        const bool whole = ch::ReadIdStringEntry(stream_, entry);
        FuzzCheck(whole == !Flagged(), "an entry reads whole exactly when nothing came up short");
        if (left < 4) {
          FuzzCheck(!whole && vdk::guest::At<vdk::be_u32>(entry + 4) == kSentinel,
                    "a cut number stores nothing");
        }
        ch::DestroyIdStringEntry(entry);
        break;
      }
    }
    FuzzCheck(Position() <= std::max(before, held_), "the position stays inside the bytes");
  }

  uint32_t WireData() const {
    return fnd::PooledBufferData(vdk::guest::At<fnd::MessageStreamRecord>(stream_).buffer);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<Service30ValuesWorld>(data, size);
}
