// The save errors through their in-game messages: which text each pending code shows (by the
// order of the message table and the page shown), its arguments, what accepting it acknowledges,
// the pause around it, the two-choice question, the fallback for a code outside the table, the
// timed saving notice, the choice panel's cursor, the panel text's wrap inside its buffer, and
// codes reported and acknowledged on two threads at once.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/atomic.h>
#include <vdkruntime/guest_thread_scope.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/pause/pause_api.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/storage_api.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/ui_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "script/input/controls_api.h"
#include "script/input/input_records.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace menus = tavo::frontend::menus;

// The storage block's words (storage_records.h).
constexpr uint32_t kStorage = 0x82B69000;
constexpr uint32_t kMissing = kStorage + 20;
constexpr uint32_t kDeclined = kStorage + 21;
constexpr uint32_t kErrorBits = kStorage + 24;
constexpr uint32_t kPausedByError = kStorage + 29;
constexpr uint32_t kMessagesEnabled = kStorage + 30;
constexpr uint32_t kNoticeBits = kStorage + 32;
constexpr uint32_t kNoticeMinimum = kStorage + 8;
constexpr uint32_t kDialog = kStorage + 0x150;
constexpr uint32_t kErrorValue = kDialog;
constexpr uint32_t kErrorName = kDialog + 8;
constexpr uint32_t kAcknowledged = kDialog + 60;
constexpr uint32_t kPhase = kDialog + 64;
constexpr uint32_t kLatch = kDialog + 65;
constexpr uint32_t kCursor = kStorage + 0x1A0;
constexpr uint32_t kPanelMaterial = kStorage + 0x1A4;
constexpr uint32_t kTextTables = kStorage + 0x220;
constexpr uint32_t kFallback = kStorage + 0x400;
constexpr uint32_t kLayout = kStorage + 0x440;
// Scratch memory of the tests: the input layer's control records (its control table names them),
// the texts and the arguments.
constexpr uint32_t kControls = 0x82A10000;
constexpr uint32_t kControlCount = 58;
constexpr uint32_t kTexts = 0x82A20000;
constexpr uint32_t kArgument = 0x82A30000;
constexpr uint32_t kMaterial = 0x82A31000;
constexpr uint32_t kBuffer = 0x82A32000;

// Table k's texts (the game's language is 1): the letters of the message table.
const char* const kTableTexts[] = {"exists", "named", "A[%s]", "B[%s]", "C[%s]", "D", "E",
                                   "F[%u]", "G", "H?", "J", "K", "L", "M", "N", "P[%u,%s]", "Q",
                                   "R", "S", "T", "U", "V"};

class SaveMessagesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU8(tavo::engine::game::kTextLanguage.address(), 1);
    for (uint32_t t = 0; t < 22; ++t) {
      PlantString(kTexts + 32 * t, kTableTexts[t]);
      PlantU32(kTextTables + 20 * t + 4, kTexts + 32 * t);
    }
    PlantString(kFallback, "?");
    PlantFloat(kLayout + 0, 1.0e6f);  // no wrap in these messages
    PlantFloat(kLayout + 16, 1.0f);
    const uint32_t input = tavo::script::input::kInputBlock.address();
    PlantU32(input + offsetof(tavo::script::input::InputBlock, control_count), kControlCount);
    PlantU32(input + offsetof(tavo::script::input::InputBlock, controls), kControls);
    PlantU8(kMessagesEnabled, 1);
    PlantU32(menus::kCurrentPageSlot.address(), 3);
    PlantU32(menus::kSaveSlotsSlot.address(), 14);
    PlantU32(menus::kNameEntryScriptSlot.address(), 9);
    RegisterDouble(tavo::engine::game::kIsGamePaused, [this]() -> uint8_t { return paused_; });
    RegisterDouble(tavo::engine::game::kPauseGame, [this]() {
      paused_ = 1;
      ++pauses_;
    });
    RegisterDouble(tavo::engine::game::kResumeGame, [this]() {
      paused_ = 0;
      ++resumes_;
    });
    RegisterDouble(tavo::script::input::kPollInput, [](uint32_t) {});
    RegisterDouble(tavo::frontend::ui::kMeasureText,
                   [this](uint32_t text, uint32_t width, uint32_t height) {
                     measured_.push_back(ReadString(text, 600));
                     PlantFloat(width, 10.0f * static_cast<float>(measured_.back().size()));
                     PlantFloat(height, 20.0f);
                   });
    RegisterDouble(tavo::frontend::ui::kDrawColouredTextAt,
                   [](uint32_t, uint32_t, float, float, float, uint32_t) {});
    RegisterDouble(tavo::render::passes::kDrawScreenColorRect,
                   [this](uint32_t, float, float, float, float, uint32_t, uint32_t colour) {
                     rectangles_.push_back(colour);
                   });
    RegisterDouble(tavo::render::passes::kSetRenderAlpha, [](double) {});
    RegisterDouble(tavo::render::geometry::kCreateMaterial, [this](uint32_t out) {
      PlantU32(out, kMaterial);
      ++materials_;
    });
    RegisterDouble(tavo::render::geometry::kSetMaterialColor, [](uint32_t, uint32_t) {});
    RegisterDouble(tavo::render::geometry::kSetMaterialColor2, [](uint32_t, uint32_t) {});
    RegisterDouble(tavo::engine::game::kPushMemoryPhase, [](uint32_t) {});
    RegisterDouble(tavo::engine::game::kPopMemoryPhase, []() {});
  }
  void Press(uint32_t control) { PlantU32(kControls + 28 * control + 16, 1); }
  void ReleaseAll() {
    for (uint32_t c = 42; c <= 45; ++c) PlantU32(kControls + 28 * c + 16, 0);
  }
  // One frame of the messages, with a control pressed (0: none); the first text measured.
  std::string Frame(uint32_t control = 0) {
    ReleaseAll();
    if (control != 0) Press(control);
    measured_.clear();
    menus::UpdateSaveMessages();
    ReleaseAll();
    return measured_.empty() ? std::string() : measured_.front();
  }
  void Report(uint32_t code, const std::string& name) {
    PlantString(kArgument, name);
    menus::ReportSaveError(code, kArgument);
  }
  void ReportValue(uint32_t code, uint32_t a, uint32_t b) {
    PlantU32(kArgument, a);
    PlantU32(kArgument + 4, b);
    menus::ReportSaveError(code, kArgument);
  }

  uint8_t paused_ = 0;
  int pauses_ = 0;
  int resumes_ = 0;
  int materials_ = 0;
  std::vector<std::string> measured_;
  std::vector<uint32_t> rectangles_;
};

