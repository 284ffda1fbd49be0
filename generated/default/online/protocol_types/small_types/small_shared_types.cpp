// The incoming call's outcome, the flag-and-level byte, the checks and the call scope guard.
#include "online/protocol_types/small_types/small_shared_types.h"

#include <cstddef>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/client_proxies_records.h"
#include "online/connection_manager/framework/thread_scopes.h"
#include "online/foundation/framework/switches.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/http/framework_access.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;
using Outcome = client_proxies::IncomingCallRecord;

// Reads and writes three unrelated things in guest memory: the fields of an incoming call's
// record, a byte packing a flag with a seven-bit level, and the calling thread's list of call
// scopes. The accessors work straight on the address given, so the caller must pass a live record
// or byte. PushCallScope and PopCallScope belong in pairs around a call; both find the scope
// registry through the framework root's auxiliary object.
constexpr uint8_t kLevelFlag = 0x80;
constexpr uint8_t kLevelMask = 0x7F;

vdk::be_u8& Byte(uint32_t byte) {
  return At<vdk::be_u8>(byte);
}

}  // namespace

// --- The incoming call's outcome ------------------------------------------------------------

uint32_t GetOutcomeResult(uint32_t out, uint32_t record) {
  vdk::guest::Enter<"GetOutcomeResult">();
  return foundation::CopyResult(out, record + static_cast<uint32_t>(offsetof(Outcome, outcome)));
}

uint32_t GetOutcomeGeneration(uint32_t record) {
  return At<Outcome>(record).generation;
}

void SetOutcomeContext(uint32_t record, uint32_t word) {
  vdk::guest::Enter<"SetOutcomeContext">();
  At<Outcome>(record).context = static_cast<uint32_t>(At<vdk::be_u32>(word));
}

uint32_t GetOutcomeValue(uint32_t record) {
  return At<Outcome>(record).value;
}

void SetOutcomeValue(uint32_t record, uint32_t value) {
  vdk::guest::Enter<"SetOutcomeValue">();
  auto& outcome = At<Outcome>(record);
  outcome.value = value;
  // The mark is set for a value of 0 too, so a stored 0 differs from a value that was not set.
  outcome.deferred_reply = 1;
}

uint32_t GetOutcomeContextAddress(uint32_t record) {
  return record + static_cast<uint32_t>(offsetof(Outcome, context));
}

// --- The flag-and-level byte ----------------------------------------------------------------

void ClearFlaggedLevel(uint32_t byte) {
  Byte(byte) = 0;
}

void SetLevelFlag(uint32_t byte, uint32_t flag) {
  // The level bits are read out first and written back with the new flag: 0x05 with a non-zero
  // flag becomes 0x85, and 0x85 with flag 0 becomes 0x05.
  const uint8_t level = static_cast<uint8_t>(Byte(byte)) & kLevelMask;
  Byte(byte) = static_cast<uint8_t>(level | (flag != 0 ? kLevelFlag : 0));
}

uint32_t GetLevelFlag(uint32_t byte) {
  return (static_cast<uint8_t>(Byte(byte)) & kLevelFlag) != 0 ? 1u : 0u;
}

void SetLevelValue(uint32_t byte, uint32_t level) {
  const uint8_t flag = static_cast<uint8_t>(Byte(byte)) & kLevelFlag;
  // Bits above the seventh are cut off so that a large level cannot reach the flag: level 200
  // (0xC8) is stored as 72 (0x48), and a byte that held 0x80 becomes 0xC8.
  Byte(byte) = static_cast<uint8_t>(flag | (level & kLevelMask));
}

uint32_t GetLevelValue(uint32_t byte) {
  return static_cast<uint8_t>(Byte(byte)) & kLevelMask;
}

uint32_t GetFlaggedLevelByte(uint32_t byte) {
  return static_cast<uint8_t>(Byte(byte));
}

void SetFlaggedLevelByte(uint32_t byte, uint32_t value) {
  // The low byte is kept and the rest dropped: 0x185 is stored as 0x85, a set flag with level 5.
  Byte(byte) = static_cast<uint8_t>(value);
}

// --- Checks ---------------------------------------------------------------------------------

void AssertionStop() {
  vdk::guest::Enter<"AssertionStop">();
  foundation::FrameworkDebugBreak();
}

bool IsMasterLockHeld(uint32_t /*core*/) {
  vdk::guest::Enter<"IsMasterLockHeld">();
  return true;
}

// --- The call scope guard -------------------------------------------------------------------

uint32_t PushCallScope(uint32_t guard, uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter<"PushCallScope">();
  const uint32_t registry = serialisation::GetRootAuxObject();
  if (registry == 0) return guard;
  // PushThreadScope takes the text by address, so an empty string is built on the guest stack for
  // the call and destroyed after it.
  vdk::guest::StackLocal<strings::FrameworkString> text;
  strings::StringInitEmpty(text.address());
  connection_manager::PushThreadScope(registry, a, b, c, text.address());
  strings::StringDestroy(text.address());
  return guard;
}

void PopCallScope(uint32_t /*guard*/) {
  vdk::guest::Enter<"PopCallScope">();
  // The registry is looked up afresh, since the guard stores nothing from the push. Pushes and
  // pops must therefore nest.
  const uint32_t registry = serialisation::GetRootAuxObject();
  if (registry != 0) connection_manager::PopThreadScope(registry);
}

}  // namespace tavo::online::protocol_types
