// Save errors and the in-game save messages: a failing save or load records an error code (one
// bit each) with its name or value argument and pauses the game; every frame the most important
// pending code's message is drawn in a panel until the player accepts it. While a save is being
// written a timed saving notice shows for at least its minimum time.
//
// A code the message table does not name shows the fallback text; accepting it acknowledges the
// shown codes, so that it cannot keep the game paused for good.
#include <array>
#include <atomic>

#include <vdk/guest/atomic.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/kernel/exports_time.h>
#include <vdkruntime/logging.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/pause/pause_api.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/menu_navigation_api.h"
#include "frontend/menus/menu_navigation_internal.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/storage_api.h"
#include "frontend/ui/frame/ui_sounds_api.h"
#include "script/input/controls_api.h"

namespace tavo::frontend::menus {
namespace {

using vdk::guest::At;

// The local buffer a message is formatted into (its terminator included).
constexpr uint32_t kMessageBytes = 512;
constexpr uint32_t kChoiceStyle = 1;
constexpr uint32_t kLeaderboardPageSlot = 24;

enum class Condition : uint8_t { kAlways, kOnSaveSlots, kOnNameEntryScript, kValueAtLeast12 };
enum class Arguments : uint8_t { kNone, kName, kHundred, kHundredAndName };
enum class Extra : uint8_t { kNone, kContentFound, kDecline, kBackOnLeaderboard };
enum class Shape : uint8_t { kFormatted, kUnformatted, kTwoChoice };

struct MessageRow {
  uint32_t bit;
  Condition condition;
  SaveTextTable text;
  Arguments arguments;
  uint8_t prompt;
  Shape shape;
  Extra extra;
  SaveTextTable second_choice;  // two-choice rows: the first choice is J
};

// In the order the bits are tested; the acknowledged code of a one-button row is its bit.
constexpr std::array<MessageRow, 20> kMessageRows{{
    {0x1, Condition::kOnSaveSlots, kTextA, Arguments::kName, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x1, Condition::kAlways, kTextB, Arguments::kName, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x100, Condition::kAlways, kTextC, Arguments::kName, 0, Shape::kFormatted, Extra::kContentFound, kTextJ},
    {0x40, Condition::kOnNameEntryScript, kTextD, Arguments::kNone, 1, Shape::kFormatted, Extra::kDecline, kTextJ},
    {0x40, Condition::kAlways, kTextE, Arguments::kNone, 1, Shape::kFormatted, Extra::kDecline, kTextJ},
    {0x4, Condition::kOnSaveSlots, kTextA, Arguments::kName, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x4, Condition::kAlways, kTextB, Arguments::kName, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x2, Condition::kAlways, kTextF, Arguments::kHundred, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x10, Condition::kValueAtLeast12, kTextG, Arguments::kNone, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x10, Condition::kAlways, kTextH, Arguments::kNone, 0, Shape::kTwoChoice, Extra::kNone, kTextK},
    {0x8, Condition::kAlways, kTextL, Arguments::kNone, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x4000, Condition::kAlways, kTextM, Arguments::kNone, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x400, Condition::kAlways, kTextN, Arguments::kNone, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x800, Condition::kAlways, kTextP, Arguments::kHundredAndName, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x200, Condition::kAlways, kTextN, Arguments::kNone, 0, Shape::kTwoChoice, Extra::kNone, kTextQ},
    {0x2000, Condition::kAlways, kTextL, Arguments::kNone, 1, Shape::kFormatted, Extra::kNone, kTextJ},
    {0x1000, Condition::kAlways, kTextR, Arguments::kNone, 0, Shape::kUnformatted, Extra::kBackOnLeaderboard, kTextJ},
    {0x10000, Condition::kAlways, kTextS, Arguments::kNone, 0, Shape::kUnformatted, Extra::kBackOnLeaderboard, kTextJ},
    {0x20000, Condition::kAlways, kTextT, Arguments::kNone, 0, Shape::kUnformatted, Extra::kBackOnLeaderboard, kTextJ},
    {0x40000, Condition::kAlways, kTextU, Arguments::kNone, 0, Shape::kUnformatted, Extra::kNone, kTextJ},
}};

vdk::LogCategoryId SaveMessagesLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("game");
  return id;
}

// The accept control, as the menus read it.
bool AcceptPressed() { return navigation::ControlJustPressed(navigation::kControlAccept); }

bool RowApplies(const MessageRow& row, uint32_t bits) {
  if ((bits & row.bit) == 0) return false;
  switch (row.condition) {
    case Condition::kAlways:
      return true;
    case Condition::kOnSaveSlots:
      return *kCurrentPageSlot == *kSaveSlotsSlot;
    case Condition::kOnNameEntryScript:
      return *kCurrentPageSlot == *kNameEntryScriptSlot;
    case Condition::kValueAtLeast12:
      return kStorageDialog->save_error_value[1] >= 12;
  }
  return false;
}

// Formats the format text with the row's arguments into the buffer (cut at its size) and wraps it.
void BuildMessage(uint32_t buffer, uint32_t format, Arguments arguments) {
  const uint32_t name =
      kStorageDialog.address() + static_cast<uint32_t>(offsetof(StorageDialogState, save_error_name));
  At<vdk::be_u8>(buffer) = 0;
  if (format != 0) {
    switch (arguments) {
      case Arguments::kNone:
        vdk::crt::Snprintf(buffer, kMessageBytes - 1, format, {});
        break;
      case Arguments::kName:
        vdk::crt::Snprintf(buffer, kMessageBytes - 1, format, {name});
        break;
      case Arguments::kHundred:
        vdk::crt::Snprintf(buffer, kMessageBytes - 1, format, {100u});
        break;
      case Arguments::kHundredAndName:
        vdk::crt::Snprintf(buffer, kMessageBytes - 1, format, {100u, name});
        break;
    }
  }
  At<vdk::be_u8>(buffer + kMessageBytes - 1) = 0;
  WrapPanelText(buffer, kMessageBytes);
}

void RunExtra(Extra extra) {
  const vdk::GuestPtr<StorageState> st = kStorageState;
  switch (extra) {
    case Extra::kNone:
      break;
    case Extra::kContentFound:
      st->save_content_missing = 0;
      break;
    case Extra::kDecline:
      st->saving_declined = 1;
      break;
    case Extra::kBackOnLeaderboard:
      if (*kCurrentPageSlot == kLeaderboardPageSlot) MenuBackAction();
      break;
  }
}

void RunTwoChoice(const MessageRow& row, uint32_t buffer) {
  const vdk::GuestPtr<StorageDialogState> dialog = kStorageDialog;
  if (dialog->new_save_error_latch != 0) {
    *kSavePromptCursor = 1;
    dialog->new_save_error_latch = 0;
  }
  // A question that comes back after its second choice still holds that choice's result (-2):
  // it starts on that choice again, so that a cursor move is never read as an accepted choice.
  const int8_t stored = *kSavePromptCursor;
  if (stored != 1 && stored != 2) *kSavePromptCursor = stored == -2 ? 2 : 1;
  BuildMessage(buffer, SaveLanguageText(row.text), Arguments::kNone);
  vdk::guest::StackLocal<vdk::be_u32[3]> texts;
  (*texts)[0] = buffer;
  (*texts)[1] = SaveLanguageText(kTextJ);
  (*texts)[2] = SaveLanguageText(row.second_choice);
  const int8_t result = DrawChoicePanel(texts.address(), 2, *kSavePromptCursor, kChoiceStyle,
                                        kPanelLayout->message_y);
  *kSavePromptCursor = result;
  if (result > 0) return;
  const bool is_space_question = row.bit == kSaveErrorValue16;
  if (!is_space_question) AcknowledgeSaveErrors(kSaveErrorValue512);
  if (result == -1) {
    kStorageState->saving_declined = 1;
    if (is_space_question) AcknowledgeSaveErrors(kSaveErrorValue16);
    dialog->save_message_phase = 2;
  }
  // On the second choice the platform layer's empty notification hook would run; the space
  // question then comes back on the next frame with the cursor at -2.
}

// The pending codes are set and cleared by the storage worker (its save and list refresh) and
// the main thread, without a lock: every change is one atomic read-modify-write of the word, and
// every read of it an acquiring load, so that neither thread loses the other's bits or brings
// back bits already cleared. The bit operations
// work on the word in guest byte order as it is; only values compared or returned are swapped.
std::atomic_ref<uint32_t> ErrorBitsWord() {
  return std::atomic_ref<uint32_t>(
      *reinterpret_cast<uint32_t*>(&kStorageState->save_error_bits));
}

// Adds the code's bits; the no-space code is dropped while any code is pending (false then).
bool AddErrorCode(uint32_t code) {
  std::atomic_ref<uint32_t> word = ErrorBitsWord();
  const uint32_t bits = vdk::mem::ByteSwap(code);
  uint32_t seen = word.load(std::memory_order_acquire);
  do {
    if (code == kSaveErrorNoSpace && seen != 0) return false;
  } while (!word.compare_exchange_weak(seen, seen | bits, std::memory_order_acq_rel,
                                       std::memory_order_acquire));
  return true;
}

// Clears the codes' bits; returns the codes pending before.
uint32_t RemoveErrorCodes(uint32_t codes) {
  return vdk::mem::ByteSwap(
      ErrorBitsWord().fetch_and(~vdk::mem::ByteSwap(codes), std::memory_order_acq_rel));
}

uint64_t ReadCounter() {
  vdk::guest::StackLocal<vdk::be_u64> counter;
  vdk::kernel::QueryPerformanceCounter(counter.ptr());
  return *counter;
}

}  // namespace

