// System dialogs over the game: the message box and the gamer card. A message box is a modal
// dialog of the runtime's UI; where none can be shown (no display, tests, TAVO_NONINTRUSIVE) it
// is answered at once with the dialog_answer setting (-1: its focus button). Notification 9 is
// posted with 1 when a dialog opens and with 0 when it closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/context.h>
#include <vdkruntime/files/guest_records.h>

namespace vdk::system {

inline constexpr uint32_t kDialogPending = 997;
inline constexpr uint32_t kDialogInvalidParameter = 87;
// Buttons a message box may have.
inline constexpr uint32_t kMessageBoxMaxButtons = 3;
// Characters read of a title, a text or a button at most.
inline constexpr uint32_t kMessageBoxMaxTitle = 256;
inline constexpr uint32_t kMessageBoxMaxText = 2048;
inline constexpr uint32_t kMessageBoxMaxButton = 128;

// What a message box shows (texts in UTF-8).
struct MessageBoxRequest {
  uint32_t user_index = 0;
  std::string title;
  std::string text;
  std::vector<std::string> buttons;
  uint32_t focus_button = 0;
  uint32_t flags = 0;
};

// Shows message boxes; answer(button) is called once, from any thread, when the player chose.
class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  virtual void Show(const MessageBoxRequest& request, std::function<void(uint32_t)> answer) = 0;
};
// The presenter the runtime's UI installs while it can show dialogs; null: answered at once.
void SetMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> presenter);
// A hook that answers every message box at once (tests); empty restores the normal path.
void SetMessageBoxAnswerHook(std::function<uint32_t(const MessageBoxRequest&)> hook);
// The button a box is answered with where none can be shown: dialog_answer when it names a
// button, else the focus button (0 when that is no button either).
uint32_t AutomaticAnswer(const MessageBoxRequest& request);

// The message box (title, text and buttons UTF-16, the buttons a list of text addresses). With
// an overlapped block: kDialogPending; the result word and the block are written when the player
// answers (status 0, its result the button). Without one: waits for the answer and returns 0.
// kDialogInvalidParameter for no result word, no text, no button or more than three, or a word
// of them (or the block) outside guest memory; a text ends where guest memory does.
uint32_t XamShowMessageBoxUI(uint32_t user_index, GuestPtr<be_u16> title, GuestPtr<be_u16> text,
                             uint32_t button_count, GuestPtr<be_u32> buttons,
                             uint32_t focus_button, uint32_t flags, GuestPtr<be_u32> result,
                             GuestPtr<files::XOverlapped> overlapped);
// The gamer card of a player: nothing is shown; 0 at once (notification 9 posted with 1 and 0).
uint32_t XamShowGamerCardUIForXUID(uint32_t user_index, uint64_t xuid);

// Opens the view of the achievements (the shell's achievements overlay); closed() is called
// once, from any thread, when it closes. False when it cannot be opened now.
using AchievementsViewPresenter = std::function<bool(uint32_t user_index, std::function<void()> closed)>;
// The presenter the shell installs while it can show the overlay; empty: none.
void SetAchievementsViewPresenter(AchievementsViewPresenter presenter);
// The achievements view: posts notification 9 with 1, opens the shell's overlay and posts 9 with
// 0 when it closes (at once where none can be opened). 0; kDialogInvalidParameter for a user
// index above 3.
uint32_t XamShowAchievementsUI(uint32_t user_index);

}  // namespace vdk::system

void __imp__XamShowMessageBoxUI(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamShowGamerCardUIForXUID(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamShowAchievementsUI(vdk::PPCContext& ctx, uint8_t* base);