TEST_F(SaveMessagesTest, EachCodeShowsItsTextAndAcceptAcknowledgesIt) {
  struct Case {
    const char* what;
    uint32_t code;
    std::string name;   // the argument, a name (codes with a value get {1, 3})
    bool on_slots;      // the save-slots page is shown
    std::string shown;  // the text of the panel
  };
  const std::vector<Case> cases = {
      {"read failed, a P_ name loses the prefix", 0x1, "P_SAVE1", false, "B[SAVE1]"},
      {"read failed on the save-slots page", 0x1, "SAVE1", true, "A[SAVE1]"},
      {"P and another character stays whole", 0x1, "PXSAVE", false, "B[PXSAVE]"},
      {"content missing: the name of the last error with one", 0x100, "LOST", false, "C[PXSAVE]"},
      {"write failed", 0x40, "S", false, "E"},
      {"an unreadable entry", 0x4, "ENTRY", false, "B[ENTRY]"},
      {"too many saves", 0x2, "", false, "F[100]"},
      {"no space", 0x8, "", false, "L"},
      {"no space for a named save", 0x4000, "", false, "M"},
      {"code 1024", 0x400, "", false, "N"},
      {"code 2048: the name of the last error with one", 0x800, "NAME", false, "P[100,ENTRY]"},
      {"no space for a new save", 0x2000, "", false, "L"},
      {"the leaderboard needs a sign-in", 0x1000, "", false, "R"},
      {"the leaderboard needs a sign-in, other text", 0x10000, "", false, "S"},
      {"not in the user mask", 0x20000, "", false, "T"},
      {"a leaderboard read failed", 0x40000, "", false, "U"},
      {"a code outside the table: the fallback", 0x80, "", false, "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kErrorBits, 0);
    PlantU32(menus::kCurrentPageSlot.address(), c.on_slots ? 14 : 3);
    PlantU32(menus::kSaveSlotsSlot.address(), 14);
    PlantU32(menus::kNameEntryScriptSlot.address(), 9);
    paused_ = 0;
    if (c.name.empty()) {
      ReportValue(c.code, 1, 3);
    } else {
      Report(c.code, c.name);
    }
    EXPECT_EQ(ReadU32(kErrorBits), c.code);
    EXPECT_EQ(paused_, 1u);
    EXPECT_EQ(ReadU8(kPausedByError), 1u);
    EXPECT_EQ(Frame(), c.shown);
    EXPECT_EQ(ReadU32(kErrorBits), c.code);  // still pending without accept
    EXPECT_EQ(Frame(43), c.shown);
    EXPECT_EQ(ReadU32(kErrorBits), 0u);
    // The fallback acknowledges code 2 with the shown code.
    EXPECT_EQ(ReadU32(kAcknowledged), c.code == 0x80 ? 0x82u : c.code);
    EXPECT_EQ(paused_, 0u);
    EXPECT_EQ(ReadU8(kPausedByError), 0u);
    EXPECT_EQ(Frame(), "");
  }
}

TEST_F(SaveMessagesTest, CodesQueueByTheTableAndCodeEightIsDroppedWhileAnythingIsPending) {
  Report(0x100, "LOST");
  Report(0x1, "SAVE1");
  ReportValue(0x8, 5, 6);
  EXPECT_EQ(ReadU32(kErrorBits), 0x101u);
  EXPECT_EQ(pauses_, 1);
  EXPECT_EQ(Frame(43), "B[SAVE1]");
  EXPECT_EQ(ReadU32(kErrorBits), 0x100u);
  EXPECT_EQ(paused_, 1u);  // code 256 still holds the pause
  PlantU8(kMissing, 1);
  EXPECT_EQ(Frame(43), "C[SAVE1]");  // the name of the last error with one
  EXPECT_EQ(ReadU8(kMissing), 0u);
  EXPECT_EQ(paused_, 0u);
  ReportValue(0x8, 5, 6);
  EXPECT_EQ(ReadU32(kErrorBits), 0x8u);
  EXPECT_EQ(ReadU32(kErrorValue), 5u);
  EXPECT_EQ(ReadU32(kErrorValue + 4), 6u);
}

TEST_F(SaveMessagesTest, ArgumentsAreBoundedAndANullArgumentKeepsThePrevious) {
  Report(0x1, std::string(40, 'x'));
  EXPECT_EQ(ReadString(kErrorName, 100), std::string(23, 'x'));
  menus::ReportSaveError(0x4, 0);
  EXPECT_EQ(ReadString(kErrorName, 100), std::string(23, 'x'));
  menus::ReportSaveError(0, kArgument);
  EXPECT_EQ(ReadU32(kErrorBits), 0x5u);
  EXPECT_EQ(ReadU8(kLatch), 1u);
}

TEST_F(SaveMessagesTest, AWriteFailureOnTheNameEntryPageDeclinesSaving) {
  PlantU32(menus::kCurrentPageSlot.address(), 9);
  PlantU32(menus::kNameEntryScriptSlot.address(), 9);
  Report(0x40, "S");
  EXPECT_EQ(Frame(43), "D");
  EXPECT_EQ(ReadU8(kDeclined), 1u);
}

// The accept is record 43 of the input layer's control table, the records the menus read: the
// message is dismissed by it, by no other record, and not by a record past the table's count. A
// message is logged with its codes and text once, when it first shows.
TEST_F(SaveMessagesTest, TheAcceptIsRecordFortyThreeOfTheControlTable) {
  tavo::test::LogCapture log;
  Report(0x40, "S");
  EXPECT_EQ(Frame(42), "E");
  EXPECT_TRUE(log.Contains("save message for codes 0x40: \"E\""));
  EXPECT_EQ(Frame(44), "E");
  EXPECT_EQ(ReadU32(kErrorBits), 0x40u);
  PlantU32(tavo::script::input::kInputBlock.address() +
               offsetof(tavo::script::input::InputBlock, control_count),
           43);
  EXPECT_EQ(Frame(43), "E");
  EXPECT_EQ(ReadU32(kErrorBits), 0x40u);
  EXPECT_EQ(paused_, 1u);
  PlantU32(tavo::script::input::kInputBlock.address() +
               offsetof(tavo::script::input::InputBlock, control_count),
           kControlCount);
  EXPECT_EQ(Frame(43), "E");
  EXPECT_EQ(ReadU32(kErrorBits), 0u);
  EXPECT_EQ(paused_, 0u);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("save message for codes") != std::string::npos;
                          }),
            1);
}