void ReportSaveError(uint32_t code, uint32_t argument) {
  vdk::guest::Enter<"ReportSaveError">();
  const vdk::GuestPtr<StorageState> st = kStorageState;
  const vdk::GuestPtr<StorageDialogState> dialog = kStorageDialog;
  if (code == 0) return;
  if (!AddErrorCode(code)) return;
  dialog->acknowledged_error_bits = 0;
  dialog->new_save_error_latch = 1;
  script::input::kPollInput(0);
  if (argument != 0) {
    switch (code) {
      case kSaveErrorReadFailed:
      case kSaveErrorUnreadableEntry:
      case kSaveErrorWriteFailed: {
        std::string name = vdk::guest::ReadString(argument, kSaveErrorNameBytes + 1);
        if (name.size() >= 2 && name[0] == 'P' && name[1] == '_') name.erase(0, 2);
        vdk::guest::WriteString(
            dialog.address() + static_cast<uint32_t>(offsetof(StorageDialogState, save_error_name)),
            name, kSaveErrorNameBytes);
        break;
      }
      case kSaveErrorNoSpace:
      case kSaveErrorValue16:
      case kSaveErrorValue512:
      case kSaveErrorValue1024:
      case kSaveErrorNewSaveSpace:
      case kSaveErrorNamedSaveSpace:
        dialog->save_error_value[0] = uint32_t{At<vdk::be_u32>(argument)};
        dialog->save_error_value[1] = uint32_t{At<vdk::be_u32>(argument + 4)};
        break;
      default:
        break;
    }
  }
  if (engine::game::kIsGamePaused() == 0) {
    st->paused_by_save_error = 1;
    engine::game::kPauseGame();
  }
}

