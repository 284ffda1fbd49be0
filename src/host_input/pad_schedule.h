// Pad presses at fixed presented frames for automated runs: a text "frame:button[,frame:button...]"
// (TAVO_INPUT_SCHEDULE when it starts with a digit; otherwise that variable names a key schedule
// file). Each press holds its button on pad 0 for kPadPressFrames frames from its frame on; the
// pad reads as connected and neutral at every other frame while the schedule is installed. An
// entry may also change the storage device at its frame: pull it out or put it back
// (`storage_out`, `storage_in`), as a player would, or fill it (`storage_full`: from then on every
// write into a save fails as on a full disk), so that a run can meet either during a save; or
// press a function key of the keyboard (`f1` to `f12`) for the same frames as a button, as the
// window's key binds see it (F7 opens the achievements overlay).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <vdkruntime/input/input_system.h>

namespace tavo::host_input {

inline constexpr uint32_t kPadPressFrames = 4;
inline constexpr size_t kMaxPadPresses = 256;
inline constexpr uint32_t kMaxPadFrame = 10'000'000;

// What an entry does to the storage device at its frame.
enum class StorageChange : uint8_t { kNone, kPullOut, kPutBack, kFill };

struct PadPress {
  uint32_t frame;    // presented frame, counted from 1 (the device's first present)
  uint16_t buttons;  // vdk::input::GamepadButton bits (one button per entry; 0 for a device change)
  StorageChange storage = StorageChange::kNone;
  uint16_t key = 0;  // SDL scancode of a function key pressed instead of a button (0: none)

  bool operator==(const PadPress&) const = default;
};

// The pad button of a name: a, b, x, y, start, back, up, down, left, right, lb, rb, ls, rs.
std::optional<uint16_t> PadButtonOfName(std::string_view name);

// True when the text is meant as a pad schedule: its first character is a decimal digit.
bool IsPadScheduleText(std::string_view text);

// Strict: entries separated by single commas, each a decimal frame from 1 to kMaxPadFrame (no
// sign, no leading zero, no space), one ':' and a button name, a storage change (`storage_out`,
// `storage_in`, `storage_full`) or a function key (`f1` to `f12`); frames never decreasing; at most
// kMaxPadPresses entries. Anything else: nothing, with `error` (when given) saying what and where.
std::optional<std::vector<PadPress>> ParsePadSchedule(std::string_view text,
                                                      std::string* error = nullptr);

// The buttons held at a frame: every press whose frame is at most `frame` and within
// kPadPressFrames of it.
uint16_t PadButtonsAt(std::span<const PadPress> presses, uint32_t frame);

// What makes a storage change; by default the runtime's device layer (MakeStorageChange).
using StorageDeviceSwitch = std::function<void(StorageChange change)>;

// The change made through the runtime's device layer: the device removed or back, or every later
// write and flush into a save refused as on a full disk.
void MakeStorageChange(StorageChange change);

// What presses (true) or releases (false) a key of the window, by SDL scancode; by default the
// scheduled key window's (QueueScheduledKey, schedule_replay.h).
using KeySwitch = std::function<void(uint16_t scancode, bool down)>;

// Scripts a pad of the input system from a schedule, frame by frame, and makes its storage
// changes and key presses. Installing connects the pad (neutral); going away hands the pad back
// to the devices.
class PadScheduleDriver {
 public:
  PadScheduleDriver(std::vector<PadPress> presses, vdk::input::InputSystem& input,
                    uint32_t user_index = 0, StorageDeviceSwitch storage = {},
                    KeySwitch keys = {});
  ~PadScheduleDriver();
  PadScheduleDriver(const PadScheduleDriver&) = delete;
  PadScheduleDriver& operator=(const PadScheduleDriver&) = delete;

  // At each presented frame (any thread): the pad's buttons for that frame; each change logged as
  // "TAVO pad_schedule frame=<n> buttons=<hex>". Each storage change whose frame has come is made
  // once, in order, logged as "TAVO pad_schedule frame=<n> storage=<out|in|full>"; each key goes
  // down once at its frame and up once kPadPressFrames later, logged as
  // "TAVO pad_schedule frame=<n> key=<scancode> down=<0|1>".
  void OnFrame(uint32_t frame);

 private:
  const std::vector<PadPress> presses_;
  vdk::input::InputSystem& input_;
  const uint32_t user_index_;
  const StorageDeviceSwitch storage_;
  const KeySwitch keys_;
  std::mutex mutex_;
  uint16_t held_ = 0;          // guarded by mutex_
  size_t next_storage_ = 0;    // guarded by mutex_: the first entry not yet looked at for a change
  // Guarded by mutex_: per entry, how far its key went (0 not yet, 1 down, 2 down and up).
  std::vector<uint8_t> key_steps_;
};

}  // namespace tavo::host_input
