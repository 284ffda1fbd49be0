// The message box, the gamer card and the achievements view. Where no dialog can be shown
// (tests have no presenter) a box is answered at once with dialog_answer, or its focus button; a
// presenter (the runtime's UI) answers later, and until then the block stays 997. The result word
// is written before the block's status, notification 9 comes with 1 before and with 0 after every
// dialog; the achievements view holds it at 1 until the shell's overlay closes.
#include <array>
#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/system/notifications.h>
#include <vdkruntime/ui/overlay_dialogs.h>
#include <vdkruntime/ui/system_message_box.h>

#include "support/guest_test.h"

namespace {

namespace sys = vdk::system;
using Posts = std::vector<std::pair<uint32_t, uint32_t>>;

// The tests share one layout of guest memory: SetUp plants the texts, the button pointers and the
// block at these addresses, and the tests read the answers back from them. A test that needs other
// texts plants over them before it shows a box.
constexpr uint32_t kTitle = 0x82C00000;
constexpr uint32_t kText = 0x82C00100;
constexpr uint32_t kButtonTexts = 0x82C00200;  // three texts 0x40 apart
constexpr uint32_t kButtons = 0x82C00400;
constexpr uint32_t kResult = 0x82C00500;
constexpr uint32_t kOverlapped = 0x82C00600;
constexpr uint32_t kWords = 0x82C00700;
// The end of a page a test commits itself; nothing follows it.
constexpr uint32_t kPageEnd = 0x70001000;

// Keeps every answer callback uncalled, so a test decides when, and on which thread, a box is
// answered. Entry i of shown and entry i of answers come from the same box.
class Presenter final : public sys::MessageBoxPresenter {
 public:
  void Show(const sys::MessageBoxRequest& request,
            std::function<void(uint32_t)> answer) override {
    shown.push_back(request);
    answers.push_back(std::move(answer));
  }
  std::vector<sys::MessageBoxRequest> shown;
  std::vector<std::function<void(uint32_t)>> answers;
};

class SystemDialogsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    static_cast<void>(vdk::cvar::Library());
    // With -1 no button is configured, so a box answered automatically takes its focus button.
    vdk::cvar::Library().dialog_answer.Set(-1);
    PlantWide(kTitle, u"Sign in");
    // The last character lies outside ASCII so that the conversion to UTF-8 is exercised: the unit
    // 0x00E9 has to arrive as the bytes C3 A9.
    PlantWide(kText, u"Sign in to save your progress? \u00e9");
    const char16_t* labels[] = {u"Yes", u"No", u"Later"};
    for (uint32_t i = 0; i < 3; ++i) {
      PlantWide(kButtonTexts + 0x40 * i, labels[i]);
      // The box takes an array of guest pointers, not the texts themselves: entry 1, at
      // 0x82C00404, holds 0x82C00240, where "No" starts.
      PlantU32(kButtons + 4 * i, kButtonTexts + 0x40 * i);
    }
    PlantBytes(kOverlapped, std::vector<uint8_t>(28, 0));
    // No button has this index, so a test can tell a result word that was not written from an
    // answer of 0.
    PlantU32(kResult, 0xEEEEEEEE);
    // Created for every test, because a listener sees just what is posted after its creation: what
    // an earlier test posted cannot turn up in Drain.
    listener_ = sys::XamNotifyCreateListener(1);
  }
  // The setting, the presenters and the hook are set through free functions and outlive the
  // fixture. Hooks in these tests capture locals of the test body by reference, so one left in
  // place would be called with dangling references by the next box.
  void TearDown() override {
    vdk::cvar::Library().dialog_answer.Set(-1);
    sys::SetMessageBoxPresenter(nullptr);
    sys::SetMessageBoxAnswerHook({});
    sys::SetAchievementsViewPresenter({});
    GuestTest::TearDown();
  }
  // Writes one guest unit per two bytes and then a zero unit. "No" planted at 0x82C00240 has its
  // end mark at 0x82C00244.
  void PlantWide(uint32_t address, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) PlantU16(address + 2 * static_cast<uint32_t>(i), text[i]);
    PlantU16(address + 2 * static_cast<uint32_t>(text.size()), 0);
  }
  // Shows a box with the planted texts. With the block an accepted call returns 997 and the
  // outcome is read from the block; with a null block the call returns 0 once the answer is in the
  // result word. The user index 255 and the flags 1 are checked again by the test of the hook.
  uint32_t Show(uint32_t count, uint32_t focus, bool with_block = true) {
    return sys::XamShowMessageBoxUI(
        255, vdk::GuestPtr<vdk::be_u16>(kTitle), vdk::GuestPtr<vdk::be_u16>(kText), count,
        vdk::GuestPtr<vdk::be_u32>(kButtons), focus, 1, vdk::GuestPtr<vdk::be_u32>(kResult),
        with_block ? vdk::GuestPtr<vdk::files::XOverlapped>(kOverlapped)
                   : vdk::GuestPtr<vdk::files::XOverlapped>());
  }
  // Takes notifications until XNotifyGetNext returns 0, so a later call returns just what was
  // posted in between. It overwrites the two words at kWords; a test that keeps a value there has
  // to read it first. The bound ends the loop even if the queue were never reported empty.
  Posts Drain() {
    Posts out;
    for (int i = 0; i < 100; ++i) {
      const vdk::GuestPtr<vdk::be_u32> id(kWords);
      const vdk::GuestPtr<vdk::be_u32> parameter(kWords + 4);
      if (sys::XNotifyGetNext(listener_, 0, id, parameter) == 0) break;
      out.emplace_back(static_cast<uint32_t>(*id), static_cast<uint32_t>(*parameter));
    }
    return out;
  }

  uint32_t listener_ = 0;
};

