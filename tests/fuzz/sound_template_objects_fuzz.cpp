// The emitter template's and the data template's readers on random streams: a memory stream over
// the input read into a new template of the class the first byte chooses, under the byte order
// it chooses; then the template is written to a second stream and deleted. A data template that
// says it holds data has a block no larger than the stream; the reader's position stays inside
// the data; every sound block of the run is freed. Sound blocks come from the checking heap.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_sound_float_tables.h"
#include "fuzz_sound_input_stream.h"
#include "fuzz_sound_memory_stream.h"
#include "fuzz_target.h"
#include "sound/framework/framework_api.h"
#include "sound/objects/objects_api.h"
#include "sound/streams/streams_api.h"
#include "sound/values/values_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace framework = tavo::sound::framework;
namespace objects = tavo::sound::objects;
namespace streams = tavo::sound::streams;
namespace values = tavo::sound::values;
using vdk::guest::At;

// The input: a settings byte (bit 0 the class: emitter or data template, bit 1 the swap flag,
// bit 2 the mode word 1), then the stream's bytes.
constexpr size_t kHeaderBytes = 1;

constexpr uint32_t kStream = 0x82C01800;
constexpr uint32_t kOutStream = 0x82C01840;
constexpr uint32_t kEmptyText = 0x82C018B0;
constexpr uint32_t kOutBytes = 256;
constexpr uint32_t kInvalidId = 0x828879A0;

void Put(uint32_t address, uint32_t value) {
  At<vdk::be_u32>(address) = value;
}

// The parameter registry the emitter template stores (its owner is not part of this target).
uint32_t ParameterRegistry() {
  return 0x82C01900;
}

// The class tables: slot 0 delete, 1 class record, 4 set id.
void PlantClassTable(uint32_t table, uint32_t remove, uint32_t record) {
  Put(table, remove);
  Put(table + 4, record);
  Put(table + 16, framework::kRegisteredSoundObjectSetId.kAddress);
}

class TemplateObjectsWorld {
 public:
  TemplateObjectsWorld() {
    uint8_t* base = world_.base();
    tavo::fuzz::InstallFuzzSoundAllocator(base);
    tavo::fuzz::InstallFuzzSoundMemoryStream(kEmptyText);
    vdk::runtime::WriteFunctionTable(base, 0x8215DF40,
                                     vdk::guest::HostFunction<&ParameterRegistry>());
    Put(framework::kSoundTreeNil.address() + 12, 1);  // black
    At<vdk::be_u64>(kInvalidId) = 0x00000000FFFFFFFFull;
    // The empty references' record, as the game's start-up fills it: the invalid id, never
    // counted. Left zero it would read as the record of id 0 and be counted and removed.
    framework::kSoundNullIdRecordInit();
    PlantClassTable(objects::kSoundEmitterTemplateTable,
                    objects::kSoundEmitterTemplateDelete.kAddress,
                    objects::kSoundEmitterTemplateGetClassEntry.kAddress);
    PlantClassTable(objects::kSoundDataTemplateTable, objects::kSoundDataTemplateDelete.kAddress,
                    objects::kSoundDataTemplateGetClassEntry.kAddress);
    Put(objects::kSoundEmitterTemplateClass.address() + 32, objects::kSoundEmitterTemplateVersion);
    Put(objects::kSoundDataTemplateClass.address() + 32, objects::kSoundDataTemplateVersion);
    tavo::fuzz::PlantSoundFloatTables();
    config_ = streams::kGetSerialConfig();
    // What lives for the process: the id registry, the tree lock, the value types, the named
    // type registry, the output buffer.
    framework::kGetSoundIdRegistry();
    framework::SoundTreeLockLeave(framework::SoundTreeLockEnter());
    values::GetIntValueType();
    values::kGetSoundFloatType();
    values::GetStringValueType();
    values::GetBoolValueType();
    values::GetByteValueType();
    values::GetSoundIdValueType();
    registry_ = values::GetNamedValueTypeRegistry();
    out_ = vdk::heap::ProcessHeap()->Allocate(kOutBytes);
    kept_blocks_.Note();
  }

  void Run(const uint8_t* input, size_t size) {
    blocks_.Begin();
    if (size >= kHeaderBytes) Read(input, size);
    values::NamedValueTypeRegistryDestruct(registry_);
    values::NamedValueTypeRegistryConstruct(registry_);
    kept_blocks_.CheckRunFreed();
    blocks_.End();
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  void Read(const uint8_t* input, size_t size) {
    const bool data_class = (input[0] & 1) != 0;
    streams::kSerialConfigSetSwapFlag(config_, (input[0] >> 1) & 1);
    vdk::guest::StackLocal<vdk::be_u32> mode;
    *mode = (input[0] & 4) != 0 ? 1 : 0;
    streams::kSerialConfigSetModeWord(config_, mode.address());
    const uint32_t data_size =
        tavo::fuzz::OpenSoundInputStream(blocks_, kStream, input, size, kHeaderBytes);
    streams::kSoundMemoryStreamConstruct(kOutStream, out_, kOutBytes, 1);

    uint32_t object = 0;
    if (data_class) {
      object = objects::kSoundDataTemplateCreate();
      FuzzCheck(object != 0, "a data template is made");
      const vdk::GuestPtr<objects::SoundDataTemplate> t{object};
      const bool loaded = objects::ReadSoundDataTemplate(t, kStream);
      // A record cut short or refused in its references keeps the data it read.
      FuzzCheck(!loaded || t->has_data != 0, "a loaded data template has data");
      FuzzCheck(t->has_data == 0 || t->data != 0, "loaded data lies in a block");
      FuzzCheck(t->has_data == 0 || objects::kSoundDataTemplateGetDataSize(object) <= data_size,
                "the data block is no larger than the stream");
      objects::kSoundDataTemplateWrite(object, kOutStream);
    } else {
      object = objects::kSoundEmitterTemplateCreate();
      FuzzCheck(object != 0, "an emitter template is made");
      objects::ReadSoundEmitterTemplate(vdk::GuestPtr<objects::SoundEmitterTemplate>{object},
                                        kStream);
      objects::kSoundEmitterTemplateWrite(object, kOutStream);
    }
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    tavo::fuzz::CheckReaderInsideStream(kStream, data_size);
    streams::ClearStreamFailure(kStream);
    streams::ClearStreamFailure(kOutStream);
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
    streams::kSoundMemoryStreamDestruct(kStream);
    streams::kSoundMemoryStreamDestruct(kOutStream);
  }

  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::RunBlocks blocks_;
  tavo::fuzz::HeapChecks checks_;
  uint32_t config_ = 0;
  uint32_t registry_ = 0;
  uint32_t out_ = 0;
  tavo::fuzz::KeptSoundBlocks kept_blocks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TemplateObjectsWorld world;
  world.Run(data, size);
  return 0;
}
