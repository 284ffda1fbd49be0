// The readers of the keyed selector, the random selector, the target link and the sound index
// entry on random streams: the first byte picks the class (bits 0 and 1), the byte order (bit 2)
// and, for the index entry, the format version (bits 3 and 4: 1 to 4), the rest is a memory
// stream the class's reader takes. The entries read are whole (each with a reference the id
// registry counts), never more than the stream's bytes could hold; picks and queries on what was
// read stay inside it; deleting the object and emptying the id registry frees every sound block
// of the run. Sound blocks come from the checking heap.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_sound_input_stream.h"
#include "fuzz_sound_memory_stream.h"
#include "fuzz_target.h"
#include "motion/animation/sound/sound_glue_api.h"
#include "sound/framework/framework_api.h"
#include "sound/framework/framework_records.h"
#include "sound/objects/objects_api.h"
#include "sound/streams/streams_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace streams = tavo::sound::streams;
namespace framework = tavo::sound::framework;
namespace objects = tavo::sound::objects;
using vdk::guest::At;

constexpr size_t kHeaderBytes = 1;
constexpr uint32_t kStream = 0x82C01800;
constexpr uint32_t kEmptyText = 0x82C018B0;
constexpr uint32_t kCells = 0x82C01900;  // query cells: target, found, missing, an id

void Put(uint32_t address, uint32_t value) {
  At<vdk::be_u32>(address) = value;
}

// The slots the run plants of each class's table: 0 delete, 1 class record, 4 set the id, 7 make
// an instance (the selectors: one that names itself is its own target).
struct ClassTable {
  uint32_t table, remove, class_entry, make_instance;
};
constexpr ClassTable kTables[] = {
    {objects::kSoundKeyedSelectorTable, objects::kSoundKeyedSelectorDelete.kAddress,
     objects::kSoundKeyedSelectorGetClassEntry.kAddress,
     objects::kSoundKeyedSelectorCreateInstance.kAddress},
    {objects::kSoundRandomSelectorTable, objects::kSoundRandomSelectorDelete.kAddress,
     objects::kSoundRandomSelectorGetClassEntry.kAddress,
     objects::kSoundRandomSelectorCreateInstance.kAddress},
    {objects::kSoundTargetLinkTable, objects::kSoundTargetLinkDelete.kAddress,
     objects::kSoundTargetLinkGetClassEntry.kAddress, 0},
};

class SelectorObjectsWorld : tavo::fuzz::SoundStreamFuzzWorld {
 public:
  SelectorObjectsWorld() : SoundStreamFuzzWorld(kEmptyText) {
    // Image data the classes read: the invalid id and its null record, the trees' black nil
    // node, the float constants, the weight scale.
    At<vdk::be_u64>(framework::kSoundInvalidId.address()) = 0x00000000FFFFFFFFull;
    Put(framework::kSoundNullIdRecord.address(), 0);
    At<vdk::be_u64>(framework::kSoundNullIdRecord.address() + 4) = 0x00000000FFFFFFFFull;
    Put(framework::kSoundNullIdRecord.address() + 12, 0);
    Put(0x8283757C + 12, 1);
    At<vdk::be_f32>(0x82005388) = 1.0f;
    At<vdk::be_f32>(0x82005390) = 0.0f;
    At<vdk::be_f64>(0x820036A8) = 1000.0;
    for (const ClassTable& c : kTables) {
      Put(c.table, c.remove);
      Put(c.table + 4, c.class_entry);
      Put(c.table + 16, framework::kRegisteredSoundObjectSetId.kAddress);
      Put(c.table + 28, c.make_instance);
    }
    Put(objects::kSoundKeyedSelectorClass.address() + 32, 1);
    Put(objects::kSoundRandomSelectorClass.address() + 32, 1);
    Put(objects::kSoundTargetLinkClass.address() + 32, 2);
    config_ = streams::kGetSerialConfig();
    // The id registry lives for the process, as in the game; a reference taken and given back
    // makes the tree lock its removals use. What the runs add to it they give back.
    const auto registry = framework::kGetSoundIdRegistry();
    framework::SoundIdRegistryEnable(registry);
    At<vdk::be_u64>(kCells + 16) = 0x0000000100000001ull;
    framework::kSoundRefRelease(
        framework::kSoundRefAddRef(registry, vdk::GuestPtr<framework::SoundId>(kCells + 16)));
    kept_blocks_.Note();
  }

  void Run(const uint8_t* input, size_t size) {
    RunInput(size, kHeaderBytes, [&] { Read(input, size); });
  }