TEST_F(SystemDialogsTest, WithoutADisplayTheBoxIsAnsweredAtOnce) {
  struct Case {
    int32_t setting;
    uint32_t count;
    uint32_t focus;
    uint32_t answer;
  };
  // The rows walk down the fallbacks: the configured button if the box has it, else the focus
  // button if the box has it, else button 0. In the fourth row 5 is not below the count 2, so
  // focus 1 answers; in the last neither -1 nor focus 7 names a button, so 0 does.
  const Case cases[] = {
      {-1, 2, 0, 0},  // the focus button
      {-1, 3, 2, 2},  // the focus button
      {1, 2, 0, 1},   // the configured button
      {5, 2, 1, 1},   // configured beyond the buttons: the focus button
      {-1, 2, 7, 0},  // a focus beyond the buttons: the first
  };
  for (const Case& c : cases) {
    vdk::cvar::Library().dialog_answer.Set(c.setting);
    // The round before left its status and its answer in the block.
    PlantBytes(kOverlapped, std::vector<uint8_t>(28, 0));
    // The call returns 997 even though the box is already answered: a caller with a block learns
    // of the end from the block, with the status at offset 0 and the chosen button at offset 4.
    EXPECT_EQ(Show(c.count, c.focus), 997u);
    EXPECT_EQ(ReadU32(kOverlapped + 0), 0u) << c.setting;  // done
    EXPECT_EQ(ReadU32(kOverlapped + 4), c.answer);
    EXPECT_EQ(ReadU32(kResult), c.answer) << c.setting << " " << c.count << " " << c.focus;
    // 0xFFFF is no button, so the comparison below proves that XGetOverlappedResult wrote the
    // word. It has to come before Drain, which uses the same word for notification ids.
    PlantU32(kWords, 0xFFFF);
    EXPECT_EQ(vdk::files::XGetOverlappedResult(vdk::GuestPtr<vdk::files::XOverlapped>(kOverlapped),
                                               vdk::GuestPtr<vdk::be_u32>(kWords), 1),
              0u);
    EXPECT_EQ(ReadU32(kWords), c.answer);
    EXPECT_EQ(Drain(), (Posts{{9, 1}, {9, 0}}));
  }
}

TEST_F(SystemDialogsTest, WithoutABlockTheAnswerIsThereWhenTheCallReturns) {
  // Button 1 differs from the focus 0 passed below, so the result shows that the setting was used.
  vdk::cvar::Library().dialog_answer.Set(1);
  EXPECT_EQ(Show(2, 0, false), 0u);
  EXPECT_EQ(ReadU32(kResult), 1u);
}

