// Loading and unloading a relocatable data module. The data file holds the count of links and
// the module; the fix-up file the offsets to relocate inside the module and the links that make
// words of loaded modules point into one another. Every patched word of another module is kept
// in the slot's undo log and put back when the slot is unloaded.
//
// The files come from the game data and mods: counts are bounded by the fix-up file, a fix-up or
// link patches only a word inside a loaded module and points only into one, and a module that
// cannot be loaded whole leaves its slot empty. Loading a slot that holds a module unloads that
// module first, so no undo log is lost.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/files/unbuffered_io.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/game/game_api.h"
#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_internal.h"
#include "engine/helpers/helpers_records.h"
#include "engine/memory/memory_api.h"

namespace tavo::engine::helpers {

namespace {

// Room for a module path (a name and an extension, or the folder's path of it).
inline constexpr uint32_t kPathCapacity = 512;
inline constexpr int32_t kOpenFlags = vdk::files::kOpenBinary;

// The slot a kind names: kinds 2 and 3 follow the alternate channel mode, the others are slots.
uint32_t SlotOfKind(uint32_t kind, uint32_t mode) {
  return kind == 2 || kind == 3 ? kind + 2 - mode : kind;
}

bool IsLoaded(uint32_t slot) {
  return slot < kModuleSlots && kModuleBaseTable[static_cast<int32_t>(slot)] != 0;
}
uint32_t BaseOf(uint32_t slot) {
  return kModuleBaseTable[static_cast<int32_t>(slot)];
}
uint32_t SizeOf(uint32_t slot) {
  return kModuleEndTable[static_cast<int32_t>(slot)] - BaseOf(slot);
}
// A word at offset lies inside the slot's loaded module.
bool HoldsWord(uint32_t slot, uint32_t offset) {
  return IsLoaded(slot) && uint64_t{offset} + 4 <= SizeOf(slot);
}
// A word at the address lies inside some loaded module.
bool InLoadedModule(uint32_t address) {
  const LoadedBlock block = FindLoadedBlock(address);
  return block.found && uint64_t{address} + 4 <= block.end;
}

// An open module file; first: the first attempt opened it (its read runs under the load lock).
struct OpenFile {
  int32_t handle = -1;
  bool first = false;
};

// name + extension into the path buffer; false when it would not fit.
bool BuildPath(uint32_t path, uint32_t name, uint32_t extension) {
  const std::string text = vdk::guest::ReadString(name, kPathCapacity) +
                           vdk::guest::ReadString(extension, kPathCapacity);
  if (text.size() >= kPathCapacity) return false;
  vdk::guest::WriteString(path, text, kPathCapacity);
  return true;
}

// The path, the same path again, then the path under the module folder; the fatal file-error
// screen when all three fail (on the console it does not come back; here the load fails).
OpenFile OpenModuleFile(uint32_t path, uint32_t message) {
  OpenFile file;
  file.handle = vdk::files::Open(path, kOpenFlags);
  if (file.handle >= 0) {
    file.first = true;
    return file;
  }
  file.handle = vdk::files::Open(path, kOpenFlags);
  if (file.handle >= 0) return file;
  vdk::guest::StackFrame frame(2 * kPathCapacity);
  const uint32_t copy = frame.locals();
  const uint32_t joined = copy + kPathCapacity;
  vdk::crt::Memcpy(copy, path, kPathCapacity);
  const int32_t written =
      vdk::crt::Snprintf(joined, kPathCapacity, kFolderPathFormat, {kModuleFolder, copy});
  if (written >= 0 && static_cast<uint32_t>(written) < kPathCapacity) {
    file.handle = vdk::files::Open(joined, kOpenFlags);
    if (file.handle >= 0) return file;
  }
  game::kShowFatalFileError(message);
  file.handle = -1;
  return file;
}

// Reads the whole file into a C-runtime block when it was opened first; 0 when there is none.
// failed: the whole-file read was due and did not succeed.
uint32_t BufferWholeFile(const OpenFile& file, uint32_t path, int32_t length, bool& failed) {
  failed = false;
  if (!file.first) return 0;
  vdk::guest::StackLocal<vdk::be_s32> handle;
  vdk::guest::StackLocal<vdk::be_u32> buffer;
  *handle = file.handle;
  failed = ReadWholeFile(path, handle.ptr(), static_cast<uint32_t>(length), buffer.ptr()) != 0;
  return failed ? 0 : buffer->get();
}

bool ReadExactly(int32_t handle, uint32_t to, uint32_t count) {
  return vdk::files::Read(handle, to, count) == static_cast<int32_t>(count);
}

// The module's blocks go back through the engine's free when the engine's blocks made them;
// blocks of another allocator are left to it.
void FreeBlock(uint32_t alloc, uint32_t block) {
  if (block != 0 && alloc == kAllocModuleBlock.kAddress) FreeModuleBlock(block);
}

// A load that failed after its data block was taken: the slot is left empty.
uint32_t ReleaseFailedLoad(uint32_t slot, uint32_t alloc) {
  const vdk::GuestPtr<ModuleUndoSlot> undo = kModuleUndoTable + static_cast<int32_t>(slot);
  FreeBlock(alloc, undo->log);
  FreeBlock(alloc, BaseOf(slot));
  kModuleBaseTable[static_cast<int32_t>(slot)] = 0;
  kModuleEndTable[static_cast<int32_t>(slot)] = 0;
  undo->log = 0;
  undo->count = 0;
  return 0;
}

// The fix-up file's block (EngineAlloc) and its length, 0 when it could not be read.
struct FixupFile {
  uint32_t block = 0;
  uint32_t length = 0;
};

FixupFile ReadFixupFile(uint32_t path) {
  FixupFile result;
  game::kEnterLoadLock();
  const OpenFile file = OpenModuleFile(path, kModuleFixupMessage);
  if (file.handle < 0) {
    game::kLeaveLoadLock();
    return result;
  }
  const int32_t length = FileLength(file.handle);
  bool failed = false;
  const uint32_t buffer = length >= 0 ? BufferWholeFile(file, path, length, failed) : 0;
  game::kLeaveLoadLock();
  if (length < 0 || failed) {
    vdk::files::Close(file.handle);
    return result;
  }
  const uint32_t block = memory::kEngineAlloc(static_cast<uint32_t>(length), 0);
  bool read = block != 0;
  if (read && buffer != 0) {
    vdk::crt::Memcpy(block, buffer, static_cast<uint32_t>(length));
  } else if (read) {
    read = ReadExactly(file.handle, block, static_cast<uint32_t>(length));
  }
  if (buffer != 0) vdk::crt::Free(buffer);
  vdk::files::Close(file.handle);
  if (!read) {
    if (block != 0) {
      vdk::guest::StackLocal<vdk::be_u32> ref;
      *ref = block;
      memory::kEngineFree(ref.ptr(), 0);
    }
    return result;
  }
  result.block = block;
  result.length = static_cast<uint32_t>(length);
  return result;
}

// Relocates the module's own words and applies the links; false when the counts do not fit the
// fix-up file or the undo log could not be had.
bool ApplyFixups(uint32_t slot, uint32_t alloc, uint32_t links, const FixupFile& fixups) {
  if (fixups.length < 4) return false;
  const uint32_t n = vdk::guest::At<vdk::be_u32>(fixups.block);
  const uint64_t links_at = 4 + 8 * uint64_t{n};
  if (links_at + 16 * uint64_t{links} > fixups.length) return false;
  const vdk::GuestPtr<ModuleUndoSlot> undo = kModuleUndoTable + static_cast<int32_t>(slot);
  if (links > 0) {
    const uint32_t log = vdk::guest::Call<uint32_t(uint32_t)>(alloc, 8 * links);
    if (log == 0) {
      vdk::guest::Trap(vdk::trap::kDebugBreak);
      return false;
    }
    undo->log = log;
  }
  const uint32_t mode = game::kGetAltChannelMode();
  const uint32_t base = BaseOf(slot);
  const vdk::GuestPtr<ModuleFixup> fixup(fixups.block + 4);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t from = SlotOfKind(fixup[static_cast<int32_t>(i)].kind, mode);
    const uint32_t offset = fixup[static_cast<int32_t>(i)].offset;
    if (!IsLoaded(from) || !HoldsWord(slot, offset)) continue;
    vdk::be_u32& word = vdk::guest::At<vdk::be_u32>(base + offset);
    word = word + BaseOf(from);
  }
  const vdk::GuestPtr<ModuleLink> link(fixups.block + static_cast<uint32_t>(links_at));
  const vdk::GuestPtr<ModuleUndoEntry> log(undo->log);
  uint32_t kept = 0;
  for (uint32_t k = 0; k < links; ++k) {
    const ModuleLink& record = link[static_cast<int32_t>(k)];
    const uint32_t target = SlotOfKind(record.target_kind, mode);
    const uint32_t value = SlotOfKind(record.value_kind, mode);
    if (!HoldsWord(target, record.target_offset) || !IsLoaded(value) ||
        record.value_offset > SizeOf(value)) {
      continue;
    }
    const uint32_t address = BaseOf(target) + record.target_offset;
    vdk::be_u32& word = vdk::guest::At<vdk::be_u32>(address);
    log[static_cast<int32_t>(kept)].address = address;
    log[static_cast<int32_t>(kept)].saved = word.get();
    ++kept;
    word = BaseOf(value) + record.value_offset;
  }
  undo->count = kept;
  return true;
}

}  // namespace

