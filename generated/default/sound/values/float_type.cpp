// The float value type: the standard type object (code 1), float values and named float
// parameters. A float travels as 4 bytes in the serial configuration's byte order; a value
// written through its type is preceded by the type's tag, a parameter's float goes bare.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/values/float_type_api.h"
#include "sound/values/value_roots_api.h"

namespace tavo::sound::values {
namespace {

using vdk::guest::At;

// Both sizes are those of the guest records, used for the allocation and for the failure report
// alike, so a record that gains a field needs no other change here.
constexpr uint32_t kFloatValueBytes = sizeof(SoundFloatValue);
constexpr uint32_t kFloatParameterBytes = sizeof(SoundFloatNamedParameter);

// The shape both float type classes share: the two-word base with kind 0 and the name, the code
// at +12, then the class's table.
uint32_t BuildFloatTypeShape(uint32_t type, uint32_t code, uint32_t name, uint32_t table) {
  // The base is built first and the table stored last, so the object ends up with the table passed
  // in, whatever the base construction left in that word.
  kTwoWordValueConstruct(type, 0, name);
  SoundFloatType& t = At<SoundFloatType>(type);
  t.code = code;
  t.base.vtable = table;
  return type;
}

}  // namespace

uint32_t SoundFloatTypeConstruct(uint32_t type, uint32_t code, uint32_t name) {
  vdk::guest::Enter(kSoundFloatTypeConstruct);
  return BuildFloatTypeShape(type, code, name, kSoundFloatTypeTable);
}
VDK_GUEST_FUNCTION(kSoundFloatTypeConstruct, SoundFloatTypeConstruct);

uint32_t SoundFloatTypeStandardConstruct(uint32_t type) {
  vdk::guest::Enter(kSoundFloatTypeStandardConstruct);
  // This leaves kSoundFloatTypeTable in the object; the next store replaces it, so the two steps
  // cannot be swapped.
  SoundFloatTypeConstruct(type, kSoundFloatTypeStandardCode, kSoundFloatTypeName);
  At<SoundFloatType>(type).base.vtable = kSoundFloatTypeStandardTable;
  return type;
}
VDK_GUEST_FUNCTION(kSoundFloatTypeStandardConstruct, SoundFloatTypeStandardConstruct);

// The first argument ends up as the code at +12 and the second as the name, just as in
// SoundFloatTypeConstruct; only the table differs.
uint32_t SoundFloatTypeAltConstruct(uint32_t type, uint32_t first, uint32_t second) {
  vdk::guest::Enter(kSoundFloatTypeAltConstruct);
  return BuildFloatTypeShape(type, first, second, kSoundFloatTypeAltTable);
}
VDK_GUEST_FUNCTION(kSoundFloatTypeAltConstruct, SoundFloatTypeAltConstruct);

// No lock: the first call comes from the engine's start-up on one thread.
uint32_t GetSoundFloatType() {
  vdk::guest::Enter(kGetSoundFloatType);
  const uint32_t guard = *kSoundFloatTypeGuard;
  // Bit 0 alone tells whether the object is built. Adding 1 to an even guard sets that bit and
  // keeps the others: 0 becomes 1, 6 becomes 7. The guard is stored before construction starts, so
  // a nested call would get the address without building the object a second time.
  if ((guard & 1) == 0) {
    *kSoundFloatTypeGuard = guard + 1;
    // The object is built in place at a fixed address, so there is no allocation that could fail
    // and each call returns the same address.
    SoundFloatTypeStandardConstruct(kSoundFloatTypeStatic.address());
  }
  return kSoundFloatTypeStatic.address();
}
VDK_GUEST_FUNCTION(kGetSoundFloatType, GetSoundFloatType);

void SoundFloatTypeWrite(uint32_t type, uint32_t stream) {
  vdk::guest::Enter(kSoundFloatTypeWrite);
  // The base part goes out before the code; whatever reads the type back has to keep that order.
  kWriteOneWordValue(type, stream);
  streams::kStreamWriteU32(stream, At<SoundFloatType>(type).code);
}
VDK_GUEST_FUNCTION(kSoundFloatTypeWrite, SoundFloatTypeWrite);

// Writes nothing itself: the three arguments are handed on in the same order, and the bytes depend
// on what that call reaches.
void SoundFloatTypeWriteHeader(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kSoundFloatTypeWriteHeader);
  kCallValueVirtualSlot5(type, value, stream);
}
VDK_GUEST_FUNCTION(kSoundFloatTypeWriteHeader, SoundFloatTypeWriteHeader);

