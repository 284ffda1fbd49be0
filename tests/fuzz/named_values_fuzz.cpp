// The named-values file on any contents: the loader ends, hands on only names that are terminated
// strings of at most 255 characters that it read from the file, in file order, writes nothing
// next to its buffers, and closes the file (every FILE record freed), with the guest heap in
// checking mode (fuzz_heap_checks.h). A reset after the load leaves a file that loads nothing.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/objects/objects_sound_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace objects = tavo::engine::objects;

constexpr uint32_t kStoreEntry = 0x8212E208;  // the name table's registration
constexpr uint32_t kGuardFirst = 0x82885FC0;  // around the subtitle name buffer
constexpr uint32_t kGuardEnd = 0x82885FD0;
constexpr uint8_t kGuardByte = 0xA5;

uint32_t g_stored = 0;
uint32_t g_reset_stored = 0;
bool g_after_reset = false;

// The registration as the loader calls it: r3 the name, r4 the value.
void StoreDouble(vdk::PPCContext& ctx, uint8_t* /*base*/) {
  const uint32_t name = static_cast<uint32_t>(ctx.r3.u64);
  FuzzCheck(vdk::crt::Strnlen(name, 257) <= 255, "a stored name is terminated within 255");
  if (g_after_reset) ++g_reset_stored;
  else ++g_stored;
}

class NamedValuesWorld {
 public:
  NamedValuesWorld() {
    vdk::files::DataRoots roots;
    roots.user_data = top_.path() / "user";
    std::filesystem::create_directories(roots.user_data / "save");
    vdk::files::FileSystem::Get().Configure(roots);
    FuzzCheck(vdk::files::FileSystem::Get().mapper()->MountContent(
                  "save", roots.user_data / "save", false) == vdk::files::kStatusSuccess,
              "the save drive");
    vdk::guest::WriteString(0x820097AC, "%s%s%s", 16);
    vdk::guest::WriteString(0x82C5E640, "save:\\", 16);
    vdk::guest::WriteString(0x820052F0, "names", 16);
    vdk::guest::WriteString(0x820097B4, ".bin", 8);
    vdk::guest::WriteString(0x82005D78, "rb", 4);
    vdk::guest::WriteString(0x820097A8, "wb", 4);
    vdk::runtime::WriteFunctionTable(guest_.base(), kStoreEntry, &StoreDouble);
    for (uint32_t a = kGuardFirst; a < kGuardEnd; ++a)
      vdk::mem::Store8(guest_.base(), a, kGuardByte);
  }
  ~NamedValuesWorld() { vdk::files::FileSystem::Get().Configure({}); }
  NamedValuesWorld(const NamedValuesWorld&) = delete;
  NamedValuesWorld& operator=(const NamedValuesWorld&) = delete;

  void Load(const uint8_t* data, size_t size) {
    std::ofstream(top_.path() / "user/save/names.bin", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    g_stored = 0;
    g_after_reset = false;
    objects::kLoadNamedValues();
    // Each entry takes at least its 6 header bytes.
    FuzzCheck(g_stored <= size / 6, "no more names than the file holds");
    if (size > 0 && (data[0] & 1) != 0) {
      objects::kResetNamedValuesFile();
      g_after_reset = true;
      g_reset_stored = 0;
      objects::kLoadNamedValues();
      FuzzCheck(g_reset_stored == 0, "a reset file loads nothing");
    }
    for (uint32_t a = kGuardFirst; a < kGuardEnd; ++a)
      FuzzCheck(vdk::mem::Load8(guest_.base(), a) == kGuardByte, "no write near the buffers");
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == 0, "every FILE record freed");
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::TempFolder top_{"tavo_fuzz_named_values_"};
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NamedValuesWorld world;
  world.Load(data, size);
  return 0;
}
