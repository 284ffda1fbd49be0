// The prototype registry's reader of tagged data objects on a received message as a hostile peer
// leaves it (any size word, a position that may stand past the bytes, the error flag possibly
// set), against a registry holding the id record, the id-name record and the opaque fallback. A
// read never takes the position past the bytes held (nor back into them); a name that does not
// arrive makes no object and nothing after its count is read; otherwise the object made is of
// the class registered under the name read, or the opaque record reporting that name; an object
// read from a sound message writes back to bytes that read and write again to the same bytes.
// Every block a run made is given back.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/client_proxies/value_records/byte_content_records.h"
#include "online/client_proxies/prototypes/prototype_registry.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

// Input: the error flag (1), the size word (4), the position word (4), the wire.
constexpr size_t kHeaderBytes = 9;
constexpr uint32_t kLargestWire = 8192;

class TaggedObjectsWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  TaggedObjectsWorld() {
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    BeginRun();
    registry_ = cr::FrameworkNew(12, cr::kNoSourceFile, 0);
    cp::ConstructPrototypeRegistry(registry_);
    FuzzCheck(cp::RegisterPrototype(registry_, pt::ConstructIdValue(New(16))), "id record");
    FuzzCheck(cp::RegisterPrototype(registry_, pt::ConstructIdNameValue(New(24))), "id-name record");
    FuzzCheck(cp::RegisterPrototype(registry_, cp::ConstructOpaqueRecord(New(28))), "fallback");
    blocks_.End(false);
    // One sound object of each class, so what the pools make once is there.
    WarmUp([&] {
      for (const char* name : {"framework id record", "framework id name record", "x"}) {
        std::vector<uint8_t> wire(kHeaderBytes, 0);
        wire[1] = 0xFF;  // the size word's top bit: every byte
        const std::string text(name);
        wire.push_back(static_cast<uint8_t>(text.size() + 1));
        wire.push_back(0);
        wire.insert(wire.end(), text.begin(), text.end());
        for (uint8_t b : {0, 16, 0, 0, 0, 12, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 0, 0x61, 0})
          wire.push_back(b);
        Run(wire.data(), wire.size());
      }
    });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Read(d, n); });
  }

 private:
  static uint32_t New(uint32_t size) { return cr::FrameworkNew(size, cr::kNoSourceFile, 0); }

  static std::string TypeName(uint32_t record, tavo::fuzz::RunBlocks& blocks) {
    const uint32_t name = blocks.Block(4);
    At<vdk::be_u32>(name) = 0;
    pt::RecordTypeName(name, record);
    std::string text;
    const uint32_t chars = At<vdk::be_u32>(name);
    for (uint32_t at = chars; chars != 0 && At<uint8_t>(at) != 0; ++at) text.push_back(char(At<uint8_t>(at)));
    str::StringDestroy(name);
    return text;
  }

  void Read(const uint8_t* data, size_t size) {
    const uint8_t* wire = data + kHeaderBytes;
    const auto capacity = static_cast<uint32_t>(std::min<size_t>(size - kHeaderBytes, kLargestWire));
    uint32_t held = 0;
    const uint32_t stream = tavo::fuzz::PlantHostileStream(
        blocks_, wire, capacity, tavo::fuzz::InputWord(data + 1), tavo::fuzz::InputWord(data + 5),
        data[0], held);
    const uint32_t before = At<fnd::MessageStreamRecord>(stream).position;
    const bool flagged = At<fnd::MessageStreamRecord>(stream).error != 0;

    const uint32_t out = blocks_.Block(4);
    cp::ReadDataObject(registry_, stream, out);
    const uint32_t after = At<fnd::MessageStreamRecord>(stream).position;
    FuzzCheck(after >= std::min(before, held), "a read never moves back into the bytes");
    FuzzCheck(after <= std::max(before, held), "a read stays inside the bytes held");
    const uint32_t object = At<vdk::be_u32>(out);
    if (object == 0) {
      // Only a name that did not arrive makes nothing, and nothing after its count is read.
      FuzzCheck(At<fnd::MessageStreamRecord>(stream).error != 0, "the fallback serves every name");
      FuzzCheck(after <= before + 2, "nothing read past the name's count");
      return;
    }
    const uint32_t table = At<vdk::be_u32>(object);
    FuzzCheck(table == pt::IdValueTable() || table == pt::IdNameValueTable() ||
                  table == cp::OpaqueTable(),
              "a class of the registry");
    if (At<fnd::MessageStreamRecord>(stream).error == 0 && !flagged) RoundTrip(object);
    pt::DeleteRecord(object, 1);
  }

  // A sound object writes to bytes that read back to an object that writes the same bytes.
  void RoundTrip(uint32_t object) {
    const uint32_t first = blocks_.Block(sizeof(fnd::MessageStreamRecord));
    const uint32_t second = blocks_.Block(sizeof(fnd::MessageStreamRecord));
    ser::MessageStreamInit(first);
    ser::MessageStreamInit(second);
    cp::WriteDataObject(registry_, first, object);
    const uint32_t out = blocks_.Block(4);
    cp::ReadDataObject(registry_, first, out);
    const uint32_t copy = At<vdk::be_u32>(out);
    FuzzCheck(copy != 0 && At<vdk::be_u32>(copy) == At<vdk::be_u32>(object), "the same class");
    FuzzCheck(TypeName(copy, blocks_) == TypeName(object, blocks_), "the same type name");
    cp::WriteDataObject(registry_, second, copy);
    FuzzCheck(tavo::fuzz::StreamBytes(first) == tavo::fuzz::StreamBytes(second), "the copy writes the same bytes");
    pt::DeleteRecord(copy, 1);
    fnd::ResetHeldReference(first);
    fnd::ResetHeldReference(second);
  }

  uint32_t registry_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<TaggedObjectsWorld>(data, size);
}
