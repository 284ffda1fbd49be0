// The start-level override read from the start-up settings file, and the constant and empty
// routines and field getters that tables of the game image reach by address.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/helpers/helpers_api.h"

namespace tavo::engine::helpers {

namespace {

using vdk::guest::At;
using vdk::guest::Entry;
using vdk::guest::EntrySet;

// ---- The start-level override ----------------------------------------------------------------

// Strings of the image.
inline constexpr uint32_t kPathPrefix = 0x8209DD40;  // three bytes
inline constexpr uint32_t kPathFormat = 0x8209DD30;
inline constexpr uint32_t kPathFormatArgument = 0x8209DD34;
inline constexpr uint32_t kOverrideSection = 0x8209DD28;
inline constexpr uint32_t kOptionKey = 0x8209DD18;
inline constexpr uint32_t kLevelKey = 0x8209DD10;
inline constexpr uint32_t kEnableKey = 0x8209DD04;
inline constexpr uint32_t kDefaultValue = 0x8202F998;
inline constexpr uint32_t kSwitchOnValue = 0x8209DD00;

// The values read (16-byte buffers) and the switches set.
inline constexpr uint32_t kValueSize = 16;
inline constexpr uint32_t kOverrideOptionValue = 0x82BC9680;
inline constexpr uint32_t kOverrideLevelValue = 0x82BC9670;
inline constexpr uint32_t kOverrideEnableValue = 0x82BC9660;
inline constexpr vdk::GuestPtr<vdk::be_u32> kStartOverrideActive{0x82BC9654};
inline constexpr vdk::GuestPtr<vdk::be_u32> kStartOverrideOption{0x82875AD4};
// The engine state block's level name.
inline constexpr uint32_t kEngineStateLevelName = 0x82C06220 + 0x3D;

inline constexpr uint32_t kPathBufferSize = 256;

inline constexpr Entry<0x827CC438, uint32_t()> kReadStartLevelOverride;

}  // namespace

// 1 when the override is off, 0 when it is on (the level name replaced).
uint32_t ReadStartLevelOverride() {
  vdk::guest::Enter(kReadStartLevelOverride);
  const vdk::guest::StackFrame frame(kPathBufferSize);
  const uint32_t path = frame.locals();
  vdk::crt::Memcpy(path, kPathPrefix, 3);
  At<vdk::be_u8>(path + 3) = 0;  // the prefix is read as a string of at most three bytes
  const uint32_t prefix_length = vdk::crt::Strlen(path);
  vdk::crt::Snprintf(path + prefix_length, kPathBufferSize - 1 - prefix_length, kPathFormat,
                     {kPathFormatArgument});
  At<vdk::be_u8>(path + kPathBufferSize - 1) = 0;

  game::kGetProfileString(kOverrideSection, kOptionKey, 0, kOverrideOptionValue, kValueSize, path);
  game::kGetProfileString(kOverrideSection, kLevelKey, kDefaultValue, kOverrideLevelValue,
                          kValueSize, path);
  game::kGetProfileString(kOverrideSection, kEnableKey, kDefaultValue, kOverrideEnableValue,
                          kValueSize, path);
  vdk::crt::Strlwr(kOverrideOptionValue);
  vdk::crt::Strlwr(kOverrideEnableValue);

  const bool active = vdk::crt::Strcmp(kOverrideEnableValue, kSwitchOnValue) == 0;
  *kStartOverrideActive = active ? 1u : 0u;
  if (!active) return 1;
  vdk::crt::Strcpy(kEngineStateLevelName, kOverrideLevelValue);
  *kStartOverrideOption = vdk::crt::Strcmp(kOverrideOptionValue, kSwitchOnValue) == 0 ? 1u : 0u;
  return 0;
}
VDK_GUEST_FUNCTION(kReadStartLevelOverride, ReadStartLevelOverride);

namespace {

// ---- Constant answers ------------------------------------------------------------------------

inline constexpr Entry<0x827CC618, uint32_t()> kReturnOne;
inline constexpr EntrySet<kReturnOne, 0x827CC620> kReturnOneSet;
uint32_t ReturnOne() {
  vdk::guest::Enter(kReturnOneSet);
  return 1;
}
VDK_GUEST_FUNCTION(kReturnOneSet, ReturnOne);

inline constexpr Entry<0x827CC628, uint32_t()> kReturnZero;
inline constexpr EntrySet<kReturnZero, 0x827CC630> kReturnZeroSet;
uint32_t ReturnZero() {
  vdk::guest::Enter(kReturnZeroSet);
  return 0;
}
VDK_GUEST_FUNCTION(kReturnZeroSet, ReturnZero);

// ---- Empty routines --------------------------------------------------------------------------

// The script parser's event routine (called with 1, 0, 0) and the empty slots of tables.
inline constexpr Entry<0x827CE2F0, void()> kIgnoreParserEvent;
inline constexpr EntrySet<kIgnoreParserEvent, 0x827CC2BC, 0x827CC430, 0x827CC610, 0x827CE2C8,
                          0x827CE2D0, 0x827CE2D8, 0x827CE2E0, 0x827CE2E8, 0x827CE2F8, 0x827CE300,
                          0x827CE308, 0x827CE310, 0x827CE318, 0x827CE320>
    kEmptyRoutines;
void EmptyRoutine() {
  vdk::guest::Enter(kEmptyRoutines);
}
VDK_GUEST_FUNCTION(kEmptyRoutines, EmptyRoutine);

// The parser's block report: its lines go only to the debug output, which is empty in this
// program, so nothing of it is seen outside its own frame.
inline constexpr Entry<0x827CE328, void(uint8_t block_index, uint32_t block, uint32_t count)>
    kFormatParserBlockReport;
void FormatParserBlockReport(uint8_t, uint32_t, uint32_t) {
  vdk::guest::Enter(kFormatParserBlockReport);
}
VDK_GUEST_FUNCTION(kFormatParserBlockReport, FormatParserBlockReport);

// ---- Field getters ---------------------------------------------------------------------------

using Getter = uint32_t(uint32_t record);

inline constexpr Entry<0x827CE850, Getter> kGetFieldWord0;
inline constexpr EntrySet<kGetFieldWord0, 0x827CE860> kGetFieldWord0Set;
uint32_t GetFieldWord0(uint32_t record) {
  vdk::guest::Enter(kGetFieldWord0Set);
  return At<vdk::be_u32>(record);
}
VDK_GUEST_FUNCTION(kGetFieldWord0Set, GetFieldWord0);

inline constexpr Entry<0x827CE858, Getter> kGetFieldWord4;
inline constexpr EntrySet<kGetFieldWord4, 0x827CE878> kGetFieldWord4Set;
uint32_t GetFieldWord4(uint32_t record) {
  vdk::guest::Enter(kGetFieldWord4Set);
  return At<vdk::be_u32>(record + 4);
}
VDK_GUEST_FUNCTION(kGetFieldWord4Set, GetFieldWord4);

// The word at the offset of the record that the word +4 points to.
uint32_t SubFieldWord(uint32_t record, uint32_t offset) {
  return At<vdk::be_u32>(At<vdk::be_u32>(record + 4) + offset);
}

inline constexpr Entry<0x827CE868, Getter> kGetSubFieldWord12;
uint32_t GetSubFieldWord12(uint32_t record) {
  vdk::guest::Enter(kGetSubFieldWord12);
  return SubFieldWord(record, 0x0C);
}
VDK_GUEST_FUNCTION(kGetSubFieldWord12, GetSubFieldWord12);

inline constexpr Entry<0x827CE880, Getter> kGetSubFieldWord20;
uint32_t GetSubFieldWord20(uint32_t record) {
  vdk::guest::Enter(kGetSubFieldWord20);
  return SubFieldWord(record, 0x14);
}
VDK_GUEST_FUNCTION(kGetSubFieldWord20, GetSubFieldWord20);

}  // namespace

}  // namespace tavo::engine::helpers