uint32_t ReadWholeFile(uint32_t /*path*/, vdk::GuestPtr<vdk::be_s32> handle, uint32_t size,
                       vdk::GuestPtr<vdk::be_u32> out) {
  vdk::guest::Enter(kReadWholeFile);
  if (size == 0xFFFFFFFFu) return 1;
  const uint32_t buffer = vdk::crt::Malloc(size);
  if (buffer == 0) return 1;
  if (!ReadExactly(*handle, buffer, size)) {
    vdk::crt::Free(buffer);
    return 1;
  }
  *out = buffer;
  return 0;
}
VDK_GUEST_FUNCTION(kReadWholeFile, ReadWholeFile);

int32_t FileLength(int32_t handle) {
  const int32_t at = vdk::files::Lseek(handle, 0, vdk::files::kSeekCur);
  const int32_t end = vdk::files::Lseek(handle, 0, vdk::files::kSeekEnd);
  if (at >= 0) vdk::files::Lseek(handle, at, vdk::files::kSeekSet);
  return end;
}

void PutBackSlotLinks(uint32_t slot) {
  const vdk::GuestPtr<ModuleUndoSlot> undo = kModuleUndoTable + static_cast<int32_t>(slot);
  const uint32_t log_address = undo->log;
  if (log_address == 0) return;
  const bool conditional = slot != 0 && slot != 4 && game::kGetLoadingControlByte() != 0;
  const uint32_t base = BaseOf(slot);
  const uint32_t end = kModuleEndTable[static_cast<int32_t>(slot)];
  const vdk::GuestPtr<ModuleUndoEntry> log(log_address);
  const uint32_t count = undo->count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t address = log[static_cast<int32_t>(i)].address;
    // A module unloaded since has no words to put back.
    if (!InLoadedModule(address)) continue;
    vdk::be_u32& word = vdk::guest::At<vdk::be_u32>(address);
    if (conditional && !(base <= word && word <= end)) continue;
    word = log[static_cast<int32_t>(i)].saved.get();
  }
}

