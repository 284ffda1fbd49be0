// The message box, the gamer card and the achievements view. A message box goes to the presenter the runtime's UI
// installed (a modal dialog over the game) or, where none can be shown, is answered at once; the
// answer writes the result word, then completes the caller's overlapped block.
#include <vdkruntime/system/dialogs.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>

#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/platform/env.h>
#include <vdkruntime/system/kernel_state.h>
#include <vdkruntime/system/notifications.h>
#include <vdkruntime/system/users.h>
#include <vdkruntime/ui/message_box.h>

#include "system_log.h"

namespace vdk::system {

namespace {

struct DialogState {
  std::mutex mutex;
  std::shared_ptr<MessageBoxPresenter> presenter;
  std::function<uint32_t(const MessageBoxRequest&)> hook;
  AchievementsViewPresenter achievements;
};

DialogState& Dialogs() {
  static DialogState* state = new DialogState;
  return *state;
}

// UTF-16 text in guest byte order, up to its zero, limit code units or the end of guest memory.
std::string ReadWide(uint32_t address, uint32_t limit) {
  std::u16string text;
  for (uint32_t i = 0; i < limit && address != 0; ++i) {
    const uint32_t at = address + 2 * i;
    if (!guest::HoldsBytes(at, 2)) break;
    const char16_t c = static_cast<char16_t>((*guest::HostOf(at) << 8) | *guest::HostOf(at + 1));
    if (c == 0) break;
    text.push_back(c);
  }
  return guest::Utf16ToUtf8(text);
}

// The block's status word, stored last with release order: a reader that sees it done sees the
// result too. base is the guest memory of the caller (the answer may come on the UI thread).
void StoreStatus(uint8_t* base, uint32_t overlapped, uint32_t status) {
  const uint32_t address = overlapped + offsetof(files::XOverlapped, internal_low);
  if (address % alignof(uint32_t) != 0) {
    mem::Store<uint32_t>(base, address, status);
    return;
  }
  std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(mem::Host(base, address)))
      .store(mem::ByteSwap(status), std::memory_order_release);
}

// Writes the answer and completes the block; the dialog then counts as closed.
void Complete(uint8_t* base, const MessageBoxRequest& request, uint32_t button, uint32_t result,
              uint32_t overlapped) {
  if (button >= request.buttons.size()) button = AutomaticAnswer(request);
  mem::Store<uint32_t>(base, result, button);
  if (overlapped != 0) {
    mem::Store<uint32_t>(base, overlapped + offsetof(files::XOverlapped, internal_high), button);
    mem::Store<uint32_t>(base, overlapped + offsetof(files::XOverlapped, extended_error), 0);
    const uint32_t event =
        mem::Load<uint32_t>(base, overlapped + offsetof(files::XOverlapped, event));
    StoreStatus(base, overlapped, 0);
    if (event != 0) kernel::SetEvent(event);
  }
  VDK_LOG_INFO(UsersLog(), "Message box \"{}\" answered with button {}", request.title, button);
  PostNotification(kNotifySystemUi, 0);
}

}  // namespace

void SetMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> presenter) {
  DialogState& dialogs = Dialogs();
  std::lock_guard lock(dialogs.mutex);
  dialogs.presenter = std::move(presenter);
}

void SetMessageBoxAnswerHook(std::function<uint32_t(const MessageBoxRequest&)> hook) {
  DialogState& dialogs = Dialogs();
  std::lock_guard lock(dialogs.mutex);
  dialogs.hook = std::move(hook);
}

uint32_t AutomaticAnswer(const MessageBoxRequest& request) {
  const int32_t configured = cvar::Library().dialog_answer.Get();
  const size_t count = request.buttons.size();
  if (configured >= 0 && static_cast<size_t>(configured) < count) {
    return static_cast<uint32_t>(configured);
  }
  return request.focus_button < count ? request.focus_button : 0;
}

