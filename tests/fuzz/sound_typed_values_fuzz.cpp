// The typed-value reader on random streams: a memory stream over the input, read value after
// value (as the engine's object readers do) until the reader gives null or a bound is reached,
// under either byte order. Every value read has a type of the tables (a built-in type, the
// sound-id type or a registered named type), is written through its type and deleted;
// the stream's position stays inside the data. The named types a run creates are destroyed at
// its end, so every sound block of the run is freed. Sound blocks come from the checking heap.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_sound_float_tables.h"
#include "fuzz_sound_input_stream.h"
#include "fuzz_sound_memory_stream.h"
#include "fuzz_target.h"
#include "sound/framework/framework_api.h"
#include "sound/streams/streams_api.h"
#include "sound/values/values_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace streams = tavo::sound::streams;
namespace values = tavo::sound::values;
using vdk::guest::At;

// The input: a settings byte (bit 0 the swap flag, bit 1 the mode word 1), then the data.
constexpr size_t kHeaderBytes = 1;
constexpr int kMaxValues = 64;

// Guest cells of the test (the stream codec fixture's scratch range): the read stream, the
// stream values are written to (a memory stream takes no bytes: the
// writers run and read the value), the shared empty text.
constexpr uint32_t kStream = 0x82C01800;
constexpr uint32_t kOutStream = 0x82C01840;
constexpr uint32_t kEmptyText = 0x82C018B0;
constexpr uint32_t kTreeNil = 0x8283757C;
constexpr uint32_t kInvalidId = 0x828879A0;
constexpr uint32_t kOutBytes = 16;

void Put(uint32_t address, uint32_t value) {
  At<vdk::be_u32>(address) = value;
}

class TypedValuesWorld {
 public:
  TypedValuesWorld() {
    tavo::fuzz::InstallFuzzSoundAllocator(world_.base());
    tavo::fuzz::InstallFuzzSoundMemoryStream(kEmptyText);
    Put(kTreeNil + 12, 1);  // the trees' shared nil node is black in the image
    At<vdk::be_u64>(kInvalidId) = 0x00000000FFFFFFFFull;
    tavo::fuzz::PlantSoundFloatTables();
    Put(values::kSoundFloatNamedParameterTable, values::kSoundFloatNamedParameterDelete.kAddress);
    config_ = streams::kGetSerialConfig();
    // What lives for the process: every value type, the registry's map head.
    types_[0] = values::GetIntValueType();
    types_[1] = values::kGetSoundFloatType();
    types_[2] = values::GetStringValueType();
    types_[3] = values::GetBoolValueType();
    types_[4] = values::GetByteValueType();
    types_[5] = values::GetSoundIdValueType();
    registry_ = values::GetNamedValueTypeRegistry();
    out_ = vdk::heap::ProcessHeap()->Allocate(kOutBytes);  // kept for the process
    kept_blocks_.Note();
  }

  void Run(const uint8_t* input, size_t size) {
    blocks_.Begin();
    if (size >= kHeaderBytes) Operate(input, size);
    // The named types of this run go; the registry starts empty again.
    values::NamedValueTypeRegistryDestruct(registry_);
    values::NamedValueTypeRegistryConstruct(registry_);
    kept_blocks_.CheckRunFreed();
    blocks_.End();
  }

 private:
  bool KnownType(uint32_t type) const {
    for (uint32_t t : types_) {
      if (t == type) return true;
    }
    if (At<vdk::be_u32>(type + 4) != values::kValueKindNamed) return false;
    const uint32_t name = values::NamedValueTypeGetName(type);
    return values::FindOrCreateNamedValueType(registry_, name) == type;
  }

  void Operate(const uint8_t* input, size_t size) {
    streams::kSerialConfigSetSwapFlag(config_, input[0] & 1);
    vdk::guest::StackLocal<vdk::be_u32> mode;
    *mode = (input[0] & 2) != 0 ? 1 : 0;
    streams::kSerialConfigSetModeWord(config_, mode.address());
    const uint32_t data_size =
        tavo::fuzz::OpenSoundInputStream(blocks_, kStream, input, size, kHeaderBytes);
    streams::kSoundMemoryStreamConstruct(kOutStream, out_, kOutBytes, 1);
    const uint32_t reader = values::kGetSoundTypedValueReader();
    for (int i = 0; i < kMaxValues; ++i) {
      const uint32_t value = values::kReadTypedValue(reader, kStream);
      const int32_t position = streams::StreamTell(kStream);
      FuzzCheck(position >= 0 && static_cast<uint32_t>(position) <= data_size,
                "the position stays inside the data");
      if (value == 0) break;
      FuzzCheck(!streams::StreamFailed(kStream), "a value only from a whole tag and payload");
      FuzzCheck(KnownType(At<vdk::be_u32>(value + 4)), "the value's type is one of the tables");
      values::kSoundTypedValueWrite(value, kOutStream);
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, value, 1u);
    }
    streams::kSoundMemoryStreamDestruct(kStream);
    streams::kSoundMemoryStreamDestruct(kOutStream);
  }

  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::RunBlocks blocks_;
  uint32_t config_ = 0;
  uint32_t types_[6] = {};
  uint32_t registry_ = 0;
  uint32_t out_ = 0;
  tavo::fuzz::KeptSoundBlocks kept_blocks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TypedValuesWorld world;
  world.Run(data, size);
  return 0;
}
