/*
 * Turns a schedule text into a list of entries and plays that list back as frames are presented.
 * Parsing stops at the first bad entry and yields nothing, so a parsed list has frames that never
 * decrease, which the playback loops depend on to stop early. For each frame the driver works out
 * the held buttons afresh from the list, while storage changes and keys need a record of what was
 * already done, kept under one mutex. Both leave through replaceable functions that default to
 * MakeStorageChange and QueueScheduledKey.
 */
#include "host_input/pad_schedule.h"

#include <array>
#include <iterator>
#include <utility>

#include <fmt/format.h>
#include <vdkglue/app_log.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/system/content.h>

#include "host_input/schedule_replay.h"

namespace tavo::host_input {
namespace {

namespace in = vdk::input;

struct NamedButton {
  std::string_view name;
  uint16_t bit;
};

constexpr std::array<NamedButton, 14> kButtons{{
    {"a", in::kA},
    {"b", in::kB},
    {"x", in::kX},
    {"y", in::kY},
    {"start", in::kStart},
    {"back", in::kBack},
    {"up", in::kDpadUp},
    {"down", in::kDpadDown},
    {"left", in::kDpadLeft},
    {"right", in::kDpadRight},
    {"lb", in::kLeftShoulder},
    {"rb", in::kRightShoulder},
    {"ls", in::kLeftThumb},
    {"rs", in::kRightThumb},
}};

struct NamedStorageChange {
  std::string_view name;
  StorageChange change;
};

constexpr std::array<NamedStorageChange, 3> kStorageChanges{{
    {"storage_out", StorageChange::kPullOut},
    {"storage_in", StorageChange::kPutBack},
    {"storage_full", StorageChange::kFill},
}};

// f1 to f12: SDL's scancodes of the function keys.
std::optional<uint16_t> FunctionKeyOfName(std::string_view name) {
  constexpr uint16_t kScancodeF1 = 58;
  constexpr uint16_t kFunctionKeys = 12;
  // The length limit leaves one or two digits, so the number stays below 100 and cannot overflow.
  // Refusing a leading zero gives each key one spelling: "f1" is accepted, "f01" is not.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'f' || name[1] == '0') return std::nullopt;
  uint16_t number = 0;
  for (const char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = static_cast<uint16_t>(number * 10 + (c - '0'));
  }
  // f13 to f99 get past the digit checks and are refused here. For "f12" the result is 58 + 12 - 1
  // = 69.
  if (number < 1 || number > kFunctionKeys) return std::nullopt;
  return static_cast<uint16_t>(kScancodeF1 + number - 1);
}

std::string_view StorageChangeWord(StorageChange change) {
  switch (change) {
    case StorageChange::kPullOut: return "out";
    case StorageChange::kPutBack: return "in";
    case StorageChange::kFill: return "full";
    case StorageChange::kNone: break;
  }
  return "none";
}

// An entry as an error shows it: printable bytes as they are, any other byte (a line break
// that would start a log line of its own, say) as \xNN, and no more than its first 64 bytes.
std::string ShownEntry(std::string_view entry) {
  constexpr size_t kShownBytes = 64;
  std::string shown;
  for (const char c : entry.substr(0, kShownBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5C, so an entry that contains the text \x0A cannot be
    // mistaken for an escaped line break.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += c;
    } else {
      fmt::format_to(std::back_inserter(shown), "\\x{:02X}", byte);
    }
  }
  if (entry.size() > kShownBytes) shown += "...";
  return shown;
}

// Returns false in every case so that a parser can report and leave in one statement; a null error
// drops the text.
bool Fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

// One "frame:button" entry, the entry's index naming it in errors.
bool ParseEntry(std::string_view entry, size_t index, PadPress& press, std::string* error) {
  // The first colon splits the entry. A second one stays in the name, so "5:a:b" fails as an
  // unknown button.
  const size_t colon = entry.find(':');
  if (colon == std::string_view::npos)
    return Fail(error, fmt::format("entry {} \"{}\": no ':'", index + 1, ShownEntry(entry)));
  const std::string_view digits = entry.substr(0, colon);
  const std::string_view name = entry.substr(colon + 1);
  // Eight digits reach at most 99,999,999, which fits in 32 bits, so the loop below cannot
  // overflow before the range is checked. A lone "0" passes here and is refused by that range
  // check.
  if (digits.empty() || digits.size() > 8 || (digits.size() > 1 && digits[0] == '0'))
    return Fail(error, fmt::format("entry {} \"{}\": bad frame number", index + 1, ShownEntry(entry)));
  uint32_t frame = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9')
      return Fail(error, fmt::format("entry {} \"{}\": bad frame number", index + 1, ShownEntry(entry)));
    frame = frame * 10 + static_cast<uint32_t>(c - '0');
  }
  if (frame == 0 || frame > kMaxPadFrame)
    return Fail(error, fmt::format("entry {} \"{}\": frame outside 1..{}", index + 1, ShownEntry(entry),
                                   kMaxPadFrame));
  // The order of the three lookups does not matter, since no button or storage name has the form
  // of a function key. The press is written only when a lookup succeeds.
  if (const std::optional<uint16_t> key = FunctionKeyOfName(name)) {
    press = PadPress{frame, 0, StorageChange::kNone, *key};
    return true;
  }
  for (const NamedStorageChange& storage : kStorageChanges) {
    if (storage.name != name) continue;
    press = PadPress{frame, 0, storage.change};
    return true;
  }
  const std::optional<uint16_t> button = PadButtonOfName(name);
  if (!button)
    return Fail(error, fmt::format("entry {} \"{}\": unknown button", index + 1, ShownEntry(entry)));
  press = PadPress{frame, *button};
  return true;
}

}  // namespace

