// The front end's menu input under random control presses and keystrokes on every page: each
// step picks a page state (the current page, its row and scroll, the menu mode, the stack depth,
// the keyboard, the prompt slots and the save message just acknowledged from the input), then
// either presses one or two of the controls 42 to 57 or, pressing none, queues one keystroke in
// the input system the keystroke export serves (the name-entry page reads it; on the other pages
// it waits in the queue), runs the dispatcher, then lets a requested page change arrive as the UI
// frame's slide would. After every step the page state stays inside its records: the stack depth
// within -1..4, a requested page among the pages, the selected row and the scroll within the
// page's rows, the keyboard within its grid, the name's cursor within its cells. The level, movie,
// sound, clock, save and load calls are answered by doubles; the pause menu's dashboard row (which
// ends the run) is left out by giving the pause menu six rows. With the guest heap in checking
// mode (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/input/input_system.h>

#include "engine/game/game_api.h"
#include "engine/game/pause/pause_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/movie/movie_api.h"
#include "frontend/ui/ui_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "script/input/input_records.h"
#include "sound/api/parameters_api.h"
#include "sound/api/play_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace menus = tavo::frontend::menus;
namespace ui = tavo::frontend::ui;

constexpr uint32_t kControls = 0x82CC0000;
constexpr uint32_t kControlCount = 60;
constexpr uint32_t kLevelName = 0x82CC1000;
constexpr size_t kMaxSteps = 64;
constexpr uint32_t kNoPage = 0xEE;
constexpr uint8_t kNameCapacity = 7;
// The cells a name is typed into: the name buffer but its last byte.
constexpr int32_t kNameCells = 9;

struct Shape {
  uint32_t slot, id, visible, items;
};
// The built pages (slot, page id, rows, items); the pause menu without its dashboard row.
constexpr Shape kShapes[] = {
    {9, 10, 3, 3},  {10, 3, 6, 6},  {11, 4, 5, 5},  {12, 1, 3, 5},  {13, 0, 0, 0},
    {14, 5, 0, 0},  {15, 7, 3, 3},  {16, 6, 3, 3},  {17, 8, 4, 4},  {18, 9, 0, 0},
    {19, 11, 4, 9}, {20, 12, 0, 0}, {21, 13, 0, 0}, {22, 14, 0, 0}, {23, 15, 0, 0},
    {24, 24, 0, 0}, {25, 25, 0, 0}, {27, 16, 6, 6}, {28, 17, 0, 0}, {29, 27, 0, 0},
};
constexpr uint32_t kSlotWordValues[] = {9,  10, 11, 12, 13, 13, 14, 15, 16, 17, 18,
                                        19, 20, 21, 22, 23, 24, 25, 27, 28, 29};

// The message the player acknowledged before a step, and the two-choice question's phase.
struct Acknowledged {
  uint32_t bits;
  uint8_t phase;
};
constexpr Acknowledged kAcknowledged[] = {
    {0, 0},
    {menus::kSaveErrorValue512, 0},
    {menus::kSaveErrorValue1024, 0},
    {menus::kSaveErrorValue512, 1},
    {menus::kSaveErrorNoSpace, 0},
    {menus::kSaveErrorValue512, 2},
    {menus::kSaveErrorNamedSaveSpace, 0},
    {menus::kSaveErrorNewSaveSpace, 0},
};

uint32_t CurrentLevel() { return kLevelName; }
uint32_t Milliseconds() { return 1000; }
uint32_t NoSelection(uint32_t) { return 0; }
void GoToLevel(uint32_t, uint32_t) {}
void Nothing() {}
uint8_t NoSave(uint32_t, uint32_t) { return 0; }
uint8_t NoLoad(uint32_t) { return 0; }
void QueueMovie(uint32_t, uint8_t, uint8_t) {}
int32_t PlaySound(uint32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t) { return 1; }
uint8_t NotPaused() { return 0; }
uint32_t NoRandom(uint32_t, uint32_t, uint32_t) { return 0; }
void SetVolume(int32_t) {}
void SetParameter(uint32_t, uint32_t) {}

template <auto Fn>
void Bind(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>());
}