TEST_F(SystemDialogsTest, TheHookAnswersAndSeesTheTexts) {
  std::vector<sys::MessageBoxRequest> seen;
  // The hook returns 1 while the focus is 0 and no button is configured, so a result of 1 can come
  // from the hook alone. It copies the request, which lets the texts be checked after the call.
  sys::SetMessageBoxAnswerHook([&](const sys::MessageBoxRequest& request) {
    seen.push_back(request);
    return 1u;
  });
  EXPECT_EQ(Show(3, 0), 997u);
  EXPECT_EQ(ReadU32(kResult), 1u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].user_index, 255u);
  EXPECT_EQ(seen[0].title, "Sign in");
  EXPECT_EQ(seen[0].text, "Sign in to save your progress? \xC3\xA9");
  EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"Yes", "No", "Later"}));
  EXPECT_EQ(seen[0].flags, 1u);
}

// An answer naming no button of the box (a hook's or a presenter's) is taken as the automatic one.
TEST_F(SystemDialogsTest, AnAnswerBeyondTheButtonsIsTheAutomaticOne) {
  // The box has buttons 0 to 2. As 7 is none of them and dialog_answer is -1, the focus button 2
  // is the answer, in the result word and in the block alike.
  sys::SetMessageBoxAnswerHook([](const sys::MessageBoxRequest&) { return 7u; });
  EXPECT_EQ(Show(3, 2), 997u);
  EXPECT_EQ(ReadU32(kResult), 2u);
  EXPECT_EQ(ReadU32(kOverlapped + 4), 2u);
  auto presenter = std::make_shared<Presenter>();
  // Without the hook, the second box is left to the presenter.
  sys::SetMessageBoxAnswerHook({});
  sys::SetMessageBoxPresenter(presenter);
  PlantBytes(kOverlapped, std::vector<uint8_t>(28, 0));
  EXPECT_EQ(Show(2, 1), 997u);
  ASSERT_EQ(presenter->answers.size(), 1u);
  // The largest 32-bit value must also count as beyond the two buttons and fall back to focus 1.
  // The answer is given on this thread, and the box is complete when the callback returns.
  presenter->answers[0](0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kResult), 1u);
  EXPECT_EQ(ReadU32(kOverlapped + 0), 0u);
}

TEST_F(SystemDialogsTest, APresentedBoxStaysPendingUntilAnswered) {
  auto presenter = std::make_shared<Presenter>();
  sys::SetMessageBoxPresenter(presenter);
  EXPECT_EQ(Show(2, 0), 997u);
  ASSERT_EQ(presenter->shown.size(), 1u);
  EXPECT_EQ(ReadU32(kOverlapped + 0), 997u);
  // The planted value is still there: nothing is written to the result word while the box is open.
  EXPECT_EQ(ReadU32(kResult), 0xEEEEEEEEu);
  // The last argument 0 asks for the state without waiting, so an open box gives 996 at once; the
  // table test above passes 1.
  EXPECT_EQ(vdk::files::XGetOverlappedResult(vdk::GuestPtr<vdk::files::XOverlapped>(kOverlapped),
                                             vdk::GuestPtr<vdk::be_u32>(kWords), 0),
            996u);  // still running
  // The opening notification is out while the closing one is not. As Drain empties the queue, the
  // one after the answer shows the closing one alone.
  EXPECT_EQ(Drain(), (Posts{{9, 1}}));
  // Answered on another thread, as the UI thread does.
  std::thread ui([&] { presenter->answers[0](1); });
  // The join orders the writes of the answering thread before the reads below.
  ui.join();
  EXPECT_EQ(ReadU32(kOverlapped + 0), 0u);
  EXPECT_EQ(ReadU32(kResult), 1u);
  EXPECT_EQ(Drain(), (Posts{{9, 0}}));
}

// With no block to complete later, the call itself has to wait until the presenter's callback has
// been called from another thread.
TEST_F(SystemDialogsTest, APresentedBoxWithoutABlockWaitsForTheAnswer) {
  struct Answering final : sys::MessageBoxPresenter {
    void Show(const sys::MessageBoxRequest&, std::function<void(uint32_t)> answer) override {
      // The answer comes from a thread of its own because the calling thread is the one that waits
      // for it. Button 2 is not the focus button, so the result cannot come from the fallback.
      worker = std::thread([answer = std::move(answer)] { answer(2); });
    }
    std::thread worker;
  };
  auto answering = std::make_shared<Answering>();
  sys::SetMessageBoxPresenter(answering);
  EXPECT_EQ(Show(3, 0, false), 0u);
  // A std::thread destroyed while still joinable ends the process, so the worker is joined before
  // the presenter can go.
  answering->worker.join();
  EXPECT_EQ(ReadU32(kResult), 2u);
}

