// The front end's page routing, one table per dispatcher: which draw routine every page id
// reaches (each id 0 to 27 and ids past the last), which backdrop the frame draws under each page
// and on which pages it draws the menu's elements over it, what the accept action does on the pages
// without an action of their own (the one-line pages 17 to 23 among them), and the confirm box's
// yes-answer on them. The routines entered are read through the trace probe, so that a draw
// routine is named by the function the dispatcher called, not by what it drew.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/trace.h>

#include "frontend/menus/menus_api.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend_ui_frame_fixture.h"
#include "sound/api/play_api.h"
#include "support/guest_test.h"

namespace {

namespace menus = tavo::frontend::menus;
namespace ui = tavo::frontend::ui;

// The draw routines entered on the test's thread while the probe is on.
thread_local bool tls_recording = false;
thread_local std::vector<std::string>* tls_entered = nullptr;

void RecordDrawRoutine(const char* name, vdk::PPCContext*) {
  if (!tls_recording || tls_entered == nullptr || name == nullptr) return;
  const std::string entered(name);
  if (entered.starts_with("Draw")) tls_entered->push_back(entered);
}

// The draw routines that one call of `run` enters, in order, those `keep` accepts.
template <typename Run, typename Keep>
std::vector<std::string> RoutinesEntered(Run run, Keep keep) {
  std::vector<std::string> entered;
  tls_entered = &entered;
  tls_recording = true;
  vdk::trace::SetProbeHook(&RecordDrawRoutine);
  run();
  vdk::trace::SetProbeHook(nullptr);
  tls_recording = false;
  tls_entered = nullptr;
  std::vector<std::string> kept;
  for (const std::string& name : entered) {
    if (keep(name)) kept.push_back(name);
  }
  return kept;
}

// The page draw routines that one call of `run` enters, in order.
template <typename Run>
std::vector<std::string> PageRoutinesEntered(Run run) {
  return RoutinesEntered(run, [](const std::string& name) {
    return name.ends_with("Page") && name != "DrawCurrentPage";
  });
}

// ---- The draw routine of each page id ----------------------------------------------------------

struct DrawRoute {
  uint32_t page_id;
  const char* routine;
};

// Every page id with a routine of its own, the list ids (4, 7, 10, 16, 26) and ids past 27.
constexpr DrawRoute kDrawRoutes[] = {
    {0, "DrawNameEntryPage"},    {1, "DrawSavedGamesPage"},  {2, "DrawRingLevelPage"},
    {3, "DrawTopMenuPage"},      {4, "DrawMenuListPage"},    {5, "DrawTextSheetPage"},
    {6, "DrawChoiceListPage"},   {7, "DrawMenuListPage"},    {8, "DrawSoundVolumePage"},
    {9, "DrawSpacedListPage"},   {10, "DrawMenuListPage"},   {11, "DrawUnlockListPage"},
    {12, "DrawUnlockGridPage"},  {13, "DrawPicturePage"},    {14, "DrawSaveSlotPage"},
    {15, "DrawCodePage"},        {16, "DrawMenuListPage"},   {17, "DrawFirstItemPage"},
    {18, "DrawFirstItemPage"},   {19, "DrawFirstItemPage"},  {20, "DrawItemChoicePage"},
    {21, "DrawFirstItemPage"},   {22, "DrawFirstItemPage"},  {23, "DrawItemChoicePage"},
    {24, "DrawLeaderboardPage"}, {25, "DrawTextSetPage"},    {26, "DrawMenuListPage"},
    {27, "DrawCodeLinePage"},    {28, "DrawMenuListPage"},   {0x100, "DrawMenuListPage"},
    {0x80000000u, "DrawMenuListPage"}, {0xFFFFFFFFu, "DrawMenuListPage"},
};

class PageDrawRoutingTest : public tavo::test::UiFrameTest {};

TEST_F(PageDrawRoutingTest, EveryPageIdReachesItsDrawRoutine) {
  constexpr uint32_t kSlot = 3;
  for (const DrawRoute& route : kDrawRoutes) {
    SetPage(kSlot, route.page_id, "Heading");
    PlantU32(Page(kSlot) + 580, 1);  // one visible row
    PlantString(Page(kSlot) + 58, "first");
    PlantU32(kCurrentSlot, kSlot);
    PlantU32(kSelected, 0);
    ui_.Clear();
    const std::vector<std::string> entered = PageRoutinesEntered([] { ui::DrawCurrentPage(); });
    ASSERT_FALSE(entered.empty()) << route.page_id;
    EXPECT_EQ(entered.front(), route.routine) << "page id " << route.page_id;
  }
}

// ---- The backdrop under each page and the menu's elements over it ------------------------------

struct FrameRoute {
  uint32_t page_id;
  const char* backdrop;  // null: the opaque black rectangle, no backdrop routine
  bool elements;         // the menu's elements (ending with the backdrop over them) drawn
};

constexpr FrameRoute kFrameRoutes[] = {
    {27, nullptr, false},
    {5, "DrawTextSheetBackdrop", false},
    {24, "DrawLeaderboardBackdrop", false},
    {25, "DrawTextSetBackdrop", false},
    {13, "DrawPicturePageBackground", false},
};

bool IsBackdrop(const std::string& name) {
  return name == "DrawTextSheetBackdrop" || name == "DrawLeaderboardBackdrop" ||
         name == "DrawTextSetBackdrop" || name == "DrawPicturePageBackground" ||
         name == "DrawBackdropUnder" || name == "DrawBackdropOver";
}

TEST_F(PageDrawRoutingTest, EveryPageIdGetsItsBackdropAndItsElements) {
  constexpr uint32_t kSlot = 3;
  std::vector<FrameRoute> routes(std::begin(kFrameRoutes), std::end(kFrameRoutes));
  for (uint32_t id = 0; id <= 28; ++id) {
    if (id != 27 && id != 5 && id != 24 && id != 25 && id != 13) {
      routes.push_back({id, "DrawBackdropUnder", true});
    }
  }
  routes.push_back({0xFFFFFFFFu, "DrawBackdropUnder", true});
  for (const FrameRoute& route : routes) {
    SetPage(kSlot, route.page_id, "Heading");
    PlantU32(Page(kSlot) + 580, 1);
    PlantString(Page(kSlot) + 58, "first");
    PlantU32(kCurrentSlot, kSlot);
    PlantU32(kNextSlot, kSlot);
    PlantU32(kSelected, 0);
    PlantU32(kMode, 0);
    ui_.Clear();
    const std::vector<std::string> backdrops =
        RoutinesEntered([this] { ui::RunUiFrame(kView); }, IsBackdrop);
    std::vector<std::string> expected;
    if (route.backdrop != nullptr) expected.push_back(route.backdrop);
    if (route.elements) expected.push_back("DrawBackdropOver");
    EXPECT_EQ(backdrops, expected) << "page id " << route.page_id;
  }
}

// ---- The accept action and the confirm box's yes on the pages without an action ---------------

// The page state block and the words read here.
constexpr uint32_t kState = 0x82B66000;
constexpr uint32_t kCurrentSlot = kState + 0, kNextSlot = kState + 4, kSelected = kState + 8,
                   kMenuMode = kState + 12, kSlideDirection = kState + 16,
                   kPageStack = kState + 20, kStackDepth = kState + 40;
constexpr uint32_t kConfirmChoice = 0x82B6B000 + 20;
constexpr uint32_t kPages = 0x82B8A000, kPageBytes = 592;
// The input block's control table: count at +5820, records (28 bytes, state at +16) at +5824.
constexpr uint32_t kInputBlock = 0x82C8C7A0;
constexpr uint32_t kControls = 0x82CC0000;
constexpr uint32_t kControlBytes = 28, kControlCount = 60, kControlAccept = 43;
// The bound UI sound objects: sound k plays object kSoundObjects + k.
constexpr uint32_t kSoundObjects = 0x5000;
constexpr uint32_t kPageSlot = 28, kUnderSlot = 10;

// The state words a page action can change.
struct After {
  uint32_t mode, next_slot, direction, depth;
  bool operator==(const After&) const = default;
};

class PageActionRoutingTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(tavo::sound::api::kPlaySoundEvent,
                   [this](uint32_t, int32_t, int32_t, uint32_t object, uint32_t, uint32_t) {
                     sounds_.push_back(object - kSoundObjects);
                     return int32_t{1};
                   });
    for (uint32_t k = 0; k < ui::kUiSoundCount; ++k) ui::kUiSounds->table[k] = kSoundObjects + k;
    ui::kUiSounds->bound = 1;
    PlantU32(kInputBlock + 5820, kControlCount);
    PlantU32(kInputBlock + 5824, kControls);
  }

  // The page `id` current at kPageSlot over a stack holding kUnderSlot, in mode `mode`.
  void Plant(uint32_t id, uint32_t mode) {
    PlantU32(kPages + kPageSlot * kPageBytes + 4, id);
    PlantU32(kPages + kPageSlot * kPageBytes + 580, 1);
    PlantU32(kPages + kPageSlot * kPageBytes + 584, 1);
    PlantU32(kCurrentSlot, kPageSlot);
    PlantU32(kNextSlot, 0xEE);
    PlantU32(kSelected, 0);
    PlantU32(kMenuMode, mode);
    PlantU32(kSlideDirection, 0);
    PlantU32(kPageStack, kUnderSlot);
    PlantU32(kStackDepth, 0);
    sounds_.clear();
  }

  After Read() {
    return {ReadU32(kMenuMode), ReadU32(kNextSlot), ReadU32(kSlideDirection),
            ReadU32(kStackDepth)};
  }

  std::vector<uint32_t> sounds_;
};

