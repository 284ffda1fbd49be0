// The level load from its files on any level file, snapshot and level settings file: the files
// are written where the level "lv" has them (game:\data\lv\lv.lvl, game:\data\lv.snp,
// game:\data\levels\lv\lv.cfg) and LoadLevelDataFile runs the whole load: the files' checks, the
// level file's header (ApplyLevelFileHeader), the channels, the snapshot's stream and sector
// tables, the sound banks' commits, the sound references of both files
// (ResolveLevelSoundReferences) and the settings file with its material flags
// (FlagListedMaterials). The engine's memory is set up as the start-up leaves it; the background
// render thread, the sound bank lists' reads, the sound folder, the objects' sector set, the
// screen effect and the global database's reset are doubles that only count.
//
// The input: a flags byte (bit 0 a level file, bit 1 a settings file, bit 2 the second channel
// mode, bit 3 a render context), a byte of the loading control bytes +0 (carry-over), +3, +4 and
// +8 (the previous level's file), the level file's and the settings file's lengths (16 bits
// each), the two files, then the snapshot. Checked: the load lock comes back; a refused load
// raises the fatal error once and counts no load; a load that goes on counts one, and with a
// level file (the previous one not kept) stores its header word; no block is written past its
// end or after its free; after the level's channels and slots are released every block is back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "data_file_fuzz_world.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "engine/objects/objects_services_api.h"
#include "fuzz_input.h"
#include "fuzz_target.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "resource/level/level_load_api.h"
#include "resource/level/level_records.h"
#include "script/errors/errors_api.h"
#include "sound/api/engine_api.h"
#include "sound/api/sound_api.h"