// A code outside the table used to keep its fallback text and the pause for good: accepting it
// acknowledges it now.
TEST_F(SaveMessagesTest, TheFallbackTextCanBeDismissed) {
  menus::ReportSaveError(0x80000, 0);
  EXPECT_EQ(Frame(43), "?");
  EXPECT_EQ(ReadU32(kErrorBits), 0u);
  EXPECT_EQ(paused_, 0u);
}

TEST_F(SaveMessagesTest, TheSpaceQuestionHasTwoChoices) {
  ReportValue(0x10, 1, 12);
  EXPECT_EQ(Frame(), "G");  // twelve units asked: the one-button text
  Frame(43);
  ReportValue(0x10, 1, 3);
  EXPECT_EQ(Frame(), "H?");
  EXPECT_EQ(measured_, (std::vector<std::string>{"H?", "H?", "J", "K"}));
  EXPECT_EQ(static_cast<int8_t>(ReadU8(kCursor)), 1);
  EXPECT_EQ(ReadU8(kLatch), 0u);
  Frame(45);
  EXPECT_EQ(static_cast<int8_t>(ReadU8(kCursor)), 2);
  Frame(43);  // the second choice: nothing acknowledged, the question stays
  EXPECT_EQ(static_cast<int8_t>(ReadU8(kCursor)), -2);
  EXPECT_EQ(ReadU32(kErrorBits), 0x10u);
  Frame(44);  // from -2, previous moves the cursor back
  Frame(45);
  ReportValue(0x10, 1, 3);  // a new report puts the cursor on the first choice
  Frame();
  EXPECT_EQ(static_cast<int8_t>(ReadU8(kCursor)), 1);
  Frame(43);
  EXPECT_EQ(ReadU8(kDeclined), 1u);
  EXPECT_EQ(ReadU32(kErrorBits), 0u);
  EXPECT_EQ(ReadU8(kPhase), 2u);
  EXPECT_EQ(paused_, 0u);
}

// The space question back after its second choice: a cursor move is a move, not the first
// choice accepted (which would decline saving).
TEST_F(SaveMessagesTest, AQuestionBackAfterItsSecondChoiceOnlyMovesItsCursor) {
  ReportValue(0x10, 1, 3);
  Frame();
  Frame(45);
  Frame(43);
  ASSERT_EQ(static_cast<int8_t>(ReadU8(kCursor)), -2);
  Frame(45);
  EXPECT_EQ(static_cast<int8_t>(ReadU8(kCursor)), 1);
  EXPECT_EQ(ReadU8(kDeclined), 0u);
  EXPECT_EQ(ReadU32(kErrorBits), 0x10u);
  Frame(44);
  EXPECT_EQ(static_cast<int8_t>(ReadU8(kCursor)), 2);
}