std::optional<uint16_t> PadButtonOfName(std::string_view name) {
  for (const NamedButton& button : kButtons) {
    if (button.name == name) return button.bit;
  }
  return std::nullopt;
}

// Looks at the first character alone, which lets M5HostInput::Start leave a pad schedule aside
// without parsing it. Whether the rest is well formed is for ParsePadSchedule to decide.
bool IsPadScheduleText(std::string_view text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

std::optional<std::vector<PadPress>> ParsePadSchedule(std::string_view text, std::string* error) {
  if (text.empty()) {
    Fail(error, "empty schedule");
    return std::nullopt;
  }
  std::vector<PadPress> presses;
  size_t start = 0;
  while (true) {
    // Reached only when another entry is due, so exactly 256 entries are accepted and the 257th is
    // refused before it is read.
    if (presses.size() == kMaxPadPresses) {
      Fail(error, fmt::format("more than {} entries", kMaxPadPresses));
      return std::nullopt;
    }
    // A trailing or doubled comma yields an empty entry, which ParseEntry refuses for its missing
    // colon.
    const size_t comma = text.find(',', start);
    const std::string_view entry =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    PadPress press{};
    if (!ParseEntry(entry, presses.size(), press, error)) return std::nullopt;
    // Equal frames are allowed, which is how buttons are pressed together: "10:a,10:b" holds both
    // from frame 10.
    if (!presses.empty() && press.frame < presses.back().frame) {
      Fail(error, fmt::format("entry {} \"{}\": frame before the previous entry's",
                              presses.size() + 1, ShownEntry(entry)));
      return std::nullopt;
    }
    presses.push_back(press);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return presses;
}

void MakeStorageChange(StorageChange change) {
  namespace sys = vdk::system;
  switch (change) {
    case StorageChange::kPullOut: sys::SetStorageDeviceRemovedForTesting(true); break;
    case StorageChange::kPutBack: sys::SetStorageDeviceRemovedForTesting(false); break;
    case StorageChange::kFill:
      // The installed function stays in place after this call, and no other storage change removes
      // it: putting the device back does not end the write failures.
      sys::SetContentFailureForTesting([](sys::ContentStep step, uint32_t) {
        return step == sys::ContentStep::kFileWrite || step == sys::ContentStep::kFileFlush;
      });
      break;
    case StorageChange::kNone: break;
  }
}

// With kPadPressFrames at 4, a press at frame 10 is held at 10, 11, 12 and 13 and is gone at 14.
// Overlapping presses are combined, so the same button at 10 and 12 reads as one hold from 10 to
// 15.
uint16_t PadButtonsAt(std::span<const PadPress> presses, uint32_t frame) {
  uint16_t buttons = 0;
  for (const PadPress& press : presses) {
    // Leaving here also keeps the unsigned subtraction below from wrapping for a press still to
    // come.
    if (press.frame > frame) break;  // frames never decrease
    if (frame - press.frame < kPadPressFrames) buttons |= press.buttons;
  }
  return buttons;
}

// An empty storage or keys function selects the default. key_steps_ is sized from the member
// presses_, which is declared and so initialised first; the parameter has been moved from by then.
// The input system is held by reference and used again in the destructor, so it must outlive the
// driver.
PadScheduleDriver::PadScheduleDriver(std::vector<PadPress> presses,
                                     vdk::input::InputSystem& input, uint32_t user_index,
                                     StorageDeviceSwitch storage, KeySwitch keys)
    : presses_(std::move(presses)),
      input_(input),
      user_index_(user_index),
      storage_(storage ? std::move(storage) : StorageDeviceSwitch(MakeStorageChange)),
      keys_(keys ? std::move(keys) : KeySwitch(QueueScheduledKey)),
      key_steps_(presses_.size(), 0) {
  // This neutral state matches the initial held_ of 0, so OnFrame sends nothing until a button is
  // really held.
  input_.ScriptState(user_index_, {});
  VDK_LOG_INFO(vdk::AppLog(), "TAVO pad_schedule presses={} user={}", presses_.size(),
               user_index_);
}

PadScheduleDriver::~PadScheduleDriver() {
  input_.ReleaseScript(user_index_);
}

// The buttons are computed before locking because presses_ is const. The storage and key functions
// run with mutex_ held, so they must not call OnFrame again.
void PadScheduleDriver::OnFrame(uint32_t frame) {
  const uint16_t buttons = PadButtonsAt(presses_, frame);
  const std::lock_guard lock(mutex_);
  // Catches up when frames are skipped: a change planned for frame 100 is made at 103 if that is
  // the next call, and the log then shows 103. The index only moves forward, so no change is made
  // twice.
  for (; next_storage_ < presses_.size(); ++next_storage_) {
    if (presses_[next_storage_].frame > frame) break;
    const StorageChange change = presses_[next_storage_].storage;
    if (change == StorageChange::kNone) continue;
    VDK_LOG_INFO(vdk::AppLog(), "TAVO pad_schedule frame={} storage={}", frame,
                 StorageChangeWord(change));
    storage_(change);
  }
  // Starts from the first entry every time, because a key's release comes frames after its press
  // and other entries may lie between; key_steps_ keeps finished keys from being repeated.
  for (size_t i = 0; i < presses_.size() && presses_[i].frame <= frame; ++i) {
    const PadPress& press = presses_[i];
    if (press.key == 0 || key_steps_[i] == 2) continue;
    if (key_steps_[i] == 0) {
      key_steps_[i] = 1;
      VDK_LOG_INFO(vdk::AppLog(), "TAVO pad_schedule frame={} key={} down=1", frame, press.key);
      if (keys_) keys_(press.key, true);
    }
    // Not an else branch: if the frames jump from 9 to 20, a key planned for 10 goes down and up
    // in the same call instead of being lost.
    if (frame - press.frame >= kPadPressFrames) {
      key_steps_[i] = 2;
      VDK_LOG_INFO(vdk::AppLog(), "TAVO pad_schedule frame={} key={} down=0", frame, press.key);
      if (keys_) keys_(press.key, false);
    }
  }
  // The pad is scripted and logged only on a change. A single press at frame 10, with every frame
  // reported, gives one line at 10 and one at 14.
  if (buttons == held_) return;
  held_ = buttons;
  input_.ScriptState(user_index_, vdk::input::GamepadState{.buttons = buttons});
  VDK_LOG_INFO(vdk::AppLog(), "TAVO pad_schedule frame={} buttons={:04X}", frame, buttons);
}

}  // namespace tavo::host_input