void AcknowledgeSaveErrors(uint32_t codes) {
  vdk::guest::Enter<"AcknowledgeSaveErrors">();
  const vdk::GuestPtr<StorageState> st = kStorageState;
  const vdk::GuestPtr<StorageDialogState> dialog = kStorageDialog;
  const uint32_t pending = RemoveErrorCodes(codes);
  const uint32_t remaining = pending & ~codes;
  if (pending == 0) dialog->new_save_error_latch = 1;
  dialog->acknowledged_error_bits = codes;
  dialog->save_message_phase = 0;
  if (remaining == 0 && st->paused_by_save_error != 0) {
    engine::game::kResumeGame();
    st->paused_by_save_error = 0;
  }
}

void UpdateSaveMessages() {
  vdk::guest::Enter(kUpdateSaveMessages);
  const vdk::GuestPtr<StorageState> st = kStorageState;
  const uint32_t bits = vdk::guest::LoadAcquire(st->save_error_bits);
  if (st->save_messages_enabled == 0 || bits == 0) return;
  vdk::guest::StackFrame frame(kMessageBytes);
  const uint32_t buffer = frame.locals();
  const MessageRow* chosen = nullptr;
  for (const MessageRow& row : kMessageRows) {
    if (RowApplies(row, bits)) {
      chosen = &row;
      break;
    }
  }
  if (chosen != nullptr && chosen->shape == Shape::kTwoChoice) {
    RunTwoChoice(*chosen, buffer);
    return;
  }
  uint32_t shown = buffer;
  uint8_t prompt = 0;
  uint32_t acknowledged = 0;
  if (chosen != nullptr) {
    const uint32_t entry = SaveLanguageText(chosen->text);
    BuildMessage(buffer, entry, chosen->arguments);
    if (chosen->shape == Shape::kUnformatted) shown = entry;
    prompt = chosen->prompt;
    acknowledged = chosen->bit;
  } else {
    BuildMessage(buffer, kSaveErrorFallbackText, Arguments::kNone);
    // Code 2 and every shown code outside the table.
    acknowledged = kSaveErrorTooManySaves | (bits & ~kKnownSaveErrorBits);
  }
  // A message shown for a new report is logged once (the panel is drawn every frame it waits).
  if (kStorageDialog->new_save_error_latch != 0) {
    VDK_LOG_INFO(SaveMessagesLog(), "save message for codes {:#x}: \"{}\"", bits,
                 vdk::guest::ReadString(shown, kMessageBytes));
  }
  DrawMessagePanel(shown, prompt, kPanelLayout->message_y);
  if (AcceptPressed()) {
    ui::PlayUiSound(ui::kUiSoundAccepted);
    AcknowledgeSaveErrors(acknowledged);
    if (chosen != nullptr) RunExtra(chosen->extra);
  }
  kStorageDialog->new_save_error_latch = 0;
}
VDK_GUEST_FUNCTION(kUpdateSaveMessages, UpdateSaveMessages);