TEST_F(SaveMessagesTest, TheSecondQuestionAcknowledgesOnEitherChoice) {
  ReportValue(0x200, 1, 3);
  EXPECT_EQ(Frame(), "N");
  EXPECT_EQ(measured_, (std::vector<std::string>{"N", "N", "J", "Q"}));
  Frame(45);
  Frame(43);
  EXPECT_EQ(ReadU32(kErrorBits), 0u);
  EXPECT_EQ(ReadU8(kDeclined), 0u);
}

TEST_F(SaveMessagesTest, NothingRunsBeforeTheUserIsBoundAndAcknowledgingAllResumes) {
  PlantU8(kMessagesEnabled, 0);
  Report(0x1, "S");
  EXPECT_EQ(Frame(43), "");
  EXPECT_EQ(ReadU32(kErrorBits), 1u);
  // Codes were pending: the acknowledgement leaves the latch as it was, though none is left.
  PlantU8(kLatch, 0);
  menus::AcknowledgeSaveErrors(0xFFFFFFFF);
  EXPECT_EQ(ReadU32(kErrorBits), 0u);
  EXPECT_EQ(paused_, 0u);
  EXPECT_EQ(ReadU32(kAcknowledged), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(kLatch), 0u);
  // With nothing pending the acknowledgement sets the latch.
  PlantU8(kLatch, 0);
  menus::AcknowledgeSaveErrors(4);
  EXPECT_EQ(ReadU8(kLatch), 1u);
}

TEST_F(SaveMessagesTest, TheSavingNoticeLastsItsMinimumThenResumes) {
  menus::BeginSavingNotice(2, 1200);
  EXPECT_EQ(ReadU32(kNoticeBits), 0u);
  menus::BeginSavingNotice(1, 1200);
  EXPECT_EQ(ReadU32(kNoticeBits), 1u);
  EXPECT_EQ(paused_, 1u);
  EXPECT_GT(ReadU64(kNoticeMinimum), 0u);
  measured_.clear();
  EXPECT_EQ(menus::UpdateSavingNotice(), 0u);
  EXPECT_EQ(measured_, (std::vector<std::string>{"V"}));
  PlantU64(kNoticeMinimum, 0);  // the minimum has passed
  EXPECT_EQ(menus::UpdateSavingNotice(), 1u);
  EXPECT_EQ(ReadU32(kNoticeBits), 0u);
  EXPECT_EQ(paused_, 0u);
  EXPECT_EQ(menus::UpdateSavingNotice(), 1u);
  EXPECT_EQ(menus::ClearSavingNoticeBits(0), 0u);
}

TEST_F(SaveMessagesTest, TheChoicePanelCursorWrapsAndTheMaterialIsMadeOnce) {
  PlantString(kBuffer, "Q");
  PlantString(kBuffer + 16, "one");
  PlantString(kBuffer + 32, "two");
  PlantString(kBuffer + 48, "three");
  for (uint32_t k = 0; k < 4; ++k) PlantU32(kBuffer + 64 + 4 * k, kBuffer + 16 * k);
  struct Case {
    int8_t cursor;
    uint32_t control;
    int8_t result;
  };
  for (const Case c : {Case{1, 44, 3}, Case{3, 45, 1}, Case{2, 45, 3}, Case{2, 43, -2},
                       Case{1, 43, -1}, Case{2, 0, 2}}) {
    ReleaseAll();
    if (c.control != 0) Press(c.control);
    EXPECT_EQ(menus::DrawChoicePanel(kBuffer + 64, 3, c.cursor, 1, 0.0f), c.result)
        << int{c.cursor} << " " << c.control;
  }
  EXPECT_EQ(materials_, 1);
  EXPECT_EQ(ReadU32(kPanelMaterial), kMaterial);
  ASSERT_FALSE(rectangles_.empty());
  EXPECT_EQ(rectangles_.front(), 0xC8000000u);
}

