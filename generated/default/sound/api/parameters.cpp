// The numbered sound parameters: full names built from a handle, levels through the level table,
// the by-name and by-handle calls over the named-object registry, and the text mirror that copies
// string parameters into the game's text slots.
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/api/engine_records.h"
#include "sound/api/instance_registry_api.h"
#include "sound/api/parameters_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/playback/parameters/parameter_overrides_api.h"
#include "sound/playback/parameters/parameter_registry_api.h"
#include "sound/values/float_type_api.h"

namespace tavo::sound::api {

namespace {

using vdk::guest::At;

// A name buffer on the guest stack, as the by-handle calls use.
struct NameBuffer {
  vdk::be_u8 bytes[kSoundParameterNameBuffer];
};

uint32_t Registry() {
  return playback::kGetSoundParameterRegistry();
}

uint32_t FindNamed(uint32_t name) {
  return playback::kNamedObjectFindSlot(Registry(), name);
}

// The game sets the text-slot table and its buffers (script built-ins among them): a range that
// is not in guest memory, or that runs past its top, is not touched.

// The slot's record at `index` of the table, or 0 when it does not lie in guest memory.
uint32_t SlotRecord(uint32_t table, int32_t index) {
  const uint64_t slot = table + uint64_t{static_cast<uint32_t>(index)} * sizeof(TextSlot);
  if (slot > 0xFFFFFFFFu) return 0;
  return vdk::guest::HoldsBytes(static_cast<uint32_t>(slot), sizeof(TextSlot))
             ? static_cast<uint32_t>(slot)
             : 0;
}

// Fills the whole buffer with zeros and copies at most size - 1 characters of the text, so a
// one-byte slot is left empty. A slot without a buffer or with a size below one is not written.
void FillTextSlot(const TextSlot& slot, uint32_t text) {
  const int32_t size = slot.buffer_size;
  const uint32_t buffer = slot.buffer;
  if (size < 1 || buffer == 0 || !vdk::guest::HoldsBytes(buffer, static_cast<uint32_t>(size)))
    return;
  vdk::crt::Memset(buffer, 0, static_cast<uint32_t>(size));
  vdk::crt::Strncpy(buffer, text, static_cast<uint32_t>(size - 1));
}

// The prefix's length, at most its 32 characters (an unterminated prefix counts whole).
uint32_t PrefixLength(const TextSlot& slot) {
  uint32_t length = 0;
  while (length < sizeof(slot.name_prefix) && slot.name_prefix[length] != 0)
    ++length;
  return length;
}

}  // namespace

uint32_t BuildSoundParameterName(int32_t handle, uint32_t buffer, int32_t size) {
  vdk::guest::Enter<"BuildSoundParameterName">();
  vdk::guest::StackLocal<std::array<vdk::be_u8, sizeof(kSoundParameterNameFormat)>> format;
  for (size_t i = 0; i < sizeof(kSoundParameterNameFormat); ++i) {
    (*format)[i] = static_cast<uint8_t>(kSoundParameterNameFormat[i]);
  }
  if (size < kSoundParameterNameBytes) return 0;
  vdk::crt::Sprintf(buffer, format.address(), {handle});
  return 1;
}

float SoundLevelToValue(int32_t level) {
  vdk::guest::Enter<"SoundLevelToValue">();
  if (level < 0) return kSoundLevelTable[0];
  if (level >= static_cast<int32_t>(kSoundLevelCount)) level = kSoundLevelCount - 1;
  return kSoundLevelTable[static_cast<uint32_t>(level)];
}

int32_t SoundValueToLevel(float value) {
  vdk::guest::Enter<"SoundValueToLevel">();
  for (int32_t level = 0; level < static_cast<int32_t>(kSoundLevelCount); ++level) {
    if (kSoundLevelTable[static_cast<uint32_t>(level) + 1] > value) return level;
  }
  return 0;
}

uint32_t SetSoundParameterLevelByName(uint32_t name, int32_t level) {
  vdk::guest::Enter<"SetSoundParameterLevelByName">();
  const uint32_t parameter = FindNamed(name);
  if (parameter == 0) return 0;
  framework::kSoundParameterSetValue(parameter, SoundLevelToValue(level));
  return 1;
}

int32_t GetSoundParameterLevelByName(uint32_t name) {
  vdk::guest::Enter<"GetSoundParameterLevelByName">();
  const uint32_t parameter = FindNamed(name);
  if (parameter == 0) return -1;
  return SoundValueToLevel(At<vdk::be_f32>(framework::kSoundParameterGetValuePtr(parameter)));
}

uint32_t SetSoundParameterValueByName(uint32_t name, float value) {
  vdk::guest::Enter<"SetSoundParameterValueByName">();
  const uint32_t parameter =
      playback::kNamedObjectCreateSlot(Registry(), name, values::kGetSoundFloatType(), 0);
  if (parameter == 0) return 0;
  framework::kSoundParameterSetValue(parameter, value);
  return 1;
}

uint32_t DeleteSoundParameterByName(uint32_t name) {
  vdk::guest::Enter<"DeleteSoundParameterByName">();
  return playback::kSoundParameterRegistryRemove(Registry(), name);
}

// The level the caller asks for is passed through the overrides: a held handle records it and
// gets the scaled level applied instead.
void SetSoundParameterByName(uint32_t handle, uint32_t level) {
  vdk::guest::Enter(kSetSoundParameterByName);
  vdk::guest::StackLocal<NameBuffer> name;
  if (BuildSoundParameterName(static_cast<int32_t>(handle), name.address(),
                              kSoundParameterNameBuffer) == 0) {
    return;
  }
  const int32_t applied =
      playback::kSoundParamOverrideFilterSet(static_cast<int32_t>(level), handle);
  SetSoundParameterLevelByName(name.address(), applied);
}
VDK_GUEST_FUNCTION(kSetSoundParameterByName, SetSoundParameterByName);

// While an override holds the handle the caller reads back the level it asked for, even when
// the parameter itself is missing.
int32_t GetSoundParameterByName(uint32_t handle) {
  vdk::guest::Enter(kGetSoundParameterByName);
  vdk::guest::StackLocal<NameBuffer> name;
  if (BuildSoundParameterName(static_cast<int32_t>(handle), name.address(),
                              kSoundParameterNameBuffer) == 0) {
    return -1;
  }
  const int32_t level = GetSoundParameterLevelByName(name.address());
  return playback::kSoundParamOverrideFilterGet(level, handle);
}
VDK_GUEST_FUNCTION(kGetSoundParameterByName, GetSoundParameterByName);

uint32_t AllocateSoundParameterHandle() {
  vdk::guest::Enter(kNewSoundInstanceId);
  const int32_t handle = *kNextSoundParameterHandle;
  vdk::guest::StackLocal<NameBuffer> name;
  if (BuildSoundParameterName(handle, name.address(), kSoundParameterNameBuffer) == 0) {
    return 0xFFFFFFFFu;
  }
  if (SetSoundParameterValueByName(name.address(), kSoundUnsetValue) == 0) return 0xFFFFFFFFu;
  *kNextSoundParameterHandle = handle + 1;
  return static_cast<uint32_t>(handle);
}
VDK_GUEST_FUNCTION(kNewSoundInstanceId, AllocateSoundParameterHandle);

uint32_t DeleteSoundParameterByHandle(int32_t handle) {
  vdk::guest::Enter<"DeleteSoundParameterByHandle">();
  vdk::guest::StackLocal<NameBuffer> name;
  if (BuildSoundParameterName(handle, name.address(), kSoundParameterNameBuffer) == 0) return 0;
  return DeleteSoundParameterByName(name.address()) != 0 ? 1 : 0;
}

uint32_t GetTextSlotTable() {
  vdk::guest::Enter<"GetTextSlotTable">();
  return *kTextSlotTable;
}

void SetTextSlotTable(uint32_t table) {
  vdk::guest::Enter<"SetTextSlotTable">();
  *kTextSlotTable = table;
}

int32_t GetTextSlotCount() {
  vdk::guest::Enter<"GetTextSlotCount">();
  return *kTextSlotCount;
}

void SetTextSlotCount(int32_t count) {
  vdk::guest::Enter<"SetTextSlotCount">();
  *kTextSlotCount = count;
}

uint32_t TextSlotAt(int32_t index) {
  vdk::guest::Enter<"TextSlotAt">();
  const uint32_t table = *kTextSlotTable;
  if (table == 0 || index < 0 || index >= *kTextSlotCount || index >= kTextSlotLimit) return 0;
  return SlotRecord(table, index);
}

uint32_t TextSlotMirrorConstruct(uint32_t mirror) {
  vdk::guest::Enter<"TextSlotMirrorConstruct">();
  const uint32_t slots[kTextSlotMirrorTableSlots] = {kTextSlotMirrorOnChanged.kAddress,
                                                     framework::kIgnoreParameterNotice.kAddress,
                                                     framework::kIgnoreParameterNotice.kAddress};
  for (uint32_t i = 0; i < kTextSlotMirrorTableSlots; ++i) {
    At<vdk::be_u32>(kTextSlotMirrorTable + 4 * i) = slots[i];
  }
  At<vdk::be_u32>(mirror) = kTextSlotMirrorTable;
  return mirror;
}

// Every slot but the last takes the text when it starts with the slot's prefix; the last slot
// always takes it. The walk stops at kTextSlotLimit slots, whatever count the game set.
void TextSlotMirrorOnChanged(uint32_t /*mirror*/, uint32_t parameter) {
  vdk::guest::Enter(kTextSlotMirrorOnChanged);
  vdk::guest::StackLocal<framework::SoundString> text;
  framework::kSoundStringCopy(
      framework::SoundStringPtr{text.address()},
      framework::SoundStringPtr{framework::SoundParameterGetValuePtrCopy(parameter)});
  const uint32_t table = *kTextSlotTable;
  int32_t count = *kTextSlotCount;
  if (count > kTextSlotLimit) {
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
      VDK_LOG_WARN(framework::SoundLog(),
                   "text slots: a count of {} is above {}; only that many are filled (logged "
                   "once)",
                   count, kTextSlotLimit);
    }
    count = kTextSlotLimit;
  }
  if (table != 0 && count >= 1) {
    const uint32_t chars = text->text;
    for (int32_t i = 0; i + 1 < count; ++i) {
      const uint32_t slot = SlotRecord(table, i);
      if (slot == 0) continue;
      if (vdk::crt::Strncmp(chars, slot, PrefixLength(At<TextSlot>(slot))) == 0) {
        FillTextSlot(At<TextSlot>(slot), chars);
      }
    }
    if (const uint32_t last = SlotRecord(table, count - 1); last != 0)
      FillTextSlot(At<TextSlot>(last), chars);
  }
  framework::kSoundStringRelease(framework::SoundStringPtr{text.address()});
}
VDK_GUEST_FUNCTION(kTextSlotMirrorOnChanged, TextSlotMirrorOnChanged);

}  // namespace tavo::sound::api