 private:
  void Read(const uint8_t* input, size_t size) {
    streams::kSerialConfigSetSwapFlag(config_, (input[0] >> 2) & 1);
    const uint32_t data_size =
        tavo::fuzz::OpenSoundInputStream(blocks_, kStream, input, size, kHeaderBytes);

    switch (input[0] & 3) {
      case 0:
        Keyed(data_size);
        break;
      case 1:
        Random(data_size);
        break;
      case 2:
        Link();
        break;
      default:
        IndexEntry(1 + ((input[0] >> 3) & 3));
        break;
    }
    tavo::fuzz::CheckReaderInsideStream(kStream, data_size);
    streams::kSoundMemoryStreamDestruct(kStream);
  }

  // Both selectors: no more entries than 12-byte stored entries fit in the stream, each with a
  // counted reference.
  static void CheckEntries(uint32_t count, uint32_t entries, uint32_t reference_offset,
                           uint32_t data_size) {
    FuzzCheck(count <= data_size / 12, "no more entries than the stream could hold");
    FuzzCheck(count == 0 || entries != 0, "entries have an array");
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t record = At<vdk::be_u32>(entries + 8 * i + reference_offset);
      FuzzCheck(record != 0, "every entry refers to a record");
    }
  }

  void Keyed(uint32_t data_size) {
    const uint32_t s = objects::kSoundKeyedSelectorCreate();
    if (s == 0) return;
    objects::kSoundKeyedSelectorRead(s, kStream);
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    const vdk::GuestPtr<objects::SoundKeyedSelector> p(s);
    CheckEntries(p->entry_count, p->entries, 0, data_size);
    for (uint32_t key : {0u, 1u, 0xFFFFFFFFu})
      FuzzCheck(objects::kSoundKeyedSelectorCreateInstance(s, key) == 0,
                "nothing but the selector itself is loaded, so no instance");
    objects::kSoundKeyedSelectorDelete(s, 1);
  }

  void Random(uint32_t data_size) {
    const uint32_t s = objects::kSoundRandomSelectorCreate();
    if (s == 0) return;
    objects::kSoundRandomSelectorRead(s, kStream);
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    const vdk::GuestPtr<objects::SoundRandomSelector> p(s);
    CheckEntries(p->entry_count, p->entries, 4, data_size);
    for (int pick = 0; pick < 3; ++pick)
      FuzzCheck(objects::kSoundRandomSelectorCreateInstance(s) == 0,
                "nothing but the selector itself is loaded, so no instance");
    FuzzCheck(p->entry_count == 0 || p->last_index < p->entry_count,
              "the last index names an entry");
    objects::kSoundRandomSelectorDelete(s, 1);
  }

  void Link() {
    const uint32_t l = objects::kSoundTargetLinkCreate();
    if (l == 0) return;
    objects::kSoundTargetLinkRead(l, kStream);
    Put(kCells + 4, 1);
    Put(kCells + 8, 1);
    objects::kSoundTargetLinkQuery(l, kCells, kCells + 4, kCells + 16, kCells + 8);
    // Nothing is loaded but the link itself, which a link naming its own id finds.
    const bool names_itself =
        framework::kSoundRefGetObject(
            l + static_cast<uint32_t>(offsetof(objects::SoundTargetLink, target))) == l;
    FuzzCheck(At<vdk::be_u32>(kCells + 4) == (names_itself ? 1u : 0u),
              "nothing is loaded, so nothing but the link itself is found");
    objects::kSoundTargetLinkDelete(l, 1);
  }

  // The entry owns what it read (name, list); releasing both leaves no block.
  void IndexEntry(uint32_t version) {
    const uint32_t entry = blocks_.Block(sizeof(objects::SoundIndexEntry));
    *objects::kSoundIndexReadVersion = version;
    objects::kSoundIndexEntryInit(entry);
    objects::kSoundIndexEntryRead(entry, kStream);
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    const vdk::GuestPtr<objects::SoundIndexEntry> e(entry);
    FuzzCheck(e->preload <= 1, "the preload flag reads as 0 or 1");
    FuzzCheck(version >= 2 || e->related_ids.ids == 0, "version 1 carries no list");
    framework::kSoundStringRelease(e.Field(&objects::SoundIndexEntry::name));
    framework::kSoundStringRelease(e.Field(&objects::SoundIndexEntry::extra_string));
    objects::kSoundLocalizedIdListClear(e.Field(&objects::SoundIndexEntry::related_ids).address());
  }

  uint32_t config_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SelectorObjectsWorld world;
  world.Run(data, size);
  return 0;
}
