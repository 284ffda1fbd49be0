// Parameter slots of the running multi-frame (latent) command: eight 12-byte slots of the current
// suspension entry of the owner's running script instance, found again on every call. Slot
// numbers use their low byte; a slot past the entry's eight, an owner without a running instance
// or a current entry past the table's capacity reads 0 and writes nothing.
#include <bit>

#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_suspension_records.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using interpreter::kSuspensionParameterSlots;
using interpreter::kSuspensionParameterSlotSize;
using interpreter::SuspensionEntry;
using interpreter::SuspensionTable;

// The slot's address, or 0.
uint32_t SlotAddress(uint32_t slot, uint32_t owner) {
  const uint32_t k = slot & 0xFF;
  if (k >= kSuspensionParameterSlots) return 0;
  const uint32_t instance = interpreter::RunningInstanceOf(owner);
  if (instance == 0) return 0;
  const vdk::GuestPtr<SuspensionTable> table = interpreter::InstanceRef(instance)->suspensions;
  if (table.address() == 0 || table->current >= table->capacity) return 0;
  const vdk::GuestPtr<SuspensionEntry> entries = table->entries;
  return entries.address() + sizeof(SuspensionEntry) * table->current +
         kSuspensionParameterSlotSize * k;
}

void StoreWord(uint32_t slot, uint32_t owner, uint32_t value) {
  const uint32_t address = SlotAddress(slot, owner);
  if (address != 0) vdk::guest::At<vdk::be_u32>(address) = value;
}

uint32_t LoadWord(uint32_t slot, uint32_t owner) {
  const uint32_t address = SlotAddress(slot, owner);
  return address != 0 ? uint32_t{vdk::guest::At<vdk::be_u32>(address)} : 0;
}

}  // namespace

// One body for whole numbers and objects.
inline constexpr vdk::guest::EntrySet<kSetLatentSlotLong, kSetLatentSlotObject> kSetLatentSlotWords;

void SetLatentSlotLong(uint32_t slot, uint32_t owner, uint32_t value) {
  vdk::guest::Enter(kSetLatentSlotWords);
  StoreWord(slot, owner, value);
}
VDK_GUEST_FUNCTION(kSetLatentSlotWords, SetLatentSlotLong);

void SetLatentSlotFloat(uint32_t slot, uint32_t owner, float value) {
  vdk::guest::Enter(kSetLatentSlotFloat);
  StoreWord(slot, owner, std::bit_cast<uint32_t>(value));
}
VDK_GUEST_FUNCTION(kSetLatentSlotFloat, SetLatentSlotFloat);

void SetLatentSlotVector(uint32_t slot, uint32_t owner, uint32_t words) {
  vdk::guest::Enter(kSetLatentSlotVector);
  const uint32_t address = SlotAddress(slot, owner);
  if (address == 0) return;
  for (uint32_t i = 0; i < 3; ++i) {
    vdk::guest::At<vdk::be_u32>(address + 4 * i) =
        uint32_t{vdk::guest::At<vdk::be_u32>(words + 4 * i)};
  }
}
VDK_GUEST_FUNCTION(kSetLatentSlotVector, SetLatentSlotVector);

uint32_t GetLatentSlotLong(uint32_t slot, uint32_t owner) {
  vdk::guest::Enter<"GetLatentSlotLong">();
  return LoadWord(slot, owner);
}

float GetLatentSlotFloat(uint32_t slot, uint32_t owner) {
  vdk::guest::Enter<"GetLatentSlotFloat">();
  return std::bit_cast<float>(LoadWord(slot, owner));
}

uint32_t GetLatentSlotAddress(uint32_t slot, uint32_t owner) {
  vdk::guest::Enter<"GetLatentSlotAddress">();
  return SlotAddress(slot, owner);
}

}  // namespace tavo::script::view_control