void BeginSavingNotice(uint32_t bits, uint32_t milliseconds) {
  vdk::guest::Enter<"BeginSavingNotice">();
  if ((bits & 1) == 0) return;
  const vdk::GuestPtr<StorageState> st = kStorageState;
  st->saving_notice_bits |= bits;
  const uint64_t frequency = vdk::kernel::KeQueryPerformanceFrequency();
  st->saving_notice_start = ReadCounter();
  st->saving_notice_minimum = frequency * milliseconds / 1000;
  if (engine::game::kIsGamePaused() == 0) engine::game::kPauseGame();
}

uint32_t ClearSavingNoticeBits(uint32_t bits) {
  vdk::guest::Enter<"ClearSavingNoticeBits">();
  const vdk::GuestPtr<StorageState> st = kStorageState;
  st->saving_notice_bits = st->saving_notice_bits - bits;
  return st->saving_notice_bits;
}

uint32_t UpdateSavingNotice() {
  vdk::guest::Enter(kUpdateSavingNotice);
  const vdk::GuestPtr<StorageState> st = kStorageState;
  if (st->saving_notice_bits == 0) return 1;
  const uint64_t now = ReadCounter();
  if ((st->saving_notice_bits & 1) != 0) {
    const int64_t elapsed = static_cast<int64_t>(now - st->saving_notice_start);
    if (elapsed < static_cast<int64_t>(uint64_t{st->saving_notice_minimum})) {
      DrawMessagePanel(SaveLanguageText(kTextV), 0, kPanelLayout->notice_y);
      return 0;
    }
    ClearSavingNoticeBits(1);
    st->saving_notice_start = 0;
    st->saving_notice_minimum = 0;
    if (engine::game::kIsGamePaused() != 0) engine::game::kResumeGame();
  }
  return 1;
}
VDK_GUEST_FUNCTION(kUpdateSavingNotice, UpdateSavingNotice);

}  // namespace tavo::frontend::menus
