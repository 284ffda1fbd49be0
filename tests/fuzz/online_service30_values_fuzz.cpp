// The thirty-method service's list values and object holders on hostile bytes: the input's first
// byte picks the reader (0: the u32 list, 1: the id-string list, 2: the holder list, 3: one
// holder filled through the factory; bit 7: objects through a factory that makes id records, else
// the default one), its second whether the list or holder already holds something (bit 0); the
// rest is the wire. No read takes the position past the bytes held nor keeps more elements than
// the bytes could hold; a list read whole and written again gives back the bytes it took; every
// block made (elements, texts, objects) is given back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "fuzz_target.h"
#include "online/call_handlers/thirty_method_service/call_handlers_value_records.h"
#include "online/call_handlers/thirty_method_service/id_string_entries.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/strings_container_records.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "online_service30_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace ch = tavo::online::call_handlers;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;

constexpr size_t kHeaderBytes = 2;
constexpr uint32_t kLargestWire = 8192;

class Service30ValuesWorld
    : public tavo::fuzz::Service30FuzzWorld<Service30ValuesWorld, kHeaderBytes> {
 public:
  Service30ValuesWorld() {
    WarmUp([this] {
      for (uint8_t reader = 0; reader < 8; ++reader) {
        const uint8_t kind = static_cast<uint8_t>((reader & 3) | (reader & 4) << 5);
        const uint8_t warm_up[kHeaderBytes + 11] = {kind, 1, 1, 0, 0, 0, 1, 5, 0, 0, 0, 2, 0};
        Run(warm_up, sizeof(warm_up));
      }
    });
  }

  void Script(const uint8_t* data, size_t size) {
    const uint32_t reader = data[0] & 3;
    const bool own_factory = (data[0] & 0x80) != 0;
    const bool filled = (data[1] & 1) != 0;
    tavo::fuzz::InstallService30FuzzFactory(own_factory);
    const auto capacity =
        static_cast<uint32_t>(std::min<size_t>(size - kHeaderBytes, kLargestWire));
    uint32_t held = 0;
    const uint32_t message = tavo::fuzz::PlantHostileStream(blocks_, data + kHeaderBytes, capacity,
                                                            capacity, 0, 0, held);
    const uint32_t place = blocks_.Block(sizeof(tavo::online::strings::LinkedList));
    bool whole = false;
    uint32_t elements = 0;
    switch (reader) {
      case 0:
        FuzzCheck(rc::ConstructU32List(place), "a list is made");
        if (filled) rc::AppendToU32List(place, 7);
        whole = rc::ReadU32List(message, place);
        elements = static_cast<uint32_t>(rc::U32ListValues(place).size());
        FuzzCheck(elements <= held / rc::kU32ListElementWireSize, "no more values than bytes");
        break;
      case 1:
        FuzzCheck(rc::ConstructIdStringList(place), "a list is made");
        if (filled) AppendEntry(place);
        whole = rc::ReadIdStringList(message, place);
        elements = static_cast<uint32_t>(rc::IdStringListEntries(place).size());
        FuzzCheck(elements <= held / rc::kIdStringListElementWireSize,
                  "no more entries than bytes");
        break;
      case 2:
        FuzzCheck(rc::ConstructHolderList(place), "a list is made");
        if (filled) rc::AppendToHolderList(place, 0);
        whole = rc::ReadHolderList(message, place);
        elements = static_cast<uint32_t>(rc::HolderListElements(place).size());
        // An object of the fuzz factory takes at least one byte.
        if (own_factory) FuzzCheck(elements <= held, "no more objects than bytes");
        break;
      default:
        pt::ConstructOwningPointer(place, 0);
        if (filled) {
          const uint8_t one[5] = {1, 9, 0, 0, 0};
          uint32_t one_held = 0;
          pt::FillHolderFromFactory(
              place, tavo::fuzz::PlantHostileStream(blocks_, one, 5, 5, 0, 0, one_held));
        }
        pt::FillHolderFromFactory(place, message);
        break;
    }
    const uint32_t taken = At<fnd::MessageStreamRecord>(message).position;
    FuzzCheck(taken <= held, "a reader reads only the bytes held");
    if (whole && reader != 3 && (reader != 2 || own_factory)) {
      CheckWrittenBack(reader, place, data + kHeaderBytes, taken);
    }
    switch (reader) {
      case 0: rc::DestroyU32List(place); break;
      case 1: rc::DestroyIdStringList(place); break;
      case 2: rc::DestroyHolderList(place); break;
      default: pt::DestroyOwningPointer(place); break;
    }
  }

 private:
  void AppendEntry(uint32_t list) {
    const uint32_t entry = blocks_.Block(sizeof(ch::IdStringEntry));
    ch::ConstructIdStringEntry(entry);
    rc::AppendToIdStringList(list, entry);
    ch::DestroyIdStringEntry(entry);
  }

  // The list written to a new message: its count the one read; the u32 list's bytes and the
  // holder list's size those its read took. (An id-string entry's empty text is read from the
  // count 0 or from 01 00 00 alike: that list keeps only its count.)
  void CheckWrittenBack(uint32_t reader, uint32_t list, const uint8_t* wire, uint32_t taken) {
    const uint32_t out = blocks_.Block(sizeof(fnd::MessageStreamRecord));
    ser::MessageStreamInit(out);
    bool written = false;
    if (reader == 0) written = rc::WriteU32List(out, list);
    if (reader == 1) written = rc::WriteIdStringList(out, list);
    if (reader == 2) written = rc::WriteHolderList(out, list);
    FuzzCheck(written, "a list read whole is written");
    const uint32_t buffer = fnd::MessageStreamGetBuffer(out);
    const uint32_t size = At<fnd::PooledBufferView>(buffer).size;
    const uint32_t bytes = At<fnd::PooledBufferView>(buffer).data;
    FuzzCheck(size >= 4 && At<uint8_t>(bytes) == wire[0] && At<uint8_t>(bytes + 1) == wire[1] &&
                  At<uint8_t>(bytes + 2) == wire[2] && At<uint8_t>(bytes + 3) == wire[3],
              "the count written is the count read");
    // The fuzz factory writes any object's leading byte as 1: the holder list keeps its size.
    if (reader != 1) FuzzCheck(size == taken, "a list written again takes the bytes its read took");
    if (reader == 0) {
      for (uint32_t i = 0; i < size; ++i)
        FuzzCheck(At<uint8_t>(bytes + i) == wire[i], "a list written again gives its bytes back");
    }
    fnd::ResetHeldReference(out);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<Service30ValuesWorld>(data, size);
}
