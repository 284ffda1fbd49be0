// The integer kind and the sound-id kind.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/values/integer_kinds_api.h"
#include "sound/values/value_kinds_internal.h"
#include "sound/values/value_roots_api.h"

namespace tavo::sound::values {

using vdk::be_s32;
using vdk::guest::At;

namespace {

// Address of the integer in a parameter. A store through it is silent, so IntParameterSet adds the
// change notification itself.
uint32_t ParameterWord(uint32_t parameter) {
  return parameter + kParameterValueOffset;
}

uint32_t IdValuePlace(uint32_t value) {
  return value + static_cast<uint32_t>(offsetof(IdValue, id));
}

// The id parameter has its own record, so the offset comes from SoundIdParameter and not from the
// shared kParameterValueOffset.
uint32_t IdParameterPlace(uint32_t parameter) {
  return parameter + static_cast<uint32_t>(offsetof(SoundIdParameter, id));
}

// Both arguments are guest addresses of ids, destination first. Passing an id's own bits would
// make them be used as an address.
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
  // The destination is a guest address, so a caller that wants the word in a host variable needs a
  // guest slot to receive it, as IntKind::ReadPayload does.
  streams::kStreamReadU32(stream, destination);
}

// ---- The integer kind.

uint32_t GetIntValueType() {
  vdk::guest::Enter<"GetIntValueType">();
  return detail::StaticValueType(ValueKind::kInt);
}

void IntValueTypeAtExit() {
  vdk::guest::Enter(kIntValueTypeAtExit);
  // Only the kind's guard is cleared; no destructor is run on the type object here.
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

uint32_t IntParameterConstruct(uint32_t parameter, uint32_t name) {
  vdk::guest::Enter<"IntParameterConstruct">();
  return detail::ConstructParameter(ValueKind::kInt, parameter, name);
}

uint32_t IntParameterGetValuePtr(uint32_t parameter) {
  vdk::guest::Enter<"IntParameterGetValuePtr">();
  // The result is the word's address, not the word. The caller loads from it afterwards, as
  // IntKind::ParameterGet does.
  return detail::NotifiedValuePlace(parameter);
}

void IntParameterSet(uint32_t parameter, int32_t word) {
  vdk::guest::Enter<"IntParameterSet">();
  // The new word is in place before listeners are told, so one that reads it back does not get the
  // old number. There is no comparison with the old word: storing 5 over 5 still notifies.
  At<be_s32>(ParameterWord(parameter)) = word;
  framework::kNotifyParameterChanged(parameter);
}

namespace {

// The integer kind's side of the shared scalar templates: they supply the operations, and this
// struct supplies the names, method indices and accessors. Words pass through as unsigned, and the
// casts keep the bits: -1 travels as 0xFFFFFFFF and is stored as -1 again.
struct IntKind {
  static constexpr ValueKind kKind = ValueKind::kInt;
  static constexpr uint32_t kDefault = 0;
  static constexpr const char* kNewValueName = "IntValueNew";
  static constexpr const char* kNewParameterName = "IntParameterNew";
  // Indices into kValueTypeMethods. The assertions below tie these three to the declared entries,
  // so a change on one side alone stops the build.
  static constexpr uint32_t kFirstMethod = 18;
  static constexpr uint32_t kValueDeleteMethod = 39;
  static constexpr uint32_t kParameterDeleteMethod = 45;

  static uint32_t Get(uint32_t value) { return static_cast<uint32_t>(IntValueGet(value)); }
  static void Set(uint32_t value, uint32_t word) { IntValueSet(value, static_cast<int32_t>(word)); }
  static uint32_t ReadPayload(uint32_t stream) {
    // The stream routine writes to guest memory, so the word lands in a guest stack slot. It is
    // returned by value, because the slot lasts only for this call.
    vdk::guest::StackLocal<vdk::be_u32> local;
    IntStreamReadWord(stream, local.address());
    return *local;
  }
  static void WritePayload(uint32_t stream, uint32_t word) { IntStreamWriteWord(stream, word); }
  static uint32_t ParameterGet(uint32_t parameter) {
    return At<vdk::be_u32>(IntParameterGetValuePtr(parameter));
  }
  // Goes through IntParameterSet, so listeners are told; ClearParameter below writes the same word
  // without telling them.
  static void ParameterSet(uint32_t parameter, uint32_t word) {
    IntParameterSet(parameter, static_cast<int32_t>(word));
  }
  static uint32_t ParameterConstruct(uint32_t parameter, uint32_t name) {
    return IntParameterConstruct(parameter, name);
  }
  // Silent zeroing of the parameter's word, with no change notification.
  static void ClearParameter(uint32_t parameter) { At<be_s32>(ParameterWord(parameter)) = 0; }
};

}  // namespace

static_assert(kIntValueTypeNewValue.kAddress == kValueTypeMethods.Address(IntKind::kFirstMethod));
static_assert(kIntValueDelete.kAddress == kValueTypeMethods.Address(IntKind::kValueDeleteMethod));
static_assert(kIntParameterDelete.kAddress ==
              kValueTypeMethods.Address(IntKind::kParameterDeleteMethod));
// These eight entries have no hand-written bodies: each is a shared template instantiated with
// IntKind. Behaviour particular to integers belongs in IntKind, since an edit to a template
// reaches every kind instantiated from it.
VDK_GUEST_FUNCTION(kIntValueTypeNewValue, detail::ScalarNewValue<IntKind>);
VDK_GUEST_FUNCTION(kIntValueTypeNewDefaultValue, detail::ScalarNewDefaultValue<IntKind>);
VDK_GUEST_FUNCTION(kIntValueTypeReadValue, detail::ScalarReadValue<IntKind>);
VDK_GUEST_FUNCTION(kIntValueTypeWriteValue, detail::ScalarWriteValue<IntKind>);
VDK_GUEST_FUNCTION(kIntValueTypeNewParameter, detail::ScalarNewParameter<IntKind>);
VDK_GUEST_FUNCTION(kIntValueTypeWriteParameter, detail::ScalarWriteParameter<IntKind>);
VDK_GUEST_FUNCTION(kIntValueDelete, detail::ScalarValueDelete<IntKind>);
VDK_GUEST_FUNCTION(kIntParameterDelete, detail::ScalarParameterDelete<IntKind>);

void IntValueDestruct(uint32_t value) {
  vdk::guest::Enter<"IntValueDestruct">();
  kOneWordValueDestruct(value);
}

void IntParameterDestruct(uint32_t parameter) {
  vdk::guest::Enter<"IntParameterDestruct">();
  framework::kSoundParameterDestruct(parameter);
}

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
  // Follows the base construction so that the sound-id table is the one left in place.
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
  // Points into the value itself, so the address is good only while the value lives, and writing
  // through it changes the value.
  return IdValuePlace(value);
}

void SoundIdValueSet(uint32_t value, uint32_t id) {
  vdk::guest::Enter<"SoundIdValueSet">();
  // The id argument is the address of an id, for example one from SoundIdValueGetPtr or the
  // invalid id's address. The bits are copied, so the source need not outlive the call.
  CopyId(IdValuePlace(value), id);
}

uint32_t SoundIdValueTypeNewValue(uint32_t type) {
  vdk::guest::Enter(kSoundIdValueTypeNewValue);
  const uint32_t value = framework::kSoundAlloc(detail::kIdValueSize);
  // Must come before construction, which would write through address 0. The caller gets 0 and has
  // nothing to free.
  if (value == 0) {
    framework::ReportSoundAllocFailure("SoundIdValueNew", detail::kIdValueSize);
    return 0;
  }
  // The construction leaves the id as the block held it: a new value names no object instead.
  SoundIdValueConstruct(value, type);
  CopyId(IdValuePlace(value), framework::kSoundInvalidId.address());
  return value;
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
  // Mirrors SoundIdValueTypeWriteValue, which puts no id in the stream. Consuming anything here
  // would eat the start of whatever follows the tag.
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
  // Unlike HandleParameterGetValue, this sends no read notification.
  return IdParameterPlace(parameter);
}

void SoundIdParameterSet(uint32_t parameter, uint32_t id) {
  vdk::guest::Enter<"SoundIdParameterSet">();
  // Unlike IntParameterSet, this sends no change notification, so a listener does not learn of the
  // new id from this call.
  CopyId(IdParameterPlace(parameter), id);
}

uint32_t SoundIdValueTypeNewParameter(uint32_t type, uint32_t name, uint32_t initial) {
  vdk::guest::Enter(kSoundIdValueTypeNewParameter);
  // Uses the id parameter's own size, as its record holds a 64-bit id where the integer and handle
  // kinds keep one word.
  const uint32_t parameter = detail::NewParameter(type, name, detail::kIdParameterSize,
                                                  SoundIdParameterConstruct, "SoundIdParameterNew");
  // Without this exit the store below would write an id at a small offset from address 0.
  if (parameter == 0) return 0;
  // Without an initial value the parameter names no object (not what the block held).
  SoundIdParameterSet(
      parameter, initial != 0 ? SoundIdValueGetPtr(initial) : framework::kSoundInvalidId.address());
  return parameter;
}
VDK_GUEST_FUNCTION(kSoundIdValueTypeNewParameter, SoundIdValueTypeNewParameter);

void SoundIdValueTypeWriteParameter(uint32_t type, uint32_t parameter, uint32_t stream) {
  vdk::guest::Enter(kSoundIdValueTypeWriteParameter);
  (void)type;
  // Parameters do put their id in the stream, though plain values of this kind do not. It is 8
  // bytes with no tag, and without the trailer word that NamedValueTypeWriteParameter adds. The
  // address goes first, the stream second.
  streams::kStreamWriteU64(SoundIdParameterGetValuePtr(parameter), stream);
}
VDK_GUEST_FUNCTION(kSoundIdValueTypeWriteParameter, SoundIdValueTypeWriteParameter);

uint32_t SoundIdValueDelete(uint32_t value, uint32_t flags) {
  vdk::guest::Enter(kSoundIdValueDelete);
  // The base is destroyed while the block is still held; the flags then decide whether the block
  // is freed.
  SoundIdValueDestruct(value);
  return detail::FreeWhenFlagged(value, flags);
}
VDK_GUEST_FUNCTION(kSoundIdValueDelete, SoundIdValueDelete);

uint32_t SoundIdParameterDelete(uint32_t parameter, uint32_t flags) {
  vdk::guest::Enter(kSoundIdParameterDelete);
  // Same order as for the value: the parameter base must be taken down before its memory can be
  // given back.
  SoundIdParameterDestruct(parameter);
  return detail::FreeWhenFlagged(parameter, flags);
}
VDK_GUEST_FUNCTION(kSoundIdParameterDelete, SoundIdParameterDelete);

}  // namespace tavo::sound::values