// No number is stored here. SoundFloatValueSet or SoundFloatTypeReadValue has to supply one before
// the value is read.
uint32_t SoundFloatValueConstruct(uint32_t value, uint32_t type) {
  vdk::guest::Enter(kSoundFloatValueConstruct);
  kOneWordValueConstruct(value, type);
  At<SoundFloatValue>(value).base.vtable = kSoundFloatValueTable;
  return value;
}
VDK_GUEST_FUNCTION(kSoundFloatValueConstruct, SoundFloatValueConstruct);

void SoundFloatValueSet(uint32_t value, float number) {
  vdk::guest::Enter(kSoundFloatValueSet);
  At<SoundFloatValue>(value).value = number;
}
VDK_GUEST_FUNCTION(kSoundFloatValueSet, SoundFloatValueSet);

float SoundFloatValueGet(uint32_t value) {
  vdk::guest::Enter(kSoundFloatValueGet);
  return At<SoundFloatValue>(value).value;
}
VDK_GUEST_FUNCTION(kSoundFloatValueGet, SoundFloatValueGet);

void SoundFloatValueDestruct(uint32_t value) {
  vdk::guest::Enter(kSoundFloatValueDestruct);
  kOneWordValueDestruct(value);
}
VDK_GUEST_FUNCTION(kSoundFloatValueDestruct, SoundFloatValueDestruct);

uint32_t SoundFloatValueDelete(uint32_t value, uint32_t flags) {
  vdk::guest::Enter(kSoundFloatValueDelete);
  SoundFloatValueDestruct(value);
  // Only bit 0 decides: flags 1 or 3 free the block, flags 0 or 2 just destruct it in place. After
  // a free the returned address must not be dereferenced.
  if ((flags & 1) != 0) framework::kSoundFree(value);
  return value;
}
VDK_GUEST_FUNCTION(kSoundFloatValueDelete, SoundFloatValueDelete);

// The caller owns the new value and gives it up through SoundFloatValueDelete with bit 0 set,
// which matches the kSoundAlloc made here. On a failed allocation the failure is reported and 0
// returned.
uint32_t SoundFloatTypeNewValue(uint32_t type) {
  vdk::guest::Enter(kSoundFloatTypeNewValue);
  const uint32_t block = framework::kSoundAlloc(kFloatValueBytes);
  if (block == 0) {
    framework::ReportSoundAllocFailure("SoundFloatTypeNewValue", kFloatValueBytes);
    return 0;
  }
  return SoundFloatValueConstruct(block, type);
}
VDK_GUEST_FUNCTION(kSoundFloatTypeNewValue, SoundFloatTypeNewValue);

// A failed allocation gives 0 and stores nothing.
uint32_t SoundFloatTypeNewDefaultValue(uint32_t type) {
  vdk::guest::Enter(kSoundFloatTypeNewDefaultValue);
  const uint32_t value = SoundFloatTypeNewValue(type);
  // The test is needed because SoundFloatValueSet writes through the address without checking it.
  if (value != 0) SoundFloatValueSet(value, *image::kZero);
  return value;
}
VDK_GUEST_FUNCTION(kSoundFloatTypeNewDefaultValue, SoundFloatTypeNewDefaultValue);

void SoundFloatTypeWriteValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kSoundFloatTypeWriteValue);
  // The tag must precede the number. SoundFloatTypeReadValue takes only the 4 bytes of the number,
  // so a reader has to consume the tag before calling it.
  kValueTypeWriteTypeTagSlot(type, stream);
  streams::kStreamWriteFloat(stream, At<SoundFloatValue>(value).value);
}
VDK_GUEST_FUNCTION(kSoundFloatTypeWriteValue, SoundFloatTypeWriteValue);

