// Data modules as game data or a mod may hold them: a data file and a fix-up file of any bytes
// (counts, kinds, offsets), loaded into a slot of the input's choice beside a module already
// loaded in slot 1, looked up and unloaded in either mode. Every engine block is a checking-heap
// block of exactly its size: no fix-up, link or undo may write past a block or into one that was
// freed; the run unloads everything, frees every block and checks the heap.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "engine/memory/memory_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace helpers = tavo::engine::helpers;
namespace game = tavo::engine::game;

// The set is shared by the two engine hooks, which are plain functions with no world to hold it.
// It outlives a run, so Run ends by checking that it is empty; otherwise a leftover would carry
// into the next input.
std::set<uint32_t>& EngineBlocks() {
  static std::set<uint32_t> blocks;
  return blocks;
}
// A request for 0 bytes gets a block of 1, and a failed allocation returns 0 without being
// recorded. Both values of the second argument are served from the process heap.
uint32_t EngineAlloc(uint32_t size, uint32_t /*use_second*/) {
  const uint32_t block = vdk::heap::ProcessHeap()->AllocateZeroed(1, size == 0 ? 1 : size);
  if (block != 0) EngineBlocks().insert(block);
  return block;
}
// Takes the address of the cell that holds the block, not the block itself, and clears that cell
// afterwards. A cell holding 0 is accepted. Erasing from the set must remove exactly one entry, so
// a second free or an address inside a block stops the run before the heap is asked.
void EngineFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t /*use_second*/) {
  const uint32_t block = *block_ref;
  FuzzCheck(block == 0 || EngineBlocks().erase(block) == 1, "the code frees a block it was given");
  if (block != 0) FuzzCheck(vdk::heap::ProcessHeap()->Free(block), "the code frees a live block");
  *block_ref = 0;
}

// Globals because the hooks below take no context; Run sets both before its first load.
uint32_t mode = 1;
uint8_t control = 0;
void NoLock() {}
uint32_t AltChannelMode() { return mode; }
uint8_t LoadingControlByte() { return control; }
// Returns to its caller, so a reported file error does not end the run.
void FatalFileError(uint32_t /*message*/) {}
void SelectModuleChannel() {}

constexpr uint32_t kStrings = 0x82650000;
// Two result words for the address lookup, at +0 and +4.
constexpr uint32_t kCells = 0x82651000;