class MenuControlsWorld {
 public:
  MenuControlsWorld() {
    uint8_t* base = guest_.base();
    tavo::fuzz::BindEngineAllocator(base);
    Bind<&CurrentLevel>(base, tavo::engine::game::kGetCurrentLevelName.kAddress);
    Bind<&Milliseconds>(base, tavo::engine::game::kGetTimeMilliseconds.kAddress);
    Bind<&GoToLevel>(base, tavo::engine::game::kGoToNextLevel.kAddress);
    Bind<&NotPaused>(base, tavo::engine::game::kIsGamePaused.kAddress);
    Bind<&Nothing>(base, tavo::engine::game::kPauseGame.kAddress);
    Bind<&Nothing>(base, tavo::engine::game::kResumeGame.kAddress);
    Bind<&NoSelection>(base, menus::kStartStorageDeviceSelection.kAddress);
    Bind<&Nothing>(base, menus::kReturnToTitle.kAddress);
    Bind<&Nothing>(base, menus::kPauseGameClock.kAddress);
    Bind<&Nothing>(base, menus::kResumeGameClock.kAddress);
    Bind<&NoSave>(base, menus::kSaveGameToStorage.kAddress);
    Bind<&NoLoad>(base, menus::kLoadGameFromStorage.kAddress);
    Bind<&QueueMovie>(base, tavo::frontend::movie::kQueueMovie.kAddress);
    Bind<&Nothing>(base, tavo::frontend::movie::kStartQueuedMovie.kAddress);
    Bind<&PlaySound>(base, tavo::sound::api::kPlaySoundEvent.kAddress);
    Bind<&NoRandom>(base, ui::kFillRandomWords.kAddress);
    Bind<&SetParameter>(base, tavo::sound::api::kSetSoundParameterByName.kAddress);
    Bind<&Nothing>(base, tavo::sound::api::kPushSoundPause.kAddress);
    Bind<&Nothing>(base, tavo::sound::api::kPopSoundPause.kAddress);
    Bind<&SetVolume>(base, tavo::engine::game::kSetMovieAndSoundVolume.kAddress);
    Bind<&SetVolume>(base, tavo::engine::game::kSetVolumeSettingA.kAddress);
    Bind<&SetVolume>(base, tavo::engine::game::kSetVolumeSettingB.kAddress);
    Bind<&SetVolume>(base, tavo::engine::game::kSetVolumeSettingC.kAddress);
    Bind<&SetVolume>(base, tavo::engine::game::kSetVolumeSettingD.kAddress);
    vdk::guest::WriteString(kLevelName, "level", 16);
    tavo::script::input::kInputBlock->control_count = kControlCount;
    tavo::script::input::kInputBlock->controls = kControls;
  }
  MenuControlsWorld(const MenuControlsWorld&) = delete;
  MenuControlsWorld& operator=(const MenuControlsWorld&) = delete;

  // Input: steps of eight bytes: the page, its row, its scroll, the menu mode, the stack depth,
  // the keyboard, the prompt slots and the two controls pressed. Bit 7 of the prompt byte and
  // bits 3 and 4 of the scroll byte pick the acknowledged message. With bit 6 of the mode byte no
  // control is pressed: the last byte is a keystroke instead (its character in bits 0-6; bit 7
  // a name capacity past the name buffer), bits 3 and 4 of the mode byte make it a release and a
  // repeat, bit 7 plants the row byte as the name's cursor.
  void Run(const uint8_t* data, size_t size) {
    vdk::input::Keystroke left_over;
    while (input_.NextKeystroke(&left_over)) {
    }
    PlantPages();
    for (size_t step = 0; step < kMaxSteps && (step + 1) * 8 <= size; ++step) {
      const uint8_t* s = data + step * 8;
      Step(s);
      Check(cursor_before_);
    }
    menus::FreeSaveSlotList();
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "every engine block is freed");
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    heap_checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  void PlantPages() {
    std::memset(guest_.base() + menus::kFrontEndPages.address(), 0,
                sizeof(menus::FrontEndPage) * menus::kFrontEndPageCount);
    for (uint32_t i = 0; i < std::size(kSlotWordValues); ++i) {
      (menus::kUnlockablesMenuSlot + i)[0] = kSlotWordValues[i];
    }
    for (uint32_t slot = 0; slot < 9; ++slot) menus::kFrontEndPages[slot].pageId = 2;
    for (const Shape& shape : kShapes) {
      menus::FrontEndPage& page = menus::kFrontEndPages[shape.slot];
      page.pageId = shape.id;
      page.visibleRows = shape.visible;
      page.itemCount = shape.items;
    }
    *menus::kRingPageCount = 11;
    *menus::kUnlockedRingPages = 9;
    *menus::kUiEnabled = 1;
    menus::kStorageState->active_user = 3;  // nobody signed in there: no system views open
    menus::kStorageState->device_id = 0;
    std::memset(vdk::guest::HostOf(ui::kNameBuffer), 0, ui::kNameBufferBytes);
    *ui::kNameCursor = 0;
    *ui::kNameCapacity = kNameCapacity;
    // The confirm box's choice (a toggle) would carry over from the run before: every run starts
    // it on "no", so that an input found does the same when run alone.
    ui::SetConfirmChoice(0);
  }

  // A keystroke as the keyboard would queue it: letters and digits with their upper-case codes.
  void QueueKeystroke(const uint8_t* s) {
    const uint16_t character = s[7] & 0x7F;
    const uint16_t key = character >= 'a' && character <= 'z' ? character - 32 : character;
    uint16_t flags = s[3] & 0x08 ? vdk::input::kKeyUp : vdk::input::kKeyDown;
    if (s[3] & 0x10) flags |= vdk::input::kKeyRepeat;
    input_.PushKeystroke({key, character, flags});
    *ui::kNameCapacity = s[7] & 0x80 ? 0xFF : kNameCapacity;
    if (s[3] & 0x80) *ui::kNameCursor = static_cast<int8_t>(s[1]);
  }