// A page change back to the page under the current one: the page sound (4), mode 2 (slide out),
// the stack's top slot next, sliding the other way, the stack emptied.
constexpr After kPoppedBack{2, kUnderSlot, 1, 0xFFFFFFFFu};
// Nothing changed.
constexpr After kUnchanged{0, 0xEE, 0, 0};

struct ActionRoute {
  uint32_t page_id;
  bool pops;
};

// The single-line page (17) and the code-line page (27) go back; every page id the accept action
// gives no row (5, 13, 14, 15, 18 to 23, 25, 26 and ids past 27) does nothing.
constexpr ActionRoute kActionRoutes[] = {
    {17, true},  {27, true},  {5, false},  {13, false}, {14, false},  {15, false},
    {18, false}, {19, false}, {20, false}, {21, false}, {22, false},  {23, false},
    {25, false}, {26, false}, {28, false}, {0x100, false}, {0xFFFFFFFFu, false},
};

TEST_F(PageActionRoutingTest, TheAcceptActionOfEachPageIdWithoutRows) {
  for (const ActionRoute& route : kActionRoutes) {
    Plant(route.page_id, 0);
    menus::ActivateMenuItem();
    EXPECT_EQ(Read(), route.pops ? kPoppedBack : kUnchanged) << "page id " << route.page_id;
    EXPECT_EQ(sounds_, route.pops ? std::vector<uint32_t>{4} : std::vector<uint32_t>{})
        << "page id " << route.page_id;
  }
}

