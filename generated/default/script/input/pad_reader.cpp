// The pad reader: the four pads' state from the console input service, unpacked into the pad
// table once per input update; its start-up and its small accessors.
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include <vdkruntime/input/input_exports.h>
#include <vdkruntime/logging.h>

#include "engine/memory/input_devices.h"
#include "script/input/input_api.h"
#include "script/input/input_internal.h"

namespace tavo::script::input {

namespace {

// The button bit behind each flag byte; the triggers have none.
constexpr uint16_t kFlagButtons[kPadFlagCount] = {
    kPadA,
    kPadB,
    kPadX,
    kPadY,
    kPadBack,
    kPadStart,
    kPadLeftShoulder,
    kPadRightShoulder,
    0,
    0,
    kPadDpadUp,
    kPadDpadDown,
    kPadDpadLeft,
    kPadDpadRight,
    kPadLeftThumb,
    kPadRightThumb,
};
constexpr uint32_t kStateQueryFlags = 1;
constexpr uint32_t kHeldThreshold = 32;

// Pad k's state; false when the query failed. The service writes nothing then, so the record is
// cleared before the query and again after a failure: a pad that is gone reads as all released
// instead of keeping an earlier state, which would press its buttons again.
bool QueryPad(uint32_t pad, vdk::input::InputStateRecord* state) {
  const vdk::guest::StackLocal<vdk::input::InputStateRecord> buffer;
  const bool ok = vdk::input::XamInputGetState(pad, kStateQueryFlags, buffer.ptr()) ==
                  vdk::input::kInputSuccess;
  *state = ok ? *buffer : vdk::input::InputStateRecord{};
  return ok;
}

int16_t DeadZone(int16_t value) {
  return std::fabs(static_cast<float>(value)) < kStickDeadZone ? int16_t{0} : value;
}

void Unpack(PadRecord& pad, const vdk::input::InputGamepadRecord& state) {
  const uint16_t buttons = state.buttons;
  pad.buttons = buttons;
  for (uint32_t i = 0; i < kPadFlagCount; ++i) {
    if (kFlagButtons[i] != 0) pad.flags[i] = (buttons & kFlagButtons[i]) != 0 ? 1 : 0;
  }
  pad.flags[kFlagLeftTrigger] = static_cast<float>(uint8_t{state.left_trigger}) > kTriggerThreshold;
  pad.flags[kFlagRightTrigger] =
      static_cast<float>(uint8_t{state.right_trigger}) > kTriggerThreshold;
  const int16_t left_x = DeadZone(state.left_x);
  const int16_t left_y = DeadZone(state.left_y);
  const int16_t right_x = DeadZone(state.right_x);
  const int16_t right_y = DeadZone(state.right_y);
  pad.left_x = left_x;
  pad.left_y = left_y;
  pad.right_x = right_x;
  pad.right_y = right_y;
  const uint16_t previous = pad.previous_buttons;
  pad.pressed = static_cast<uint16_t>(buttons & (previous ^ buttons));
  pad.previous_buttons = buttons;
  pad.normal_left_x = static_cast<float>(left_x) * kStickScale;
  pad.normal_left_y = static_cast<float>(left_y) * kStickScale;
  pad.normal_right_x = static_cast<float>(right_x) * kStickScale;
  pad.normal_right_y = static_cast<float>(right_y) * kStickScale;
  for (uint32_t i = 0; i < kPadFlagCount; ++i) {
    if (pad.flags[i] < kHeldThreshold) {
      pad.press_edge[i] = 0;
      pad.held[i] = 0;
    } else {
      pad.press_edge[i] = pad.held[i] == 0 ? 1 : 0;
      pad.held[i] = 1;
    }
  }
}

// The START gate: START down, then up, opens the reads again.
void StartGate(const vdk::input::InputGamepadRecord& state) {
  PadReaderGlobals& reader = *kPadReader;
  const bool start = (uint16_t{state.buttons} & kPadStart) != 0;
  if (reader.start_latch == 0) {
    if (start) reader.start_latch = 1;
  } else if (!start) {
    reader.read_mode = kReadPads;
    reader.start_latch = 0;
  }
}

bool PlayMode() {
  static const bool play = std::getenv("TAVO_PLAY") != nullptr;
  return play;
}

}  // namespace

bool PadStateLog::Consider(const PadRecord& pad0) {
  ++samples_;
  const uint32_t values[4] = {uint16_t{pad0.buttons}, static_cast<uint16_t>(int16_t{pad0.left_x}),
                              static_cast<uint16_t>(int16_t{pad0.left_y}),
                              static_cast<uint16_t>(int16_t{pad0.right_x})};
  const bool unchanged = values[0] == remembered_[0] && values[1] == remembered_[1] &&
                         values[2] == remembered_[2] && values[3] == remembered_[3];
  if (unchanged && (samples_ & (samples_ - 1)) != 0) return false;
  for (int i = 0; i < 4; ++i)
    remembered_[i] = values[i];
  return true;
}

std::string PadStateLine(uint64_t samples, uint32_t table, const PadRecord& pad0) {
  return fmt::format(
      "M5 consumed function=822331D8 samples={} controller={:08X} buttons={:04X} a={} lx={} "
      "ly={} rx={} normalized_lx={} normalized_ly={} normalized_rx={}",
      samples, table, uint16_t{pad0.buttons}, uint32_t{pad0.flags[kFlagA]}, int16_t{pad0.left_x},
      int16_t{pad0.left_y}, int16_t{pad0.right_x}, float{pad0.normal_left_x},
      float{pad0.normal_left_y}, float{pad0.normal_right_x});
}

void ReadPadStates(vdk::GuestPtr<PadTable> table) {
  vdk::guest::Enter<"ReadPadStates">();
  *kPadsReadCount = 0;
  if (*kConnectedPadMask == 0) engine::memory::kInputRegistry->status = 0;
  for (uint32_t k = 0; k < kPadCount; ++k) {
    PadRecord& pad = table->pads[k];
    if (pad.enabled == 0) continue;
    const uint32_t mode = kPadReader->read_mode;
    vdk::input::InputStateRecord state;
    if (mode == kReadPads) {
      QueryPad(k, &state);
      Unpack(pad, state.pad);
    } else if (mode == kStartGate) {
      // A pad that is not there has no START: it neither holds nor opens the gate.
      if (QueryPad(k, &state)) StartGate(state.pad);
    }
    *kPadsReadCount = *kPadsReadCount + 1;
  }
  // The log line, unless the game runs for play.
  static PadStateLog log;
  if (PlayMode()) return;
  const PadRecord& pad0 = table->pads[0];
  if (log.Consider(pad0)) {
    static const vdk::LogCategoryId core = vdk::RegisterLogCategory("core");
    // Formatted only when the category lets the line through.
    VDK_LOG_INFO(core, "{}", PadStateLine(log.samples(), table.address(), pad0));
  }
}

uint32_t InitPadTable(uint32_t table_cell) {
  vdk::guest::Enter<"InitPadTable">();
  PadTable& table = *kPadTable;
  for (PadRecord& pad : table.pads) {
    pad = PadRecord{};
    pad.enabled = 1;
    // Every record gets pad 0's capabilities, as the console's set-up asks for them.
    vdk::input::XamInputGetCapabilities(0, kStateQueryFlags,
                                        vdk::GuestPtr<vdk::input::InputCapabilitiesRecord>(
                                            vdk::guest::AddressOf(&pad.capabilities)));
  }
  if (table_cell != 0) vdk::guest::At<vdk::be_u32>(table_cell) = kPadTable.address();
  return 0;
}

uint32_t InitPadInput() {
  vdk::guest::Enter<"InitPadInput">();
  InitPadTable(vdk::guest::AddressOf(&kPadReader->pad_table));
  return 1;
}

uint32_t DisableFirstPad() {
  vdk::guest::Enter<"DisableFirstPad">();
  PadRecord& pad0 = kPadTable->pads[0];
  if (pad0.enabled != 0) pad0.enabled = 0;
  return 0;
}

uint32_t GetFirstConnectedPad() {
  vdk::guest::Enter<"GetFirstConnectedPad">();
  const uint32_t mask = *kConnectedPadMask;
  for (uint32_t k = 0; k < kPadCount; ++k) {
    if ((mask & (1u << k)) != 0) return k + 1;
  }
  return mask;
}

uint8_t SetPadAssignmentMask(uint8_t mask) {
  vdk::guest::Enter<"SetPadAssignmentMask">();
  uint8_t stored = 0xFF;
  if (mask != 0xFF) {
    stored = static_cast<uint8_t>(((mask >> 3) & 1) | ((mask >> 1) & 2) | ((mask << 1) & 4) |
                                  ((mask << 3) & 8));
  }
  *kPadAssignmentMask = stored;
  return stored;
}

uint32_t GetPadStatusWord() {
  vdk::guest::Enter<"GetPadStatusWord">();
  return engine::memory::kInputRegistry->status;
}

}  // namespace tavo::script::input
