// The integer kind and the sound-id kind.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/sound_ids_api.h"
#include "sound/framework/sound_memory_api.h"
#include "sound/framework/sound_parameter_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/values/integer_kinds_api.h"
#include "sound/values/value_kinds_internal.h"
#include "sound/values/value_roots_api.h"

namespace tavo::sound::values {

using vdk::be_s32;
using vdk::guest::At;

namespace {

uint32_t ParameterWord(uint32_t parameter) {
  return parameter + kParameterValueOffset;
}

uint32_t IdValuePlace(uint32_t value) {
  return value + static_cast<uint32_t>(offsetof(IdValue, id));
}

uint32_t IdParameterPlace(uint32_t parameter) {
  return parameter + static_cast<uint32_t>(offsetof(SoundIdParameter, id));
}

void CopyId(uint32_t destination, uint32_t source) {
  framework::kSoundIdCopy(vdk::GuestPtr<framework::SoundId>(destination),
                          vdk::GuestPtr<framework::SoundId>(source));
}

}  // namespace

// ---- The 32-bit codec: the stream scalar routines give exactly this wire form.

void IntStreamWriteWord(uint32_t stream, uint32_t word) {
  vdk::guest::Enter<"IntStreamWriteWord">();
  streams::kStreamWriteU32(stream, word);
}

void IntStreamReadWord(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"IntStreamReadWord">();
  streams::kStreamReadU32(stream, destination);
}

// ---- The integer kind.

uint32_t GetIntValueType() {
  vdk::guest::Enter<"GetIntValueType">();
  return detail::StaticValueType(ValueKind::kInt);
}

void IntValueTypeAtExit() {
  vdk::guest::Enter(kIntValueTypeAtExit);
  detail::ClearValueTypeGuard(ValueKind::kInt);
}
VDK_GUEST_FUNCTION(kIntValueTypeAtExit, IntValueTypeAtExit);

int32_t IntValueGet(uint32_t value) {
  vdk::guest::Enter<"IntValueGet">();
  return At<IntValue>(value).value;
}

void IntValueSet(uint32_t value, int32_t word) {
  vdk::guest::Enter<"IntValueSet">();
  At<IntValue>(value).value = word;
}

uint32_t IntValueTypeNewValue(uint32_t type) {
  vdk::guest::Enter(kIntValueTypeNewValue);
  const uint32_t value =
      detail::NewPlainValue(ValueKind::kInt, type, detail::kSmallValueSize, "IntValueNew");
  if (value != 0) IntValueSet(value, 0);
  return value;
}
VDK_GUEST_FUNCTION(kIntValueTypeNewValue, IntValueTypeNewValue);

uint32_t IntValueTypeNewDefaultValue(uint32_t type) {
  vdk::guest::Enter(kIntValueTypeNewDefaultValue);
  const uint32_t value = IntValueTypeNewValue(type);
  if (value != 0) IntValueSet(value, 0);
  return value;
}
VDK_GUEST_FUNCTION(kIntValueTypeNewDefaultValue, IntValueTypeNewDefaultValue);

void IntValueTypeReadValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kIntValueTypeReadValue);
  (void)type;
  vdk::guest::StackLocal<be_s32> local;
  IntStreamReadWord(stream, local.address());
  IntValueSet(value, *local);
}
VDK_GUEST_FUNCTION(kIntValueTypeReadValue, IntValueTypeReadValue);

void IntValueTypeWriteValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kIntValueTypeWriteValue);
  kValueTypeWriteTypeTagSlot(type, stream);
  IntStreamWriteWord(stream, static_cast<uint32_t>(IntValueGet(value)));
}
VDK_GUEST_FUNCTION(kIntValueTypeWriteValue, IntValueTypeWriteValue);

uint32_t IntParameterConstruct(uint32_t parameter, uint32_t name) {
  vdk::guest::Enter<"IntParameterConstruct">();
  return detail::ConstructParameter(ValueKind::kInt, parameter, name);
}