// The word read is stored as it came, so that every bit pattern survives.
void SoundFloatTypeReadValue(uint32_t /*type*/, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kSoundFloatTypeReadValue);
  vdk::guest::StackLocal<vdk::be_u32> word;
  streams::kStreamReadU32Alt(stream, word.address());
  // Copied as an integer because passing through a float register may alter a signalling NaN:
  // 0x7FA00000 could come out as 0x7FE00000.
  At<vdk::be_u32>(value + offsetof(SoundFloatValue, value)) = *word;
}
VDK_GUEST_FUNCTION(kSoundFloatTypeReadValue, SoundFloatTypeReadValue);

uint32_t SoundFloatNamedParameterConstruct(uint32_t parameter, uint32_t name) {
  vdk::guest::Enter(kSoundFloatNamedParameterConstruct);
  framework::kSoundParameterConstruct(parameter, name);
  // The type field is not set here; SoundFloatTypeNewParameter fills it in after this returns.
  At<SoundFloatNamedParameter>(parameter).vtable = kSoundFloatNamedParameterTable;
  return parameter;
}
VDK_GUEST_FUNCTION(kSoundFloatNamedParameterConstruct, SoundFloatNamedParameterConstruct);

void SoundFloatNamedParameterDestruct(uint32_t parameter) {
  vdk::guest::Enter(kSoundFloatNamedParameterDestruct);
  framework::kSoundParameterDestruct(parameter);
}
VDK_GUEST_FUNCTION(kSoundFloatNamedParameterDestruct, SoundFloatNamedParameterDestruct);

uint32_t SoundFloatNamedParameterDelete(uint32_t parameter, uint32_t flags) {
  vdk::guest::Enter(kSoundFloatNamedParameterDelete);
  // Calls the framework's destructor directly, not SoundFloatNamedParameterDestruct, so a teardown
  // step added there must be added here as well.
  framework::kSoundParameterDestruct(parameter);
  if ((flags & 1) != 0) framework::kSoundFree(parameter);
  return parameter;
}
VDK_GUEST_FUNCTION(kSoundFloatNamedParameterDelete, SoundFloatNamedParameterDelete);

uint32_t SoundFloatTypeNewParameter(uint32_t type, uint32_t name, uint32_t initial) {
  vdk::guest::Enter(kSoundFloatTypeNewParameter);
  const uint32_t block = framework::kSoundAlloc(kFloatParameterBytes);
  if (block == 0) {
    framework::ReportSoundAllocFailure("SoundFloatTypeNewParameter", kFloatParameterBytes);
    return 0;
  }
  SoundFloatNamedParameterConstruct(block, name);
  At<SoundFloatNamedParameter>(block).type = type;
  // initial is the address of a float value object, not a number; 0 skips the store and leaves the
  // parameter as its constructor made it. Only the number is taken from the object, whose address
  // is not kept.
  if (initial != 0) {
    framework::kSoundParameterSetValue(block, At<SoundFloatValue>(initial).value);
  }
  return block;
}
VDK_GUEST_FUNCTION(kSoundFloatTypeNewParameter, SoundFloatTypeNewParameter);

void SoundFloatTypeWriteParameter(uint32_t /*type*/, uint32_t parameter, uint32_t stream) {
  vdk::guest::Enter(kSoundFloatTypeWriteParameter);
  // The result is a guest address, read as a big-endian float. With no tag in front, the reader
  // must already know that a float follows.
  const uint32_t place = framework::kSoundParameterGetValuePtr(parameter);
  streams::kStreamWriteFloat(stream, At<vdk::be_f32>(place));
}
VDK_GUEST_FUNCTION(kSoundFloatTypeWriteParameter, SoundFloatTypeWriteParameter);

uint32_t SoundFloatClassAlloc(uint32_t size) {
  vdk::guest::Enter(kSoundFloatClassAllocs);
  // A failed allocation is passed on to the caller as it came, without the report that
  // SoundFloatTypeNewValue makes.
  return framework::kSoundAlloc(size);
}
VDK_GUEST_FUNCTION(kSoundFloatClassAllocs, SoundFloatClassAlloc);

// Releases the memory only and runs no destructor, so the object has to be destructed beforehand.
void SoundTypedObjectFree(uint32_t block) {
  vdk::guest::Enter(kSoundTypedObjectFree);
  framework::kSoundFree(block);
}
VDK_GUEST_FUNCTION(kSoundTypedObjectFree, SoundTypedObjectFree);

}  // namespace tavo::sound::values
