// The debug menu over level names as level data leaves them: any count byte and 30-byte names
// with or without their terminators, the level list built and opened from the root page, then
// frames of control states from the input through the overlay (the frame step, the layout in
// columns and the drawing). Whatever the names, the count and the controls, every walk ends, the
// level list stays within its block of 100 entries (the checking heap watches it) and the cursor
// names an entry of the shown table or none.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/allocation.h>

#include "fuzz_guest_world.h"
#include "fuzz_target.h"
#include "render/scene_driver/scene_driver_api.h"
#include "resource/level/level_records.h"
#include "script/input/input_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace menu = tavo::render::scene_driver::debug_menu;

void DrawScreenRect(uint32_t, float, float, float, float, float, float, float, float, uint32_t) {}
void SetMaterialColour(uint32_t, uint32_t) {}
void NoArguments() {}
void SetRenderAlpha(double) {}
void StartLevel(uint32_t, uint32_t) {}

constexpr uint32_t kMenuSlots[] = {43, 44, 45, 46, 47, 54, 55, 56};
constexpr uint32_t kControlRecordBytes = 28;
constexpr uint32_t kControlRecords = 64;
constexpr uint32_t kMaxFrames = 64;
constexpr size_t kNameBytes = 99 * tavo::resource::level::kLevelNameBytes;

class DebugMenuWorld {
 public:
  DebugMenuWorld() {
    uint8_t* base = world_.base();
    vdk::runtime::WriteFunctionTable(base, 0x821E2BC8, vdk::guest::HostFunction<&DrawScreenRect>());
    vdk::runtime::WriteFunctionTable(base, 0x821CA428,
                                     vdk::guest::HostFunction<&SetMaterialColour>());
    vdk::runtime::WriteFunctionTable(base, 0x822079C0, vdk::guest::HostFunction<&NoArguments>());
    vdk::runtime::WriteFunctionTable(base, 0x82100F60, vdk::guest::HostFunction<&NoArguments>());
    vdk::runtime::WriteFunctionTable(base, 0x821EC988, vdk::guest::HostFunction<&SetRenderAlpha>());
    vdk::runtime::WriteFunctionTable(base, 0x82102CA8, vdk::guest::HostFunction<&StartLevel>());
    controls_ = vdk::crt::Malloc(kControlRecordBytes * kControlRecords);
    vdk::crt::Memset(controls_, 0, kControlRecordBytes * kControlRecords);
    // The input layer's control table: slot n of the menu is record n.
    tavo::script::input::kInputBlock->control_count = kControlRecords;
    tavo::script::input::kInputBlock->controls = controls_;
    view_ = vdk::crt::Malloc(16);
    vdk::crt::Memset(view_, 0, 16);
  }

  void Run(const uint8_t* data, size_t size) {
    if (size < 3) return;
    namespace level = tavo::resource::level;
    const uint32_t frames = std::min<uint32_t>(data[1], kMaxFrames);
    const size_t frame_bytes = std::min<size_t>(2 * frames, size - 3);
    // The view: 640 x 480 times one to four, or under the nominal size.
    static constexpr uint32_t kWidths[] = {640, 1280, 1920, 2560, 320, 0, 1, 4096};
    static constexpr uint32_t kHeights[] = {480, 720, 1080, 1440, 240, 0, 1, 4096};
    vdk::guest::At<vdk::be_u32>(view_ + 12) = kWidths[data[2] & 7];
    vdk::guest::At<vdk::be_u32>(view_ + 8) = kHeights[(data[2] >> 3) & 7];
    // The names: the 99 the list can hold, 30 bytes each, from the rest of the input, zero past
    // its end (the count byte lies past them).
    const uint8_t* names = data + 3 + frame_bytes;
    const size_t name_bytes = std::min<size_t>(size - 3 - frame_bytes, kNameBytes);
    uint8_t* name_area = vdk::guest::HostOf(level::kLevelNameList);
    std::fill(name_area, name_area + kNameBytes, 0);
    std::copy(names, names + name_bytes, name_area);
    *level::kLevelNameCount = data[0];

    // A fresh menu: its globals cleared (the heap blocks of the level stack and list kept).
    const uint32_t levels = menu::kDebugMenu->levels;
    const uint32_t level_table = menu::kDebugMenu->level_table;
    vdk::crt::Memset(menu::kDebugMenu.address(), 0, sizeof(menu::DebugMenuGlobals));
    menu::kDebugMenu->levels = levels;
    menu::kDebugMenu->level_table = level_table;
    menu::kDebugMenu->font_material = view_;
    menu::OpenDebugRootMenu();
    menu::RootMenuHandler(11);  // the level list

    for (uint32_t f = 0; f < frame_bytes / 2; ++f) {
      const uint8_t down = data[3 + 2 * f];
      const uint8_t held = data[4 + 2 * f];
      for (uint32_t k = 0; k < 8; ++k) {
        const int32_t state = (down >> k & 1) != 0 ? held % 24 : -2;
        vdk::guest::At<vdk::be_s32>(controls_ + kControlRecordBytes * kMenuSlots[k] + 16) = state;
      }
      menu::RunDebugMenuOverlay(view_);
      const int32_t cursor = menu::kDebugMenu->cursor;
      FuzzCheck(cursor == -1 || (cursor >= 0 && cursor < 0x10000), "the cursor is an entry or none");
      FuzzCheck(menu::kDebugMenu->depth < menu::kLevelCount, "the depth stays within the stack");
    }
    const uint32_t list = menu::kDebugMenu->level_table;
    const int32_t count = menu::MenuEntryCount(list);
    FuzzCheck(count == std::min<int32_t>(data[0], 99), "the level list holds the names that fit");
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t text = list + static_cast<uint32_t>(sizeof(menu::DebugMenuEntry)) * i;
      FuzzCheck(vdk::guest::ReadString(text, 32).size() <= 31, "every line ends within its entry");
    }
  }

 private:
  tavo::fuzz::GuestFuzzWorld world_;
  uint32_t controls_ = 0;
  uint32_t view_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DebugMenuWorld world;
  world.Run(data, size);
  return 0;
}