uint32_t IntParameterGetValuePtr(uint32_t parameter) {
  vdk::guest::Enter<"IntParameterGetValuePtr">();
  return detail::NotifiedValuePlace(parameter);
}

void IntParameterSet(uint32_t parameter, int32_t word) {
  vdk::guest::Enter<"IntParameterSet">();
  At<be_s32>(ParameterWord(parameter)) = word;
  framework::kNotifyParameterChanged(parameter);
}

uint32_t IntValueTypeNewParameter(uint32_t type, uint32_t name, uint32_t initial) {
  vdk::guest::Enter(kIntValueTypeNewParameter);
  const uint32_t parameter = detail::NewParameter(type, name, detail::kParameterSize,
                                                  IntParameterConstruct, "IntParameterNew");
  if (parameter == 0) return 0;
  At<be_s32>(ParameterWord(parameter)) = 0;
  if (initial != 0) IntParameterSet(parameter, IntValueGet(initial));
  return parameter;
}
VDK_GUEST_FUNCTION(kIntValueTypeNewParameter, IntValueTypeNewParameter);

void IntValueTypeWriteParameter(uint32_t type, uint32_t parameter, uint32_t stream) {
  vdk::guest::Enter(kIntValueTypeWriteParameter);
  (void)type;
  const uint32_t place = IntParameterGetValuePtr(parameter);
  IntStreamWriteWord(stream, At<vdk::be_u32>(place));
}
VDK_GUEST_FUNCTION(kIntValueTypeWriteParameter, IntValueTypeWriteParameter);

void IntValueDestruct(uint32_t value) {
  vdk::guest::Enter<"IntValueDestruct">();
  kOneWordValueDestruct(value);
}

void IntParameterDestruct(uint32_t parameter) {
  vdk::guest::Enter<"IntParameterDestruct">();
  framework::kSoundParameterDestruct(parameter);
}

uint32_t IntValueDelete(uint32_t value, uint32_t flags) {
  vdk::guest::Enter(kIntValueDelete);
  IntValueDestruct(value);
  return detail::FreeWhenFlagged(value, flags);
}
VDK_GUEST_FUNCTION(kIntValueDelete, IntValueDelete);

uint32_t IntParameterDelete(uint32_t parameter, uint32_t flags) {
  vdk::guest::Enter(kIntParameterDelete);
  IntParameterDestruct(parameter);
  return detail::FreeWhenFlagged(parameter, flags);
}
VDK_GUEST_FUNCTION(kIntParameterDelete, IntParameterDelete);

// ---- The sound-id kind.

uint32_t GetSoundIdValueType() {
  vdk::guest::Enter<"GetSoundIdValueType">();
  return detail::StaticValueType(ValueKind::kSoundId);
}

void SoundIdValueTypeAtExit() {
  vdk::guest::Enter(kSoundIdValueTypeAtExit);
  detail::ClearValueTypeGuard(ValueKind::kSoundId);
}
VDK_GUEST_FUNCTION(kSoundIdValueTypeAtExit, SoundIdValueTypeAtExit);

uint32_t SoundIdValueConstruct(uint32_t value, uint32_t type) {
  vdk::guest::Enter<"SoundIdValueConstruct">();
  kOneWordValueConstruct(value, type);
  detail::SetMethodTable(value, SoundValueTable(ValueKind::kSoundId));
  return value;
}

void SoundIdValueDestruct(uint32_t value) {
  vdk::guest::Enter<"SoundIdValueDestruct">();
  kOneWordValueDestruct(value);
}

void SoundIdValueConstructCleanup(uint32_t value) {
  vdk::guest::Enter<"SoundIdValueConstructCleanup">();
  kOneWordValueDestruct(value);
}

uint32_t SoundIdValueGetPtr(uint32_t value) {
  vdk::guest::Enter<"SoundIdValueGetPtr">();
  return IdValuePlace(value);
}

void SoundIdValueSet(uint32_t value, uint32_t id) {
  vdk::guest::Enter<"SoundIdValueSet">();
  CopyId(IdValuePlace(value), id);
}