// A box takes one to three buttons, so counts of 0 and 4 give 87.
TEST_F(SystemDialogsTest, BadArgumentsAreRefusedAndShowNothing) {
  EXPECT_EQ(Show(0, 0), 87u);
  EXPECT_EQ(Show(4, 0), 87u);
  EXPECT_EQ(sys::XamShowMessageBoxUI(0, {}, vdk::GuestPtr<vdk::be_u16>(kText), 1,
                                     vdk::GuestPtr<vdk::be_u32>(kButtons), 0, 0, {}, {}),
            87u);
  // Refusal comes before the opening notification, and the status in the block stays 0 instead of
  // turning to 997.
  EXPECT_EQ(Drain(), Posts{});
  EXPECT_EQ(ReadU32(kOverlapped), 0u);
}

TEST_F(SystemDialogsTest, WordsOutsideGuestMemoryAreRefusedAndShowNothing) {
  constexpr uint32_t kNowhere = 0x40000000;  // no guest memory there
  // Commits the page from 0x70000000 up to kPageEnd, so that an argument can begin in valid memory
  // and run out of it.
  Commit(kPageEnd - 0x1000, 0x1000);
  using Wide = vdk::GuestPtr<vdk::be_u16>;
  using Word = vdk::GuestPtr<vdk::be_u32>;
  using Block = vdk::GuestPtr<vdk::files::XOverlapped>;
  struct Case {
    uint32_t text, buttons, result, block;
  };
  // Each row spoils one argument and keeps the rest valid. With two buttons, an array at
  // 0x70000FFC has its first pointer in the page and its second at 0x70001000, outside. A block of
  // 28 bytes at 0x70000FF0 would end at 0x7000100C, 12 bytes past the page.
  const Case cases[] = {
      {kNowhere, kButtons, kResult, kOverlapped},
      {kText, kNowhere, kResult, kOverlapped},
      {kText, kPageEnd - 4, kResult, kOverlapped},  // the second button word past the end
      {kText, kButtons, kNowhere, kOverlapped},
      {kText, kButtons, kResult, kPageEnd - 16},     // the block runs past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sys::XamShowMessageBoxUI(255, Wide(kTitle), Wide(c.text), 2, Word(c.buttons), 0, 1,
                                       Word(c.result), Block(c.block)),
              87u)
        << std::hex << c.text << " " << c.buttons << " " << c.result << " " << c.block;
  }
  EXPECT_EQ(Drain(), Posts{});
  // Even the rows with a valid result word leave it untouched, so all the arguments are checked
  // before anything is written.
  EXPECT_EQ(ReadU32(kResult), 0xEEEEEEEEu);
}

// A text without an end mark is accepted when memory ends before the mark: reading stops at the
// boundary and keeps the units found so far.
TEST_F(SystemDialogsTest, ATextAtTheEndOfGuestMemoryEndsThere) {
  Commit(kPageEnd - 0x1000, 0x1000);
  constexpr uint32_t kLast = kPageEnd - 4;  // two units before the end of committed memory
  PlantU16(kLast, 'a');
  PlantU16(kLast + 2, 'b');
  // The same text also serves as the button's label, so both ways of reading a text meet the
  // boundary.
  PlantU32(kButtons, kLast);
  std::vector<sys::MessageBoxRequest> seen;
  sys::SetMessageBoxAnswerHook([&](const sys::MessageBoxRequest& request) {
    seen.push_back(request);
    return 0u;
  });
  // The title points to no guest memory and is still accepted, arriving as an empty string. The
  // message text is treated differently: the test above has it refused at the same address.
  EXPECT_EQ(sys::XamShowMessageBoxUI(255, vdk::GuestPtr<vdk::be_u16>(0x40000000),
                                     vdk::GuestPtr<vdk::be_u16>(kLast), 1,
                                     vdk::GuestPtr<vdk::be_u32>(kButtons), 0, 1,
                                     vdk::GuestPtr<vdk::be_u32>(kResult), {}),
            0u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "");
  EXPECT_EQ(seen[0].text, "ab");
  EXPECT_EQ(seen[0].buttons[0], "ab");
}