class DataModuleWorld {
 public:
  DataModuleWorld() : folder_("tavo_data_module_fuzz_") {
    uint8_t* const base = guest_.base();
    using tavo::engine::memory::kEngineAlloc;
    using tavo::engine::memory::kEngineFree;
    vdk::runtime::WriteFunctionTable(base, kEngineAlloc.kAddress,
                                     vdk::guest::HostFunction<&EngineAlloc>());
    vdk::runtime::WriteFunctionTable(base, kEngineFree.kAddress,
                                     vdk::guest::HostFunction<&EngineFree>());
    vdk::runtime::WriteFunctionTable(base, game::kEnterLoadLock.kAddress,
                                     vdk::guest::HostFunction<&NoLock>());
    vdk::runtime::WriteFunctionTable(base, game::kLeaveLoadLock.kAddress,
                                     vdk::guest::HostFunction<&NoLock>());
    vdk::runtime::WriteFunctionTable(base, game::kGetAltChannelMode.kAddress,
                                     vdk::guest::HostFunction<&AltChannelMode>());
    vdk::runtime::WriteFunctionTable(base, game::kGetLoadingControlByte.kAddress,
                                     vdk::guest::HostFunction<&LoadingControlByte>());
    vdk::runtime::WriteFunctionTable(base, game::kShowFatalFileError.kAddress,
                                     vdk::guest::HostFunction<&FatalFileError>());
    vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kSelectChannel8.kAddress,
                                     vdk::guest::HostFunction<&SelectModuleChannel>());
    std::filesystem::create_directories(folder_.path() / "game");
    vdk::files::DataRoots roots;
    roots.game_data = folder_.path() / "game";
    roots.user_data = folder_.path() / "user";
    roots.cache = folder_.path() / "cache";
    vdk::files::FileSystem::Get().Configure(roots);
    vdk::guest::WriteString(0x8209DE0C, ".dat", 8);
    vdk::guest::WriteString(0x8209DDF0, ".fix", 8);
    vdk::guest::WriteString(0x82010240, "%s%s", 8);
    vdk::guest::WriteString(0x82875AE0, "game:\\", 8);
    // These names have to agree with the files written to the game folder: "game:\m" with ".dat"
    // is m.dat there.
    vdk::guest::WriteString(kStrings, "game:\\base", 16);
    vdk::guest::WriteString(kStrings + 0x20, "game:\\m", 16);
    // The module the input's links may reach: four words in slot 1.
    Write("base.dat", std::string(4, '\0') + std::string(16, '\x11'));
    // The base pair is written once; Run rewrites only m.dat and m.fix.
    Write("base.fix", std::string(4, '\0'));
  }

  void Run(const uint8_t* data, size_t size) {
    size_t at = 0;
    // Reads past the end give 0, so even an empty input makes a full run.
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const uint8_t choice = byte();
    // Bit 0 picks mode 1 or 2, bit 1 the control byte, and bit 2 the unload order further down. A
    // choice of 5 gives mode 2, control 0 and the base module unloaded first.
    mode = 1 + (choice & 1);
    control = (choice >> 1) & 1;
    const uint8_t slot_byte = byte();
    // A byte of 25 gives slot 1, where the base module already sits; 240 gives 480 and 255 gives
    // 495.
    const uint32_t slot = slot_byte < 240 ? slot_byte % 12 : 240 + slot_byte;  // some past 249
    const size_t data_length = (static_cast<size_t>(byte()) << 8 | byte()) % (size + 1);
    const size_t rest = at < size ? size - at : 0;
    // The length is at most size, but the header bytes are already used, so it is cut to what
    // remains. With 10 bytes of input and a length of 9, 6 remain: all go to the data file and the
    // fix-up file is empty.
    const size_t split = data_length < rest ? data_length : rest;
    Write("m.dat", std::string(reinterpret_cast<const char*>(data + at), split));
    Write("m.fix", std::string(reinterpret_cast<const char*>(data + at + split), rest - split));

    FuzzCheck(helpers::kLoadModuleSlot(kStrings, 1) != 0, "the base module loads");
    const uint32_t loaded = helpers::kLoadModuleSlot(kStrings + 0x20, slot);
    // A refused load is a valid outcome; only a non-zero result has to meet the checks.
    if (loaded != 0) {
      FuzzCheck(slot < helpers::kModuleSlots, "only a slot of the table is loaded");
      const helpers::LoadedBlock block = helpers::FindLoadedBlock(loaded);
      FuzzCheck(block.found && block.offset == 0, "the module is found at its base");
    }
    // Checked before unloading, so damage done by the load shows up here and not as a fault of the
    // undo.
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    // Only exercised, its results are not compared. After a refused load the address looked up is
    // 2.
    helpers::kFindModuleByAddress(loaded + 2, vdk::GuestPtr<vdk::be_u32>(kCells),
                                  vdk::GuestPtr<vdk::be_u32>(kCells + 4));
    // Either module may go first, so links are undone with their target present or already gone.
    // Unloading must also cope with a slot that is empty, as when both are slot 1, or past the
    // table.
    if ((choice & 4) != 0) {
      helpers::kUnloadModuleSlot(1);
      helpers::kUnloadModuleSlot(slot);
    } else {
      helpers::kUnloadModuleSlot(slot);
      helpers::kUnloadModuleSlot(1);
    }
    for (uint32_t s = 0; s < helpers::kModuleSlots; ++s)
      FuzzCheck(helpers::kModuleBaseTable[static_cast<int32_t>(s)] == 0, "every slot is empty");
    FuzzCheck(EngineBlocks().empty(), "every engine block is freed");
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  // Truncation keeps the tail of a longer file from an earlier run out of this one, and the stream
  // closes on return, before the load reads it.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(folder_.path() / "game" / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::TempFolder folder_;
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept for all later ones, so each run has to leave the slots and
  // blocks empty.
  static DataModuleWorld world;
  world.Run(data, size);
  return 0;
}