namespace {

using tavo::fuzz::Bind;
using tavo::fuzz::FuzzCheck;
namespace game = tavo::engine::game;
namespace helpers = tavo::engine::helpers;
namespace level = tavo::resource::level;
namespace memory = tavo::engine::memory;

constexpr uint32_t kLevelName = 0x82650000;
constexpr uint32_t kControlBytes = 0x82875E08;
constexpr uint32_t kControlByteOffsets[] = {0, 3, 4, 8};
constexpr uint32_t kRenderContextCell = 0x82C42194;
constexpr uint32_t kRenderContext = 0x82700000;
// Where the level file's header word goes when the previous level's file is not kept.
constexpr uint32_t kLevelHeaderWord =
    game::EngineStateFieldAddress(offsetof(game::EngineStateBlock, view_parameter_records));
constexpr size_t kHeaderBytes = 6;
constexpr size_t kMaxFile = 0x40000;

int g_errors = 0;
void RaiseError(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  ++g_errors;
}
void ClearError(uint32_t) {}
void DebugText(uint32_t) {}
void Nothing() {}
void IgnoreWord(uint32_t) {}
void IgnoreChannel(uint8_t) {}
void IgnoreCommand(uint32_t, uint32_t) {}
uint32_t ResetDatabase() {
  return 0;
}

// The element sizes of the stream types the level loaders read.
constexpr std::pair<uint32_t, uint16_t> kStreamTypeSizes[] = {
    {80, 12},  {106, 12}, {107, 12}, {111, 1}, {185, 20}, {192, 16}, {195, 12}, {200, 8}, {208, 8},
    {210, 12}, {212, 12}, {215, 8},  {218, 8}, {226, 84}, {229, 8},  {230, 4},  {241, 4}};

class LevelFileWorld : public tavo::fuzz::DataFileFuzzWorld {
 public:
  LevelFileWorld() : DataFileFuzzWorld("tavo_fuzz_level_file_") {
    uint8_t* const base = guest_.base();
    namespace errors = tavo::script::errors;
    Bind<&RaiseError>(base, errors::kRaiseError.kAddress);
    Bind<&ClearError>(base, errors::kClearError.kAddress);
    Bind<&DebugText>(base, errors::kDebugOutputString.kAddress);
    namespace core = tavo::render::core;
    Bind<&Nothing>(base, core::kStartBackgroundRenderThread.kAddress);
    Bind<&IgnoreCommand>(base, core::kSendBackgroundRenderCommand.kAddress);
    Bind<&IgnoreChannel>(base, core::kSetRenderMemoryChannel.kAddress);
    Bind<&IgnoreWord>(base, core::kRendererStubB.kAddress);
    namespace sound = tavo::sound::api;
    Bind<&IgnoreWord>(base, sound::kSetSoundDataPathAndLanguage.kAddress);
    Bind<&IgnoreWord>(base, sound::kLoadSoundBankList.kAddress);
    Bind<&ResetDatabase>(base, sound::kResetGlobalSoundDatabase.kAddress);
    Bind<&Nothing>(base, tavo::engine::objects::kClearModelKindSet.kAddress);
    Bind<&IgnoreWord>(base, tavo::render::context::kConfigureScreenEffect.kAddress);
    for (const auto& [type, bytes] : kStreamTypeSizes)
      vdk::guest::At<vdk::be_u16>(0x8283E110 + 2 * type) = bytes;
    vdk::guest::WriteString(0x820165A4, "sndbankX", 16);
    vdk::guest::WriteString(kLevelName, "lv", 4);
    // The data files from the default root; the settings file from the data path the start-up
    // leaves.
    SetRootPath("game:\\data\\");
    *level::kUseDataRootPath = 0;
    // The engine's memory as the start-up sets it up.
    *memory::kHeapModule = errors::kUnregisteredModule;
    *memory::kEngineModule = errors::kUnregisteredModule;
    *memory::kHeapModule = errors::kInitErrorRecords();
    memory::kInitHeapManager(10);
    memory::kInitEngineMemory();
    memory::kSetupChannel0(0x1000);
    memory::kSelectChannelPair0();
    memory::kSetupChannel1(0x1000);
    memory::kSetupChannel8(0x1000);
    live_ = vdk::heap::ProcessHeap()->Stats().live_blocks;
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    tavo::fuzz::FuzzInput in(data, std::min(size, kHeaderBytes));
    const uint8_t flags = in.Byte();
    const uint8_t control = in.Byte();
    const size_t level_bytes = in.Byte() << 8 | in.Byte();
    const size_t settings_bytes = in.Byte() << 8 | in.Byte();
    size_t at = std::min(size, kHeaderBytes);
    const auto take = [&](size_t wanted) {
      const size_t n = std::min({wanted, size - at, kMaxFile});
      std::string bytes(reinterpret_cast<const char*>(data) + at, n);
      at += n;
      return bytes;
    };
    const std::string level_file = take(level_bytes);
    const std::string settings = take(settings_bytes);
    const std::string snapshot = take(size - at);
    Write("data/lv/lv.lvl", (flags & 1) != 0 ? &level_file : nullptr);
    Write("data/levels/lv/lv.cfg", (flags & 2) != 0 ? &settings : nullptr);
    Write("data/lv.snp", &snapshot);
    SetMode((flags & 4) != 0 ? 2 : 1);
    vdk::guest::At<vdk::be_u32>(kRenderContextCell) = (flags & 8) != 0 ? kRenderContext : 0;
    for (uint32_t k = 0; k < 9; ++k)
      vdk::guest::At<vdk::be_u8>(kControlBytes + k) = 0;
    for (uint32_t k = 0; k < 4; ++k) {
      vdk::guest::At<vdk::be_u8>(kControlBytes + kControlByteOffsets[k]) =
          static_cast<uint8_t>((control >> k) & 1);
    }
    const bool previous = game::kGetLoadingFrameByte() != 0;
    vdk::guest::At<vdk::be_u32>(kLevelHeaderWord) = 0xEEEEEEEE;
    const uint32_t loads = level::kLoaderWords->load_count;
    const int errors = g_errors;

    level::kLoadLevelDataFile(kLevelName);

    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(LockBalanced(), "the load lock is left as it was taken");
    const bool refused = g_errors != errors;
    FuzzCheck(!refused || g_errors == errors + 1, "a refused load raises its error once");
    FuzzCheck(level::kLoaderWords->load_count == loads + (refused ? 0u : 1u),
              "a load is counted when it goes on");
    const uint32_t file_slot = (flags & 4) != 0 ? 2 : 3;
    const uint32_t file_base = helpers::kModuleBaseTable[static_cast<int32_t>(file_slot)];
    if (!refused && !previous && (flags & 1) != 0 && file_base != 0) {
      FuzzCheck(
          vdk::guest::At<vdk::be_u32>(kLevelHeaderWord) == vdk::guest::At<vdk::be_u32>(file_base),
          "the level file's header word is stored");
    }

    memory::ReleaseChannelPair1();
    memory::ReleaseChannelPair2();
    memory::ReleaseChannelPair3();
    for (uint32_t slot = 1; slot < helpers::kModuleSlots; ++slot)
      helpers::ReleaseBlockSlot(slot);
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(heap.Stats().live_blocks == live_, "every block of the level is back");
    checks_.AfterRun(heap);
  }

 private:
  uint64_t live_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<LevelFileWorld>(data, size);
}
