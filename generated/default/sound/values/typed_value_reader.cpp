// The typed-value reader of the sound streams: a type tag, then a new value of that type reads
// its payload.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/strings/sound_string_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"
#include "sound/values/float_type_api.h"
#include "sound/values/integer_kinds_api.h"
#include "sound/values/type_registry_api.h"
#include "sound/values/typed_value_reader_api.h"
#include "sound/values/value_roots_api.h"
#include "sound/values/value_types_api.h"

namespace tavo::sound::values {

namespace {

uint32_t BuiltinType(uint32_t code) {
  switch (code) {
    case kValueCodeInt:
      return GetIntValueType();
    case kValueCodeFloat:
      return kGetSoundFloatType();
    case kValueCodeString:
      return GetStringValueType();
    case kValueCodeBool:
      return GetBoolValueType();
    case kValueCodeByte:
      return GetByteValueType();
    default:
      return 0;
  }
}

}  // namespace

uint32_t GetSoundTypedValueReader() {
  vdk::guest::Enter(kGetSoundTypedValueReader);
  vdk::be_u32& guard = *kSoundTypedValueReaderGuard;
  if ((guard & 1u) == 0) guard = guard | 1u;
  return kSoundTypedValueReader;
}
VDK_GUEST_FUNCTION(kGetSoundTypedValueReader, GetSoundTypedValueReader);

uint32_t ReadValueTypeTag(uint32_t reader, uint32_t stream) {
  vdk::guest::Enter<"ReadValueTypeTag">();
  (void)reader;
  vdk::guest::StackLocal<framework::SoundString> name;
  framework::SoundStringInitEmpty(name.ptr());
  uint32_t type = 0;
  switch (streams::ReadStreamU32(stream)) {
    case kTagKindBuiltin: {
      const uint32_t code = streams::ReadStreamU32(stream);
      // A tag cut short reads as zeros: it names no type (not the integer type).
      if (!streams::StreamFailed(stream)) type = BuiltinType(code);
      break;
    }
    case kTagKindNamed:
      streams::kStreamReadString(stream, name.address());
      if (!streams::StreamFailed(stream)) {
        type = FindOrCreateNamedValueType(GetNamedValueTypeRegistry(), name->text);
      }
      break;
    case kTagKindSoundId:
      if (!streams::StreamFailed(stream)) type = GetSoundIdValueType();
      break;
    default:
      break;
  }
  framework::kSoundStringRelease(name.ptr());
  return type;
}

uint32_t ReadTypedValue(uint32_t reader, uint32_t stream) {
  vdk::guest::Enter(kReadTypedValue);
  const uint32_t type = ReadValueTypeTag(reader, stream);
  if (type == 0) return 0;
  const uint32_t value = kValueTypeNewValue(type);
  if (value == 0) return 0;
  // The value's read forward, called by itself: the image's plain value tables hold at most two
  // slots (the float value's table ends where the float parameter's begins).
  kOneWordValueForwardSlot2(value, stream);
  // A payload cut short is not a value: the caller stops reading as for an unknown tag.
  if (streams::StreamFailed(stream)) {
    kValueObjectDelete(value, 1);
    return 0;
  }
  return value;
}
VDK_GUEST_FUNCTION(kReadTypedValue, ReadTypedValue);

}  // namespace tavo::sound::values