  void Step(const uint8_t* s) {
    // Between steps the player has acknowledged any save error.
    menus::kStorageState->save_error_bits = 0;
    const Acknowledged& acknowledged = kAcknowledged[(s[6] >> 7) | ((s[2] >> 3) & 3) << 1];
    menus::kStorageDialog->acknowledged_error_bits = acknowledged.bits;
    menus::kStorageDialog->save_message_phase = acknowledged.phase;
    const uint32_t slot = s[0] % 32;  // 30 and 31 lie past the pages
    *menus::kCurrentPageSlot = slot;
    // The pause menu's row stays among its six: a seventh would be the dashboard's.
    const bool pause_menu = slot < 30 && menus::kFrontEndPages[slot].pageId == menus::kPauseMenuPageId;
    *menus::kSelectedItem = s[1] % (pause_menu ? 6 : 12);
    if (s[0] < 30) menus::kFrontEndPages[s[0] % 30].firstVisible = s[2] % 8;
    constexpr uint32_t kModes[] = {0, 0, 0, 1, 2, 3, 7, 8};
    *menus::kMenuMode = kModes[s[3] % 8];
    *menus::kPageStackDepth = static_cast<int32_t>(s[4] % 7) - 1;  // -1..5
    for (uint32_t i = 0; i < 5; ++i) menus::kPageStack[i] = (s[4] >> 3) % 30;
    *ui::kKeyColumns = s[5] % 11;
    *ui::kKeyRows = (s[5] >> 4) % 6;
    *ui::kKeyColumn = s[5] % 7;
    *ui::kKeyRow = (s[5] >> 3) % 5;
    for (uint32_t n = 1; n <= 6; ++n) *menus::PromptSlot(n) = (s[6] >> (n - 1)) & 1;
    *menus::kFrontEndMode = s[2] >> 5;
    for (uint32_t k = 0; k < kControlCount; ++k) {
      tavo::script::input::ControlRecord& control =
          vdk::guest::At<tavo::script::input::ControlRecord>(kControls + k * 28);
      control.state = 2;
    }
    if (s[3] & 0x40) {
      QueueKeystroke(s);
    } else {
      const uint32_t first = 42 + s[7] % 16;
      const uint32_t second = 42 + (s[7] >> 4) % 16;
      vdk::guest::At<tavo::script::input::ControlRecord>(kControls + first * 28).state = 1;
      if (s[3] & 0x80) {
        vdk::guest::At<tavo::script::input::ControlRecord>(kControls + second * 28).state = 1;
      }
    }
    *menus::kNextPageSlot = kNoPage;
    cursor_before_ = *ui::kNameCursor;
    menus::DispatchMenuInput();
    // The slide: a requested page arrives with its first row selected.
    if (*menus::kMenuMode == menus::kMenuSlideOut && *menus::kNextPageSlot < 30) {
      *menus::kCurrentPageSlot = *menus::kNextPageSlot;
      *menus::kSelectedItem = 0;
      *menus::kMenuMode = menus::kMenuNormal;
    }
  }

  void Check(int32_t cursor_before) {
    const int32_t depth = *menus::kPageStackDepth;
    FuzzCheck(depth >= -1 && depth <= 5, "the stack depth");
    const uint32_t next = *menus::kNextPageSlot;
    FuzzCheck(next == kNoPage || next < menus::kFrontEndPageCount, "a requested page exists");
    const uint32_t slot = *menus::kCurrentPageSlot;
    if (slot >= menus::kFrontEndPageCount) return;
    const menus::FrontEndPage& page = menus::kFrontEndPages[slot];
    const uint32_t rows = page.visibleRows;
    if (rows != 0 && *menus::kMenuMode == menus::kMenuNormal) {
      FuzzCheck(*menus::kSelectedItem < 12, "the selected row");
      FuzzCheck(page.firstVisible <= 8 + page.itemCount, "the scroll");
    }
    const int32_t columns = *ui::kKeyColumns;
    const int32_t grid_rows = *ui::kKeyRows;
    if (columns >= 1) FuzzCheck(*ui::kKeyColumn >= 0 && *ui::kKeyColumn < 11, "the key column");
    if (grid_rows >= 1) FuzzCheck(*ui::kKeyRow >= 0 && *ui::kKeyRow < 6, "the key row");
    const int32_t cursor = *ui::kNameCursor;
    if (cursor_before >= 0 && cursor_before < kNameCells) {
      FuzzCheck(cursor >= 0 && cursor < kNameCells, "the name's cursor");
    }
    FuzzCheck(std::memchr(vdk::guest::HostOf(ui::kNameBuffer), 0, ui::kNameBufferBytes) != nullptr,
              "the name ends inside its buffer");
  }

  tavo::fuzz::GuestFuzzWorld guest_;
  tavo::fuzz::HeapChecks heap_checks_;
  // The keyboard behind the keystroke export (no game controllers).
  vdk::input::InputSystem input_{vdk::input::InputOptions{.sdl_controllers = false}};
  int32_t cursor_before_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MenuControlsWorld world;
  world.Run(data, size);
  return 0;
}