uint32_t LoadDataModule(uint32_t name, uint32_t slot, uint32_t alloc) {
  vdk::guest::Enter(kLoadDataModule);
  if (slot >= kModuleSlots) return 0;
  if (IsLoaded(slot)) {
    // Only blocks of the engine's allocator can be given back before the slot is reused.
    if (alloc != kAllocModuleBlock.kAddress) return 0;
    UnloadDataModule(slot, kFreeModuleBlock.kAddress);
  }
  vdk::guest::StackFrame frame(kPathCapacity);
  const uint32_t path = frame.locals();
  if (!BuildPath(path, name, kModuleDataExtension)) return 0;

  game::kEnterLoadLock();
  kModuleEndTable[static_cast<int32_t>(slot)] = 0;
  const OpenFile file = OpenModuleFile(path, kModuleDataMessage);
  if (file.handle < 0) {
    game::kLeaveLoadLock();
    return 0;
  }
  const int32_t length = FileLength(file.handle);
  bool failed = false;
  uint32_t buffer = length > 4 ? BufferWholeFile(file, path, length, failed) : 0;
  game::kLeaveLoadLock();
  if (length <= 4 || failed) {
    vdk::files::Close(file.handle);
    return 0;
  }
  const uint32_t size = static_cast<uint32_t>(length) - 4;
  uint32_t links = 0;
  if (buffer != 0) {
    links = vdk::guest::At<vdk::be_u32>(buffer);
  } else {
    vdk::guest::StackLocal<vdk::be_u32> word;
    if (!ReadExactly(file.handle, word.address(), 4)) {
      vdk::files::Close(file.handle);
      return 0;
    }
    links = *word;
  }

  memory::kSelectChannel8();
  const uint32_t block = vdk::guest::Call<uint32_t(uint32_t)>(alloc, size);
  if (block == 0) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    if (buffer != 0) vdk::crt::Free(buffer);
    vdk::files::Close(file.handle);
    return 0;
  }
  kModuleBaseTable[static_cast<int32_t>(slot)] = block;
  kModuleEndTable[static_cast<int32_t>(slot)] = block + size;
  const vdk::GuestPtr<ModuleUndoSlot> undo = kModuleUndoTable + static_cast<int32_t>(slot);
  undo->log = 0;
  undo->count = 0;
  bool read = true;
  if (buffer != 0) {
    vdk::crt::Memcpy(block, buffer + 4, size);
    vdk::crt::Free(buffer);
  } else {
    read = ReadExactly(file.handle, block, size);
  }
  vdk::files::Close(file.handle);
  if (!read) return ReleaseFailedLoad(slot, alloc);
  ComputeModuleChecksum(block, size);

  if (!BuildPath(path, name, kModuleFixupExtension)) return ReleaseFailedLoad(slot, alloc);
  const FixupFile fixups = ReadFixupFile(path);
  if (fixups.block == 0) return ReleaseFailedLoad(slot, alloc);
  const bool applied = ApplyFixups(slot, alloc, links, fixups);
  vdk::guest::StackLocal<vdk::be_u32> ref;
  *ref = fixups.block;
  memory::kEngineFree(ref.ptr(), 0);
  if (!applied) return ReleaseFailedLoad(slot, alloc);
  return BaseOf(slot);
}
VDK_GUEST_FUNCTION(kLoadDataModule, LoadDataModule);

void UnloadDataModule(uint32_t slot, uint32_t free) {
  vdk::guest::Enter(kUnloadDataModule);
  if (slot >= kModuleSlots) return;
  const vdk::GuestPtr<ModuleUndoSlot> undo = kModuleUndoTable + static_cast<int32_t>(slot);
  const uint32_t log_address = undo->log;
  const uint32_t base = BaseOf(slot);
  PutBackSlotLinks(slot);
  if (base != 0) vdk::guest::Call<void(uint32_t)>(free, base);
  if (log_address != 0) vdk::guest::Call<void(uint32_t)>(free, log_address);
  kModuleBaseTable[static_cast<int32_t>(slot)] = 0;
  undo->log = 0;
}
VDK_GUEST_FUNCTION(kUnloadDataModule, UnloadDataModule);

}  // namespace tavo::engine::helpers