uint32_t SoundIdValueTypeNewValue(uint32_t type) {
  vdk::guest::Enter(kSoundIdValueTypeNewValue);
  const uint32_t value = framework::kSoundAlloc(detail::kIdValueSize);
  if (value == 0) {
    framework::ReportSoundAllocFailure("SoundIdValueNew", detail::kIdValueSize);
    return 0;
  }
  return SoundIdValueConstruct(value, type);
}
VDK_GUEST_FUNCTION(kSoundIdValueTypeNewValue, SoundIdValueTypeNewValue);

// The id itself never goes into the stream: the tag (kind word 4) alone.
void SoundIdValueTypeWriteValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kSoundIdValueTypeWriteValue);
  (void)value;
  kValueTypeWriteTypeTagSlot(type, stream);
}
VDK_GUEST_FUNCTION(kSoundIdValueTypeWriteValue, SoundIdValueTypeWriteValue);

// Nothing is read: the value keeps the id it has.
void SoundIdValueTypeReadValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kSoundIdValueTypeReadValue);
  (void)type;
  (void)value;
  (void)stream;
}
VDK_GUEST_FUNCTION(kSoundIdValueTypeReadValue, SoundIdValueTypeReadValue);

uint32_t SoundIdParameterConstruct(uint32_t parameter, uint32_t name) {
  vdk::guest::Enter<"SoundIdParameterConstruct">();
  return detail::ConstructParameter(ValueKind::kSoundId, parameter, name);
}

void SoundIdParameterDestruct(uint32_t parameter) {
  vdk::guest::Enter<"SoundIdParameterDestruct">();
  framework::kSoundParameterDestruct(parameter);
}

void SoundIdParameterConstructCleanup(uint32_t parameter) {
  vdk::guest::Enter<"SoundIdParameterConstructCleanup">();
  framework::kSoundParameterDestruct(parameter);
}

uint32_t SoundIdParameterGetValuePtr(uint32_t parameter) {
  vdk::guest::Enter<"SoundIdParameterGetValuePtr">();
  return IdParameterPlace(parameter);
}

void SoundIdParameterSet(uint32_t parameter, uint32_t id) {
  vdk::guest::Enter<"SoundIdParameterSet">();
  CopyId(IdParameterPlace(parameter), id);
}

uint32_t SoundIdValueTypeNewParameter(uint32_t type, uint32_t name, uint32_t initial) {
  vdk::guest::Enter(kSoundIdValueTypeNewParameter);
  const uint32_t parameter = detail::NewParameter(type, name, detail::kIdParameterSize,
                                                  SoundIdParameterConstruct, "SoundIdParameterNew");
  if (parameter != 0 && initial != 0) {
    SoundIdParameterSet(parameter, SoundIdValueGetPtr(initial));
  }
  return parameter;
}
VDK_GUEST_FUNCTION(kSoundIdValueTypeNewParameter, SoundIdValueTypeNewParameter);

void SoundIdValueTypeWriteParameter(uint32_t type, uint32_t parameter, uint32_t stream) {
  vdk::guest::Enter(kSoundIdValueTypeWriteParameter);
  (void)type;
  streams::kStreamWriteU64(SoundIdParameterGetValuePtr(parameter), stream);
}
VDK_GUEST_FUNCTION(kSoundIdValueTypeWriteParameter, SoundIdValueTypeWriteParameter);

uint32_t SoundIdValueDelete(uint32_t value, uint32_t flags) {
  vdk::guest::Enter(kSoundIdValueDelete);
  SoundIdValueDestruct(value);
  return detail::FreeWhenFlagged(value, flags);
}
VDK_GUEST_FUNCTION(kSoundIdValueDelete, SoundIdValueDelete);

uint32_t SoundIdParameterDelete(uint32_t parameter, uint32_t flags) {
  vdk::guest::Enter(kSoundIdParameterDelete);
  SoundIdParameterDestruct(parameter);
  return detail::FreeWhenFlagged(parameter, flags);
}
VDK_GUEST_FUNCTION(kSoundIdParameterDelete, SoundIdParameterDelete);

}  // namespace tavo::sound::values