uint32_t XamShowMessageBoxUI(uint32_t user_index, GuestPtr<be_u16> title, GuestPtr<be_u16> text,
                             uint32_t button_count, GuestPtr<be_u32> buttons,
                             uint32_t focus_button, uint32_t flags, GuestPtr<be_u32> result,
                             GuestPtr<files::XOverlapped> overlapped) {
  if (!result || !text || !buttons || button_count == 0 ||
      button_count > kMessageBoxMaxButtons) {
    return kDialogInvalidParameter;
  }
  // Every word the box reads or writes lies in guest memory.
  if (!guest::Holds<be_u32>(result.address()) || !guest::HoldsBytes(text.address(), 2) ||
      !guest::Holds<be_u32>(buttons.address(), button_count) ||
      (overlapped && !guest::Holds<files::XOverlapped>(overlapped.address()))) {
    return kDialogInvalidParameter;
  }
  MessageBoxRequest request;
  request.user_index = user_index;
  request.title = ReadWide(title.address(), kMessageBoxMaxTitle);
  request.text = ReadWide(text.address(), kMessageBoxMaxText);
  for (uint32_t i = 0; i < button_count; ++i) {
    const uint32_t address = buttons.address() + 4 * i;
    const uint32_t label = uint32_t{*guest::HostOf(address)} << 24 |
                           uint32_t{*guest::HostOf(address + 1)} << 16 |
                           uint32_t{*guest::HostOf(address + 2)} << 8 |
                           uint32_t{*guest::HostOf(address + 3)};
    request.buttons.push_back(ReadWide(label, kMessageBoxMaxButton));
  }
  request.focus_button = focus_button;
  request.flags = flags;

  std::shared_ptr<MessageBoxPresenter> presenter;
  std::function<uint32_t(const MessageBoxRequest&)> hook;
  {
    DialogState& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    presenter = dialogs.presenter;
    hook = dialogs.hook;
  }
  uint8_t* const base = guest::Base();
  const uint32_t result_word = result.address();
  const uint32_t block = overlapped.address();
  if (block != 0) StoreStatus(base, block, kDialogPending);
  PostNotification(kNotifySystemUi, 1);

  if (hook || !presenter || platform::env::is_set(ui::kNonIntrusiveVariable)) {
    Complete(base, request, hook ? hook(request) : AutomaticAnswer(request), result_word, block);
    return block != 0 ? kDialogPending : 0;
  }
  if (block != 0) {
    presenter->Show(request, [base, request, result_word, block](uint32_t button) {
      Complete(base, request, button, result_word, block);
    });
    return kDialogPending;
  }
  // No block to complete: the caller waits for the answer.
  struct Wait {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
  };
  auto wait = std::make_shared<Wait>();
  presenter->Show(request, [base, request, result_word, wait](uint32_t button) {
    Complete(base, request, button, result_word, 0);
    std::lock_guard lock(wait->mutex);
    wait->done = true;
    wait->answered.notify_all();
  });
  std::unique_lock lock(wait->mutex);
  while (!wait->done) {
    wait->answered.wait_for(lock, std::chrono::milliseconds(100));
    KernelState* state = kernel_state();
    if (!wait->done && state != nullptr && state->is_terminating()) return kDialogPending;
  }
  return 0;
}

void SetAchievementsViewPresenter(AchievementsViewPresenter presenter) {
  DialogState& dialogs = Dialogs();
  std::lock_guard lock(dialogs.mutex);
  dialogs.achievements = std::move(presenter);
}

uint32_t XamShowAchievementsUI(uint32_t user_index) {
  if (user_index >= kLocalUserSlots) return kDialogInvalidParameter;
  AchievementsViewPresenter presenter;
  {
    DialogState& dialogs = Dialogs();
    std::lock_guard lock(dialogs.mutex);
    presenter = dialogs.achievements;
  }
  PostNotification(kNotifySystemUi, 1);
  // The system UI closes once, whoever calls back (the overlay closing, or a refusal now).
  auto closed_once = std::make_shared<std::atomic<bool>>(false);
  auto closed = [closed_once] {
    if (closed_once->exchange(true)) return;
    VDK_LOG_INFO(UsersLog(), "Achievements view closed");
    PostNotification(kNotifySystemUi, 0);
  };
  if (!presenter || !presenter(user_index, closed)) {
    VDK_LOG_INFO(UsersLog(), "Achievements view of user {} not shown", user_index);
    closed();
  }
  return 0;
}

uint32_t XamShowGamerCardUIForXUID(uint32_t user_index, uint64_t xuid) {
  // The card would show the player's online details, which exist only online: nothing is shown,
  // but the system UI opens and closes as it would.
  VDK_LOG_INFO(UsersLog(), "Gamer card of {:016X} for user {} not shown", xuid, user_index);
  PostNotification(kNotifySystemUi, 1);
  PostNotification(kNotifySystemUi, 0);
  return 0;
}

}  // namespace vdk::system