TEST_F(SystemDialogsTest, TextsWithoutAnEndAreReadToTheirLimit) {
  // Ten units more than the limit and no zero among them, so it has to be the limit that ends the
  // label.
  for (uint32_t i = 0; i < sys::kMessageBoxMaxButton + 10; ++i) PlantU16(kButtonTexts + 2 * i, 'x');
  PlantU32(kButtons, kButtonTexts);
  // A null pointer in the array gives an empty label. The button still counts, and the box is
  // shown with two.
  PlantU32(kButtons + 4, 0);  // no text
  std::vector<sys::MessageBoxRequest> seen;
  sys::SetMessageBoxAnswerHook([&](const sys::MessageBoxRequest& request) {
    seen.push_back(request);
    return 0u;
  });
  EXPECT_EQ(Show(2, 0), 997u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].buttons[0].size(), sys::kMessageBoxMaxButton);
  EXPECT_EQ(seen[0].buttons[1], "");
}

TEST_F(SystemDialogsTest, TheGamerCardShowsNothingAndCompletes) {
  EXPECT_EQ(sys::XamShowGamerCardUIForXUID(0, 0x0009000012345678ull), 0u);
  // Both notifications are already queued when the call returns, so a game that pauses on the
  // first is released by the second.
  EXPECT_EQ(Drain(), (Posts{{9, 1}, {9, 0}}));
}

TEST_F(SystemDialogsTest, WithoutTheShellTheAchievementsViewOpensAndClosesAtOnce) {
  EXPECT_EQ(sys::XamShowAchievementsUI(0), 0u);
  EXPECT_EQ(Drain(), (Posts{{9, 1}, {9, 0}}));
  // User index 4 is refused and, as the next line shows, posts neither notification.
  EXPECT_EQ(sys::XamShowAchievementsUI(4), sys::kDialogInvalidParameter);
  EXPECT_EQ(Drain(), Posts{});
}

TEST_F(SystemDialogsTest, TheAchievementsViewHoldsTheSystemUiUntilTheOverlayCloses) {
  std::vector<uint32_t> users;
  std::function<void()> close;
  // Returning true says that the overlay is open, which leaves the closing notification to the
  // callback. The test keeps that callback so it can close the overlay after checking the state in
  // between.
  sys::SetAchievementsViewPresenter([&](uint32_t user, std::function<void()> closed) {
    users.push_back(user);
    close = std::move(closed);
    return true;
  });
  EXPECT_EQ(sys::XamShowAchievementsUI(2), 0u);
  EXPECT_EQ(users, std::vector<uint32_t>{2});
  EXPECT_EQ(Drain(), (Posts{{9, 1}}));  // shown: the game stays paused
  ASSERT_TRUE(close);
  close();
  close();  // a second call closes nothing more
  EXPECT_EQ(Drain(), (Posts{{9, 0}}));
  // A presenter that cannot open the overlay now closes the system UI at once.
  sys::SetAchievementsViewPresenter([](uint32_t, std::function<void()>) { return false; });
  EXPECT_EQ(sys::XamShowAchievementsUI(0), 0u);
  EXPECT_EQ(Drain(), (Posts{{9, 1}, {9, 0}}));
  sys::SetAchievementsViewPresenter({});
}

// The other tests call these functions directly, so a missing table entry would show up here
// alone.
TEST_F(SystemDialogsTest, TheExportsAreInTheTable) {
  EXPECT_NE(vdk::kernel::FindExport("XamShowMessageBoxUI"), nullptr);
  EXPECT_NE(vdk::kernel::FindExport("XamShowGamerCardUIForXUID"), nullptr);
  EXPECT_NE(vdk::kernel::FindExport("XamShowAchievementsUI"), nullptr);
}

}  // namespace

