// The typed value roots: the value types' two-word base, the plain values' one-word base and
// the forwards between a plain value and the value type held in its value word.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/values/value_roots_api.h"

namespace tavo::sound::values {
namespace {

using vdk::guest::At;

}  // namespace

// The root table goes in last and marks the object as a bare root. StaticValueType then overwrites
// it with the kind's own table, so this step has to run before the kind's table is set.
void TwoWordValueConstruct(uint32_t value, uint32_t first, uint32_t second) {
  vdk::guest::Enter(kTwoWordValueConstruct);
  SoundValueType& v = At<SoundValueType>(value);
  v.kind = first;
  v.name = second;
  v.vtable = kTwoWordValueTable;
}
VDK_GUEST_FUNCTION(kTwoWordValueConstruct, TwoWordValueConstruct);

// The object's own table picks the function: the built-in kinds share one tag writer, while the
// sound-id and named kinds have theirs.
void CallValueVirtualSlot5(uint32_t object, uint32_t /*ignored*/, uint32_t argument) {
  vdk::guest::Enter(kCallValueVirtualSlot5);
  kValueTypeWriteTypeTagSlot(object, argument);
}
VDK_GUEST_FUNCTION(kCallValueVirtualSlot5, CallValueVirtualSlot5);

// Also fills slot 5 of the sound-id type's table. Called with a type object, the word at +4 is its
// kind, so the tag written is 4.
void WriteOneWordValue(uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kWriteOneWordValue);
  streams::kStreamWriteU32(stream, At<SoundValue>(value).type);
}
VDK_GUEST_FUNCTION(kWriteOneWordValue, WriteOneWordValue);

void OneWordValueConstruct(uint32_t value, uint32_t word) {
  vdk::guest::Enter(kOneWordValueConstruct);
  SoundValue& v = At<SoundValue>(value);
  v.type = word;
  v.vtable = kOneWordValueTable;
}
VDK_GUEST_FUNCTION(kOneWordValueConstruct, OneWordValueConstruct);

// Frees nothing. Once the root table is back, a later virtual call can no longer reach a derived
// kind whose part is already gone.
void OneWordValueDestruct(uint32_t value) {
  vdk::guest::Enter(kOneWordValueDestruct);
  At<SoundValue>(value).vtable = kOneWordValueTable;
}
VDK_GUEST_FUNCTION(kOneWordValueDestruct, OneWordValueDestruct);

// InstallValueTypeTables puts this in slot 1 of each kind's plain value table. The value word must
// point to a type object whose table is installed, because the call goes through that table.
void SoundTypedValueWrite(uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kSoundTypedValueWrite);
  kValueTypeWriteValueSlot(At<SoundValue>(value).type, value, stream);
}
VDK_GUEST_FUNCTION(kSoundTypedValueWrite, SoundTypedValueWrite);

// One accessor serves both roots, because a plain value's type and a value type's kind both sit at
// +4.
uint32_t GetValueWord(uint32_t value) {
  vdk::guest::Enter<"GetValueWord">();
  return At<SoundValue>(value).type;
}

uint32_t GetSecondValueWord(uint32_t value) {
  vdk::guest::Enter<"GetSecondValueWord">();
  return At<SoundValueType>(value).name;
}

// With bit 0 set, the returned address no longer refers to a live value.
uint32_t OneWordValueDelete(uint32_t value, uint32_t flags) {
  vdk::guest::Enter<"OneWordValueDelete">();
  OneWordValueDestruct(value);
  if ((flags & 1) != 0) framework::kSoundFree(value);
  return value;
}

void OneWordValueForwardSlot2(uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kOneWordValueForwardSlot2);
  kValueTypeReadValueSlot(At<SoundValue>(value).type, value, stream);
}
VDK_GUEST_FUNCTION(kOneWordValueForwardSlot2, OneWordValueForwardSlot2);

void TwoWordRecordConstruct(uint32_t record) {
  vdk::guest::Enter<"TwoWordRecordConstruct">();
  TwoWordRecord& r = At<TwoWordRecord>(record);
  r.vtable = kTwoWordRecordTable;
  r.a = 0;
  r.b = 0;
}

void TwoWordRecordSet(uint32_t record, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"TwoWordRecordSet">();
  TwoWordRecord& r = At<TwoWordRecord>(record);
  r.a = a;
  r.b = b;
}

}  // namespace tavo::sound::values