// The wrap breaks at the last space before the limit and never writes past the buffer: a word
// wider than the line stays whole, and a break the buffer has no room for is not made.
TEST_F(SaveMessagesTest, TheWrapStaysInsideItsBuffer) {
  PlantU8(tavo::frontend::ui::kTextStyle.address() + 12, 10);  // a font without glyphs
  PlantFloat(tavo::frontend::ui::kFontConstantsFirst + 0, 10.0f);  // each character 10 wide
  PlantFloat(kLayout + 0, 50.0f);                                   // five characters a line
  PlantFloat(kLayout + 4, 0.0f);
  struct Case {
    std::string text;
    uint32_t capacity;
    std::string wrapped;
  };
  const std::vector<Case> cases = {
      {"aaa", 16, "aaa"},
      {"aaa bbb ccc  ", 32, "aaa\\lbbb\\lccc"},
      {"aaaaaaaaaaaa", 32, "aaaaaaaaaaaa"},
      {"aaa bbb ccc", 12, "aaa bbb ccc"},
      {"aaa bbb ccc", 13, "aaa\\lbbb ccc"},
      {"ab\\lcdefgh ij", 32, "ab\\lcdefgh\\lij"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (uint32_t i = 0; i < 64; ++i) PlantU8(kBuffer + i, 0xEE);
    PlantString(kBuffer, c.text);
    menus::WrapPanelText(kBuffer, c.capacity);
    EXPECT_EQ(ReadString(kBuffer, c.capacity), c.wrapped);
    for (uint32_t i = c.capacity; i < 64; ++i) {
      if (i > c.text.size()) {
        EXPECT_EQ(ReadU8(kBuffer + i), 0xEEu) << i;
      }
    }
  }
}

// The storage worker and the main thread report and acknowledge codes at the same time, each a
// code of its own: after every step of a thread its own bit is as that step left it (the other
// thread's steps neither lose it nor bring it back), and the last reports leave exactly both.
TEST_F(SaveMessagesTest, CodesReportedAndAcknowledgedOnTwoThreadsAreNeverLost) {
  RegisterDouble(tavo::engine::game::kIsGamePaused, []() -> uint8_t { return 1; });
  PlantU32(kErrorBits, 0);
  constexpr int kRounds = 200000;
  std::atomic<int> started{0};
  auto run = [&started](uint32_t code) {
    vdk::be_u32& bits = *vdk::GuestPtr<vdk::be_u32>(kErrorBits);
    started.fetch_add(1);
    while (started.load() < 2) std::this_thread::yield();
    int wrong = 0;
    for (int i = 0; i < kRounds; ++i) {
      menus::ReportSaveError(code, 0);
      if ((vdk::guest::LoadAcquire(bits) & code) == 0) ++wrong;
      menus::AcknowledgeSaveErrors(code);
      if ((vdk::guest::LoadAcquire(bits) & code) != 0) ++wrong;
    }
    menus::ReportSaveError(code, 0);
    return wrong;
  };
  int worker_wrong = -1;
  std::thread worker([&] {
    vdk::runtime::GuestThreadScope guest;
    if (!guest.ok()) {
      started.fetch_add(1);  // the main thread runs alone; worker_wrong stays -1
      return;
    }
    worker_wrong = run(0x40);
  });
  const int main_wrong = run(0x1);
  worker.join();
  EXPECT_EQ(main_wrong, 0);
  EXPECT_EQ(worker_wrong, 0);
  EXPECT_EQ(ReadU32(kErrorBits), 0x41u);
}

}  // namespace