// The modal dialog's controls: the focus wraps, a held button counts only when pressed again.
namespace {

using vdk::ui::MessageBoxInput;

// The steps run on one navigator and build on each other: from 1 to 2, over the end to 0, back
// over the start to 2, no move, then 1. Confirming returns that 1.
TEST(SystemMessageBoxControls, TheFocusWrapsAndAConfirmationChoosesIt) {
  vdk::ui::MessageBoxNavigator navigator(3, 1);
  EXPECT_EQ(navigator.focus(), 1u);
  const struct {
    MessageBoxInput input;
    uint32_t focus;
  } steps[] = {{MessageBoxInput::kNext, 2},     {MessageBoxInput::kNext, 0},
               {MessageBoxInput::kPrevious, 2}, {MessageBoxInput::kNone, 2},
               {MessageBoxInput::kPrevious, 1}};
  for (const auto& step : steps) {
    // Moving the focus chooses nothing; an index comes back on confirmation.
    EXPECT_EQ(navigator.Apply(step.input), std::nullopt);
    EXPECT_EQ(navigator.focus(), step.focus);
  }
  EXPECT_EQ(navigator.Apply(MessageBoxInput::kConfirm), std::optional<uint32_t>(1));
  // A starting focus of 9 with two buttons becomes 0, the same fallback as for a box answered
  // automatically.
  EXPECT_EQ(vdk::ui::MessageBoxNavigator(2, 9).focus(), 0u);
}

// The calls depend on their order, since each is compared with the state the one before it left.
TEST(SystemMessageBoxControls, PadPressesCountOnTheirEdge) {
  vdk::ui::PadEdges edges;
  using Buttons = std::array<std::optional<uint16_t>, 4>;
  const std::array<int16_t, 4> centred{};
  // A held when the box opens: nothing, and nothing while it stays held.
  EXPECT_EQ(edges.Update(Buttons{0x1000}, centred), MessageBoxInput::kNone);
  EXPECT_EQ(edges.Update(Buttons{0x1000}, centred), MessageBoxInput::kNone);
  // The release has to be seen by an update before the same button can count again.
  EXPECT_EQ(edges.Update(Buttons{0}, centred), MessageBoxInput::kNone);
  EXPECT_EQ(edges.Update(Buttons{0x1000}, centred), MessageBoxInput::kConfirm);
  // The third pad counts although the second is not connected.
  EXPECT_EQ(edges.Update(Buttons{0, std::nullopt, 0x0008}, centred), MessageBoxInput::kNext);
  EXPECT_EQ(edges.Update(Buttons{0, std::nullopt, 0x0008}, centred), MessageBoxInput::kNone);
  // One bit goes as another comes, and the new bit counts without an update in between where all
  // are released.
  EXPECT_EQ(edges.Update(Buttons{0, std::nullopt, 0x0004}, centred), MessageBoxInput::kPrevious);
  EXPECT_EQ(edges.Update(Buttons{}, std::array<int16_t, 4>{0, 0, 0, 30000}),
            MessageBoxInput::kNext);
  // A stick held over is treated like a held button: it moves the focus once and does not repeat.
  EXPECT_EQ(edges.Update(Buttons{}, std::array<int16_t, 4>{0, 0, 0, 30000}),
            MessageBoxInput::kNone);
  EXPECT_EQ(edges.Update(Buttons{}, std::array<int16_t, 4>{-30000, 0, 0, 0}),
            MessageBoxInput::kPrevious);
}

// The achievements overlay's close controls: any pad's Back (0x0020) on its edge, or Escape.
TEST(OverlayCloseControls, BackOnAnyPadOrEscapeCloses) {
  using Buttons = std::array<std::optional<uint16_t>, 4>;
  struct Step {
    const char* what;
    Buttons buttons;
    bool escape;
    bool closes;
  };
  // The order matters, as all steps go through one controls object. The step with the other
  // buttons also keeps 0x0020 clear, which makes the Back after it a new press. In the fourth-pad
  // step the first pad lets go of Back in the same update, and the press still counts.
  const std::vector<Step> steps = {
      {"Back held as the overlay opens", Buttons{0x0020}, false, false},
      {"still held", Buttons{0x0020}, false, false},
      {"released", Buttons{0}, false, false},
      {"B, A, Start and the d-pad", Buttons{0x2000 | 0x1000 | 0x0010 | 0x000F}, false, false},
      {"Back pressed again", Buttons{0x0020}, false, true},
      {"Back on the fourth pad, the second not connected",
       Buttons{0, std::nullopt, 0, 0x0020}, false, true},
      {"Escape with no pad", Buttons{}, true, true},
      {"nothing", Buttons{}, false, false},
  };
  vdk::ui::OverlayCloseControls controls;
  for (const Step& step : steps) {
    EXPECT_EQ(controls.Update(step.buttons, step.escape), step.closes) << step.what;
  }
}

}  // namespace
