// The sound script reader on random streams: a memory stream over the input read as a compiled
// script (version, name, header words, flags, child offsets, data block, sound ids), under
// either byte order, and the entry name index and event table built from what it read. A script
// is loaded only with its whole data block; every indexed name lies, terminator included, inside
// the string pool; every event entry is -1 or an entry of the script. Destroying the script
// frees every sound block of the run. Sound blocks come from the checking heap.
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
#include "sound/framework/framework_api.h"
#include "sound/script/script_api.h"
#include "sound/streams/streams_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace streams = tavo::sound::streams;
namespace framework = tavo::sound::framework;
namespace script = tavo::sound::script;
using vdk::guest::At;

// The input: a settings byte (bit 0 the swap flag), then the stream's bytes.
constexpr size_t kHeaderBytes = 1;

// Guest cells: the stream and the shared empty text.
constexpr uint32_t kStream = 0x82C01800;
constexpr uint32_t kEmptyText = 0x82C018B0;

class ScriptReaderWorld : tavo::fuzz::SoundStreamFuzzWorld {
 public:
  ScriptReaderWorld() : SoundStreamFuzzWorld(kEmptyText) {
    // The configuration lives for the whole process, as in the game.
    config_ = streams::kGetSerialConfig();
    kept_blocks_.Note();
  }

  void Run(const uint8_t* input, size_t size) {
    RunInput(size, kHeaderBytes, [&] { Read(input, size); });
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  void Read(const uint8_t* input, size_t size) {
    streams::kSerialConfigSetSwapFlag(config_, input[0] & 1);
    const uint32_t data_size =
        tavo::fuzz::OpenSoundInputStream(blocks_, kStream, input, size, kHeaderBytes);

    const script::SoundScriptPtr object(blocks_.Block(sizeof(script::SoundScript)));
    script::SoundScriptConstruct(object, 0);
    const bool loaded = script::ReadSoundScript(object, kStream);
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());

    const uint32_t block = script::SoundScriptGetData(object);
    FuzzCheck(loaded == (block != 0), "a loaded script has its data block");
    const auto header = object.Field(&script::SoundScript::header);
    const uint32_t block_size = loaded ? static_cast<uint32_t>(object->data_size) : 0;
    for (uint32_t k = 0; loaded && k < script::kScriptSectionCount; ++k) {
      FuzzCheck(!script::ScriptSectionPresent(header, k) ||
                    script::ScriptSectionInside(header, k, block_size),
                "every section of a loaded script lies in its data block");
    }
    CheckIndex(object, block, block_size);
    tavo::fuzz::CheckReaderInsideStream(kStream, data_size);

    streams::kSoundMemoryStreamDestruct(kStream);
    script::SoundScriptDestruct(object);
  }

  // Every indexed name ends inside the string pool; every event entry is -1 or an entry.
  static void CheckIndex(script::SoundScriptPtr object, uint32_t block, uint32_t block_size) {
    const auto header = object.Field(&script::SoundScript::header);
    const uint32_t count = header->entry_count;
    const uint32_t indexed = header->name_index.count;
    FuzzCheck(indexed <= count, "the index names no more entries than there are");
    const bool has_pool =
        script::ScriptSectionInside(header, script::kSectionStringPool, block_size);
    const uint32_t pool = block + header->sections[script::kSectionStringPool].offset;
    const uint32_t pool_size = has_pool ? static_cast<uint32_t>(header->sections[0].size) : 0;
    const uint32_t head = header->name_index.head;
    uint32_t node =
        head != 0 ? framework::SoundTreeBegin(header.Field(&script::SoundScriptHeader::name_index))
                  : 0;
    for (uint32_t steps = 0; head != 0 && node != head && steps <= indexed; ++steps) {
      const uint32_t name = At<vdk::be_u32>(node + 16);
      FuzzCheck(name != 0 && script::TextInArea(pool, pool_size, name - pool) == name,
                "an indexed name lies in the string pool");
      FuzzCheck(At<vdk::be_u32>(node + 20) < count, "an indexed entry exists");
      node = framework::SoundTreeNext(node);
    }
    for (uint32_t e = 0; e < script::kScriptEventCount; ++e) {
      const int32_t entry = header->event_entries[e];
      FuzzCheck(entry == -1 || (entry >= 0 && static_cast<uint32_t>(entry) < count),
                "an event entry is -1 or an entry of the script");
    }
  }

  tavo::fuzz::HeapChecks checks_;
  uint32_t config_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScriptReaderWorld world;
  world.Run(data, size);
  return 0;
}
