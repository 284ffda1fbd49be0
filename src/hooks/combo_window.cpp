/*
 * Reads the guest's combo state and, when a mode allows it, writes the closing countdown into it.
 * Both hooks take their modes from g_modes, which is filled at first use and itself consults
 * g_profile. ComboDiagnostic runs the capture log before the close, so a logged state is the one
 * from before this call started a countdown. The delayed close's conditions are written twice, in
 * CloseComboWindow and as the rejection bits in CaptureComboState, and the two must change
 * together.
 */
#include "hooks/combo_window.h"

#include <optional>
#include <string>
#include <string_view>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/platform/env.h>

#include "hooks/env_switch.h"
#include "hooks/guest_state.h"
#include <vdkglue/app_log.h>

namespace tavo::hooks {
namespace {

using vdk::be_f32;
using vdk::be_u32;
using vdk::GuestPtr;

// The combo behaviour object; the hooks act on selector 1.
constexpr uint32_t kComboClass = 0x8200FE2C;
// The size matters beyond the two words read here: it sets the last address at which a whole
// object still fits in the region.
struct ComboObject {
  be_u32 class_word;
  vdk::Pad<0x54> unused;
  be_u32 selector;
};
VDK_RECORD_SIZE(ComboObject, 0x5C);
VDK_RECORD_OFFSET(ComboObject, selector, 0x58);
// The effect heap's region ends at 0x829A3E18; an object lies 16 bytes past its block's start.
constexpr uint32_t kLastComboObject = 0x829A3E18 - sizeof(ComboObject);
// A record starts 16 bytes before its object, so its limit is 16 lower: 0x829A3DAC against
// 0x829A3DBC.
constexpr uint32_t kLastComboRecord = kLastComboObject - 16;

// The behaviour's globals in the image's data.
constexpr GuestPtr<be_u32> kActiveComboHandle{0x8288D658};  // 0 when no combo runs
constexpr GuestPtr<be_u32> kHandleCount{0x829A3E18};        // entries in use, 1 to 5000
// Bounds the table walk: with a larger count no object is taken as active.
constexpr uint32_t kMaxHandles = 5000;  // the registry's capacity
struct ComboHandleEntry {
  be_u32 handle;
  vdk::Pad<4> unused1;
  be_u32 record;  // the object record's address
  vdk::Pad<4> unused2;
};
VDK_RECORD_SIZE(ComboHandleEntry, 16);
constexpr GuestPtr<ComboHandleEntry> kHandleTable{0x82890598};

constexpr GuestPtr<be_u32> kWindowState{0x8288D618};  // 2 open; 3 starts the closing countdown
constexpr uint32_t kWindowOpen = 2;
constexpr uint32_t kWindowClosing = 3;
constexpr GuestPtr<be_f32> kCountdownSeconds{0x8288D5AC};
constexpr GuestPtr<be_f32> kCountdownRate{0x8288D5B0};  // 1 / seconds
constexpr GuestPtr<be_u32> kCountdownElapsed{0x8288D614};

// The combo record of the level "knaar_69", which the game always places at these heap
// addresses.
constexpr std::string_view kComboLevel = "knaar_69";
// These addresses are fixed offsets from 0x40CDD5BC, which ComboStateSignature looks for: bonus
// bits 0x88, length 0x8C, start 0x90, score 0xBC and pending 0x142.
constexpr uint32_t kBonusBits = 0x40CDD644;
constexpr uint32_t kWindowLengthMs = 0x40CDD648;
constexpr uint32_t kWindowStartMs = 0x40CDD64C;
constexpr uint32_t kScore = 0x40CDD678;
constexpr uint32_t kPending = 0x40CDD6FE;  // byte

// Window lengths the delayed close handles, and the last second in which it closes.
constexpr uint32_t kShortestWindowMs = 2000;
constexpr uint32_t kLongestWindowMs = 6000;
constexpr uint32_t kDelayedCloseMs = 1000;
// The duration that turns an open-ended command into a timed one in the "timed" test.
constexpr double kTimedDuration = 6.0;

constexpr bool InRange(uint32_t value, uint32_t first, uint32_t last) {
  return value >= first && value <= last;
}

// A word of the guest heap that may point into the level's combo state.
constexpr bool IsHeapPointer(uint32_t value) {
  // The upper limit leaves room for the offsets added to a pointer, at most 0x240, below
  // 0x42000000.
  return value % 4 == 0 && InRange(value, 0x40000000, 0x41FFF000);
}

// The object lies in the behaviour's data and has the combo class; its selector, or nothing.
std::optional<uint32_t> ComboSelector(uint32_t object, uint32_t last_address) {
  // The range test comes first, so an address outside the behaviour's data is never read.
  if (!InRange(object, 0x82800000, last_address)) return std::nullopt;
  const ComboObject& record = vdk::guest::At<ComboObject>(object);
  if (record.class_word != kComboClass) return std::nullopt;
  return record.selector;
}

// The zero value of both enums means off, so a value-initialised ComboModes does nothing.
enum CommandTest : uint8_t { kNoCommandTest, kObserve, kTimed, kCountdown, kDelayedCountdown };
enum CloseMode : uint8_t { kNoClose, kCountdownClose, kDelayedClose };

struct ComboModes {
  CommandTest command_test;
  CloseMode close;
  bool playtest;
  bool capture;
};

// The log line sits inside the read function, so it appears once per fill of the switch.
constinit EnvSwitch<bool> g_profile([] {
  const bool delayed = EnvEquals("TAVO_COMBO_CLOSE", "delayed");
  VDK_LOG_INFO(vdk::AppLog(), "ComboClose profile_mode={}", delayed ? "delayed" : "original");
  return delayed;
});

// Runs under the lock of g_modes and takes that of g_profile through ComboProfileEnabled, so the
// read function of g_profile must never ask for g_modes.
ComboModes ReadComboModes() {
  const std::optional<std::string> test = vdk::platform::env::get("TAVO_TEST_COMBO_CLOSE");
  const bool non_intrusive = NonIntrusive();
  const bool profile = ComboProfileEnabled();
  ComboModes modes{};
  modes.playtest = test == "delayed-countdown" && EnvEquals("TAVO_TEST_COMBO_PLAYTEST", "1");
  modes.capture = EnvEquals("TAVO_TEST_COMBO_CAPTURE", "1");
  // Command tests need TAVO_NONINTRUSIVE; playtest and profile mode do not unlock them.
  if (test.has_value() && non_intrusive) {
    if (*test == "observe") modes.command_test = kObserve;
    if (*test == "timed") modes.command_test = kTimed;
    if (*test == "countdown") modes.command_test = kCountdown;
    if (*test == "delayed-countdown") modes.command_test = kDelayedCountdown;
  }
  // Once the test variable is set, it alone picks the close mode: with profile mode on and the
  // test "observe", no window is closed.
  if (!test.has_value()) {
    modes.close = profile ? kDelayedClose : kNoClose;
  } else if (non_intrusive || modes.playtest || profile) {
    if (*test == "countdown") modes.close = kCountdownClose;
    if (*test == "delayed-countdown") modes.close = kDelayedClose;
  }
  return modes;
}
constinit EnvSwitch<ComboModes> g_modes(&ReadComboModes);

// What the capture log last wrote.
struct ComboCapture {
  // Time and age are left out because they change from call to call and would defeat the
  // comparison. A real object address is never 0, so the first capture is always logged.
  uint32_t object = 0;
  uint32_t start = 0;
  uint32_t window = 0;
  uint32_t state = 0;
  uint32_t pending = 0;
  uint32_t rejected = 0;
  uint32_t score = 0;
  bool operator==(const ComboCapture&) const = default;
};
ComboCapture g_last_capture{};

// The capture log's reasons why the delayed close would not act now.
enum Rejected : uint32_t {
  kRejectedNoCloseMode = 1,
  kRejectedNotActive = 2,
  kRejectedNoSignature = 4,
  kRejectedNotPending = 8,
  kRejectedNotOpen = 16,
  kRejectedWindowLength = 32,
  kRejectedWindowOver = 64,
  kRejectedBeforeLastSecond = 128,
};

void CaptureComboState(uint32_t object, const ComboModes& modes) {
  // An empty optional also differs from 1, so this covers an address out of range and a wrong
  // class as well as another selector.
  if (ComboSelector(object, kLastComboObject) != 1u) return;
  const uint32_t now = *kGameTimeMs;
  ComboCapture capture;
  capture.object = object;
  capture.start = ReadUntrustedU32(kWindowStartMs);
  capture.window = ReadUntrustedU32(kWindowLengthMs);
  capture.state = *kWindowState;
  capture.pending = ReadUntrustedU8(kPending);
  capture.score = ReadUntrustedU32(kScore);
  // Unsigned subtraction: a start later than now wraps to a huge age and counts as a window that
  // is over.
  const uint32_t age = now - capture.start;
  const uint32_t window = capture.window;
  uint32_t rejected = 0;
  if (modes.close == kNoClose) rejected |= kRejectedNoCloseMode;
  if (!IsActiveComboObject(object)) rejected |= kRejectedNotActive;
  if (!ComboStateSignature()) rejected |= kRejectedNoSignature;
  if (capture.pending != 1) rejected |= kRejectedNotPending;
  if (capture.state != kWindowOpen) rejected |= kRejectedNotOpen;
  if (!InRange(window, kShortestWindowMs, kLongestWindowMs)) rejected |= kRejectedWindowLength;
  if (window <= age) rejected |= kRejectedWindowOver;
  // The first test keeps the subtraction from wrapping, so this bit and kRejectedWindowOver are
  // never set together. With a window of 6000, it is set at age 4999 (1001 left) and clear at age
  // 5000.
  if (window > age && window - age >= kDelayedCloseMs + 1) rejected |= kRejectedBeforeLastSecond;
  capture.rejected = rejected;
  if (capture == g_last_capture) return;
  g_last_capture = capture;
  VDK_LOG_INFO(vdk::AppLog(),
               "ComboEligibility pc=8219F2D8 now={} object={:08X} handle={} start={} window={} "
               "age={} state={} pending={} rejected={} score={}",
               now, object, static_cast<uint32_t>(*kActiveComboHandle), capture.start, window, age,
               capture.state, capture.pending, rejected, capture.score);
}

// Starts the window's closing countdown with the time the window has left.
void ComboCountdownTest(uint32_t object, CloseMode mode, uint32_t now, uint32_t start,
                        uint32_t window, uint32_t remaining) {
  // The caller guarantees at least 1 ms left, so the rate never divides by zero. With 800 ms left
  // the duration is 0.8 s and the rate 1.25. The state is written last, when the countdown's
  // values are in place.
  const auto seconds = static_cast<float>(remaining / 1000.0);
  *kCountdownSeconds = seconds;
  *kCountdownRate = 1.0f / seconds;
  *kCountdownElapsed = 0;
  *kWindowState = kWindowClosing;
  VDK_LOG_INFO(vdk::AppLog(),
               "{} begin now={} start={} window={} remaining={} duration={} object={:08X} "
               "score={} bonus_bits={:08X}",
               mode == kDelayedClose ? "ComboDelayed" : "ComboCountdown", now, start, window,
               remaining, seconds, object, ReadUntrustedU32(kScore), ReadUntrustedU32(kBonusBits));
}

// Returns without writing unless every condition holds. Starting the countdown moves the state
// from 2 to 3, so later calls stop at the state test and do not restart it.
void CloseComboWindow(uint32_t object, const ComboModes& modes) {
  if (modes.playtest || ComboProfileEnabled()) {
    // Playtest and profile mode recognise the level by its heap contents and also require the
    // running combo's object; the other test runs rely on the level name.
    if (!IsActiveComboObject(object) || !ComboStateSignature()) return;
  } else if (CurrentLevelName() != kComboLevel) {
    return;
  }
  if (ComboSelector(object, kLastComboObject) != 1u) return;
  if (ReadUntrustedU8(kPending) != 1 || *kWindowState != kWindowOpen) return;
  const uint32_t now = *kGameTimeMs;
  const uint32_t start = ReadUntrustedU32(kWindowStartMs);
  const uint32_t window = ReadUntrustedU32(kWindowLengthMs);
  const uint32_t age = now - start;
  // Also catches a start later than now, whose age has wrapped, and keeps the next subtraction
  // positive.
  if (window <= age) return;
  const uint32_t remaining = window - age;
  if (modes.close == kDelayedClose) {
    // A window of 6000 started at 10000 is left alone until 15000; at 15200 the age is 5200, 800
    // ms remain and the countdown starts.
    if (!InRange(window, kShortestWindowMs, kLongestWindowMs) || remaining > kDelayedCloseMs)
      return;
  } else if (window != kLongestWindowMs && window != kShortestWindowMs) {
    // The plain countdown takes windows of exactly 2000 or 6000 ms, but with any time left, not
    // just in the last second.
    return;
  }
  ComboCountdownTest(object, modes.close, now, start, window, remaining);
}

}  // namespace

bool ComboProfileEnabled() {
  return g_profile.Get();
}

bool IsActiveComboObject(uint32_t object) {
  const uint32_t handle = *kActiveComboHandle;
  const uint32_t count = *kHandleCount;
  if (handle == 0 || !InRange(count, 1, kMaxHandles)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const ComboHandleEntry& entry = kHandleTable[static_cast<int32_t>(i)];
    // The first entry with the handle decides; a bad record there gives false without looking
    // further.
    if (entry.handle != handle) continue;
    const uint32_t record = entry.record;
    return record % 4 == 0 && InRange(record, 0x82800000, kLastComboRecord) &&
           object == record + 16;
  }
  return false;
}

// Follows a chain of pointers from fixed addresses, testing each one loaded from the heap with
// IsHeapPointer before reading through it, so the order of the tests matters. Any mismatch ends
// the walk with false.
bool ComboStateSignature() {
  const auto word = &ReadUntrustedU32;
  if (word(0x40CD65D8) != 2 || word(0x40CD65DC) != 0x40CD6340) return false;
  const uint32_t a = word(0x40CD6344);
  if (!IsHeapPointer(a) || word(a + 0x0C) != 0x40CD65D8) return false;
  const uint32_t b = word(0x40CD634C);
  if (!IsHeapPointer(b)) return false;
  const uint32_t c = word(b);
  if (!IsHeapPointer(c)) return false;
  const uint32_t d = word(c + 0x0C);
  if (!IsHeapPointer(d) || word(d + 8) != 0x40CDD5BC) return false;
  const uint32_t e = word(d);
  if (!IsHeapPointer(e)) return false;
  const uint32_t f = word(e);
  if (!IsHeapPointer(f) || word(f + 8) != 0x145) return false;
  const uint32_t g = word(f + 4);
  if (!IsHeapPointer(g)) return false;
  // The five values equal the offsets of the bonus bits, length, start, pending byte and score
  // from 0x40CDD5BC, for example 0x40CDD5BC + 0x88 = 0x40CDD644. This ties the layout found in the
  // heap to the constants above.
  return word(g + 0x180) == 0x88 && word(g + 0x190) == 0x8C && word(g + 0x1A0) == 0x90 &&
         word(g + 0x1D0) == 0x142 && word(g + 0x240) == 0xBC;
}

// Every command test logs the commands it sees; only the timed test changes one.
void ComboTimedCloseTest(const uint32_t* object_register, const uint32_t* command_register,
                         double* duration, const double* scalar) {
  const CommandTest test = g_modes.Get().command_test;
  if (test == kNoCommandTest || CurrentLevelName() != kComboLevel) return;
  const uint32_t object = *object_register;
  const std::optional<uint32_t> selector = ComboSelector(object, kLastComboObject);
  // Selector 0 is let through for the log, though only selector 1 can be made timed.
  if (!selector.has_value() || *selector >= 2) return;
  const uint32_t command = *command_register;
  if (!InRange(command, 0x40000000, 0x83000000)) return;
  const uint32_t action_bits = ReadUntrustedU32(command);
  // Kept before the duration may be overwritten, so the log shows what the command asked for.
  const double asked = *duration;
  const double scalar_value = *scalar;
  const uint32_t pending = ReadUntrustedU8(kPending);

  bool selected = false;
  // A duration of exactly -1 with a zero scalar is the open-ended form; it becomes 6.0 only while
  // the pending byte is 1.
  if (test == kTimed && *selector == 1 && action_bits == 0x40000000 && asked == -1.0 &&
      scalar_value == 0.0) {
    selected = pending == 1;
    if (selected) *duration = kTimedDuration;
  }
  VDK_LOG_INFO(vdk::AppLog(),
               "ComboTest command selector={} action_bits={:08X} duration={} selected={} "
               "object={:08X} scalar={} state={} score={} bonus_bits={:08X} pending={}",
               *selector, action_bits, asked, selected, object, scalar_value,
               static_cast<uint32_t>(*kWindowState), ReadUntrustedU32(kScore),
               ReadUntrustedU32(kBonusBits), pending);
}

void ComboDiagnostic(const uint32_t* object_register) {
  const ComboModes modes = g_modes.Get();
  const uint32_t object = *object_register;
  if (modes.capture) CaptureComboState(object, modes);
  if (modes.close != kNoClose) CloseComboWindow(object, modes);
}

namespace testing {
// The modes are derived from the profile switch, so resetting g_modes alone would rebuild them
// from the old profile value.
void ResetComboHooks() {
  g_profile.Reset();
  g_modes.Reset();
  g_last_capture = ComboCapture{};
}
}  // namespace testing

}  // namespace tavo::hooks