// On the pages whose accept action goes by row, the rows the action gives no entry (past the
// last row it names, and wild cursor words) do nothing.
TEST_F(PageActionRoutingTest, RowsTheAcceptActionLeavesOutDoNothing) {
  struct PageRows {
    uint32_t page_id;
    uint32_t first_left_out;  // the rows below are the action's
  };
  // Top menu rows 0 to 5, options 0 to 4, controller menu 0 to 2, spaced list 0, unlockables 0
  // to 3, pause menu 0 to 6.
  const PageRows pages[] = {{3, 6}, {4, 5}, {7, 3}, {9, 1}, {10, 4}, {16, 7}};
  for (const PageRows& page : pages) {
    std::vector<uint32_t> rows;
    for (uint32_t row = page.first_left_out; row < 10; ++row) rows.push_back(row);
    rows.push_back(0x80000000u);
    rows.push_back(0xFFFFFFFFu);
    for (const uint32_t row : rows) {
      Plant(page.page_id, 0);
      PlantU32(kSelected, row);
      menus::ActivateMenuItem();
      EXPECT_EQ(Read(), kUnchanged) << "page id " << page.page_id << " row " << row;
      EXPECT_TRUE(sounds_.empty()) << "page id " << page.page_id << " row " << row;
    }
  }
}

// Yes in the confirm box over any of those pages closes the box with the accept sound (3) and
// does nothing else: the yes-actions belong to pages 0 to 4, 6, 8, 11, 12 and 16.
TEST_F(PageActionRoutingTest, YesInTheConfirmBoxOnAPageWithoutAYesAction) {
  for (const ActionRoute& route : kActionRoutes) {
    Plant(route.page_id, 7);
    PlantU32(kConfirmChoice, 1);
    PlantU32(kControls + kControlAccept * kControlBytes + 16, 1);  // just pressed
    menus::HandleConfirmBox();
    EXPECT_EQ(Read(), kUnchanged) << "page id " << route.page_id;
    EXPECT_EQ(sounds_, std::vector<uint32_t>{3}) << "page id " << route.page_id;
  }
}

}  // namespace
