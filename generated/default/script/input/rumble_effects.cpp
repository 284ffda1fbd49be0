// Rumble effect records: clearing them, starting them from float parameters, and setting their
// start and end times.
#include <vdk/ppc/fpu.h>

#include "script/input/input_api.h"
#include "script/input/rumble_api.h"

namespace tavo::script::input {

namespace {

EffectRecord& Effect(uint32_t record) {
  return vdk::guest::At<EffectRecord>(record);
}

uint32_t AddressOf(const EffectRecord& effect) {
  return vdk::guest::AddressOf(&effect);
}

// The parameter is signed, so a byte of 0xFF arrives as -1 and is refused here before it can index
// in front of the array.
bool IsRecordIndex(int8_t record) {
  return record >= 0 && record < static_cast<int8_t>(kEffectRecordCount);
}

bool IsSlotIndex(int8_t slot) {
  return slot >= 0 && slot < static_cast<int8_t>(kEffectSlotCount);
}

// The envelope the six start parameters give.
struct Envelope {
  uint8_t initial_level;
  uint32_t attack;
  uint8_t sustain_level;
  // Signed, unlike the other two durations: a negative value marks an endless sustain.
  int32_t sustain;
  uint8_t final_level;
  uint32_t release;
  // Bit 1, 2 or 3 is set for a marked attack, sustain or release, so the possible values are sums
  // of 2, 4 and 8.
  uint8_t phase_mask;
};

// A level above the ceiling has the wrap taken off and marks its phase; then it is held to the
// floor and the ceiling (a NaN stays, and converts to 0).
float LimitLevel(float level, EffectPhase phase, uint8_t& phase_mask) {
  // Exactly 1.0 is not marked. 1.5 as the attack level becomes 0.5 and sets mask value 2.
  if (level > kRumbleLevelCeiling) {
    level = level - kRumbleLevelWrap;
    phase_mask = static_cast<uint8_t>(phase_mask | (1u << phase));
  }
  // Still needed after the wrap: 2.5 has only come down to 1.5 and is held to 1.0 here, which
  // keeps LevelByte within 0..255.
  if (level > kRumbleLevelCeiling) level = kRumbleLevelCeiling;
  if (level < kRumbleFloor) level = kRumbleFloor;
  return level;
}

// The fraction is dropped, not rounded: 0.5 gives 127.5 and is stored as 127.
uint8_t LevelByte(float level) {
  return static_cast<uint8_t>(vdk::ppc::ConvertToInt32TowardZero(level * kRumbleLevelScale));
}

// 0.25 gives 250. The sign survives, so -1 gives -1000, which EndOf reads as endless.
int32_t Duration(float seconds) {
  return vdk::ppc::ConvertToInt32TowardZero(seconds * kRumbleTimeScale);
}

Envelope ConvertParameters(float p1, float p2, float p3, float p4, float p5, float p6) {
  uint8_t phase_mask = 0;
  p1 = LimitLevel(p1, kAttackPhase, phase_mask);
  p3 = LimitLevel(p3, kSustainPhase, phase_mask);
  p5 = LimitLevel(p5, kReleasePhase, phase_mask);
  // Attack and release are stored unsigned, so a negative one would turn into a huge duration (-1
  // would become 4294966296). p4 is left alone because its sign carries meaning.
  if (p2 < 0.0f) p2 = kRumbleFloor;
  if (p6 < 0.0f) p6 = kRumbleFloor;
  Envelope envelope{.initial_level = LevelByte(p1),
                    .attack = static_cast<uint32_t>(Duration(p2)),
                    .sustain_level = LevelByte(p3),
                    .sustain = Duration(p4),
                    .final_level = 0,
                    .release = 0,
                    .phase_mask = phase_mask};
  // An endless sustain never reaches its release, so final level and release stay 0 for it. The
  // release bit of the phase mask may still be set.
  if (!(p4 < kRumbleFloor)) {
    envelope.final_level = LevelByte(p5);
    envelope.release = static_cast<uint32_t>(Duration(p6));
  }
  return envelope;
}

// Leaves start, end and hold_until to the caller. The mask has to be written even into a cleared
// record, since ClearEffectRecord keeps the old one.
void StoreEnvelope(EffectRecord& effect, const Envelope& envelope) {
  effect.initial_level = envelope.initial_level;
  effect.attack = envelope.attack;
  effect.sustain_level = envelope.sustain_level;
  effect.sustain = envelope.sustain;
  effect.final_level = envelope.final_level;
  effect.release = envelope.release;
  effect.phase_mask = envelope.phase_mask;
}

// The end of an effect that starts at `start`: never for an endless sustain, else after its
// three phases (wrapping at 32 bits).
uint32_t EndOf(const EffectRecord& effect, uint32_t start) {
  // Works from the stored durations, so the envelope must be in the record first. Start 10000 with
  // attack 200, sustain 500 and release 300 ends at 11000.
  const int32_t sustain = effect.sustain;
  if (sustain < 0) return kNeverEnds;
  return start + effect.attack + static_cast<uint32_t>(sustain) + effect.release;
}

DeviceEntry* RumbleEntry(uint32_t device) {
  const int32_t entry = RumbleEntryOf(device);
  return entry < 0 ? nullptr : &kDeviceTable->entries[entry];
}

}  // namespace

int32_t RumbleEntryOf(uint32_t device) {
  // This test must come first, because the description is read through the device address.
  if (device == 0) return -1;
  const uint32_t desc = vdk::guest::At<InputDevice>(device).desc;
  if (vdk::guest::At<DeviceDesc>(desc).enabled == 0) return -1;
  const uint32_t entry = FindDeviceEntry(device);
  return entry < kDeviceEntryCount ? static_cast<int32_t>(entry) : -1;
}

void ClearEffectRecord(uint32_t record) {
  vdk::guest::Enter<"ClearEffectRecord">();
  EffectRecord& effect = Effect(record);
  // A start of 0 is what marks a record as free for StartEffect and as silent for the evaluation.
  effect.start = 0;
  effect.end = 0;
  effect.attack = 0;
  effect.sustain = 0;
  effect.release = 0;
  effect.initial_level = 0;
  effect.sustain_level = 0;
  effect.final_level = 0;
}

int32_t StartEffect(uint32_t device, float p1, float p2, float p3, float p4, float p5, float p6) {
  vdk::guest::Enter<"StartEffect">();
  DeviceEntry* entry = RumbleEntry(device);
  if (entry == nullptr) return -1;
  for (int32_t j = 0; j < static_cast<int32_t>(kEffectRecordCount); ++j) {
    EffectRecord& effect = entry->records[j];
    // The start word doubles as the in-use mark. UpdateDeviceRumble clears finished slots but not
    // finished records, so a record stays taken after its effect has ended until it is cleared.
    if (effect.start != 0) continue;
    ClearEffectRecord(AddressOf(effect));
    // Non-zero, so the next StartEffect skips this record, yet the evaluation treats it as silent.
    effect.start = kNotStarted;
    StoreEnvelope(effect, ConvertParameters(p1, p2, p3, p4, p5, p6));
    return j;
  }
  return -1;
}

int32_t StartSlotEffect(uint32_t start, uint32_t device, float p1, float p2, float p3, float p4,
                        float p5, float p6) {
  vdk::guest::Enter<"StartSlotEffect">();
  DeviceEntry* entry = RumbleEntry(device);
  if (entry == nullptr) return -1;
  for (int32_t i = 0; i < static_cast<int32_t>(kEffectSlotCount); ++i) {
    EffectRecord& effect = entry->slots[i];
    // Only hold_until decides, not whether the slot is still playing, so a new effect can replace
    // one in progress. The comparison is strict and unsigned, so a start of 0 finds no slot.
    if (!(effect.hold_until < start)) continue;
    ClearEffectRecord(AddressOf(effect));
    StoreEnvelope(effect, ConvertParameters(p1, p2, p3, p4, p5, p6));
    // Both times are written last: clearing zeroes them, and EndOf needs the durations just
    // stored.
    effect.start = start;
    effect.end = EndOf(effect, start);
    return i;
  }
  return -1;
}

int32_t StartSlotRamp(uint32_t start, uint32_t device, int8_t slot, float level, float time) {
  vdk::guest::Enter<"StartSlotRamp">();
  // Checked before anything starts, so a bad slot index leaves no effect behind.
  if (RumbleEntry(device) == nullptr || !IsSlotIndex(slot)) return -1;
  // Attack and sustain are 0, so the release is the whole ramp: start 5000 and time 0.5 end at
  // 5500. StartSlotEffect picks the slot itself; `slot` only names the one whose end is set below,
  // even when no slot was found.
  const int32_t started = StartSlotEffect(start, device, kRumbleFloor, kRumbleFloor, kRumbleFloor,
                                          kRumbleFloor, level, time);
  SetDeviceSlotEnd(start, device, slot);
  return started;
}

void ClearDeviceEffect(uint32_t device, int8_t record) {
  vdk::guest::Enter<"ClearDeviceEffect">();
  DeviceEntry* entry = RumbleEntry(device);
  if (entry == nullptr || !IsRecordIndex(record)) return;
  ClearEffectRecord(AddressOf(entry->records[record]));
}

void ClearDeviceEffects(uint32_t device) {
  vdk::guest::Enter<"ClearDeviceEffects">();
  DeviceEntry* entry = RumbleEntry(device);
  if (entry == nullptr) return;
  for (EffectRecord& effect : entry->records)
    ClearEffectRecord(AddressOf(effect));
}

void ClearAllEffects() {
  vdk::guest::Enter<"ClearAllEffects">();
  // Walks the table itself instead of looking devices up, so entries of disabled devices are
  // cleared too.
  for (DeviceEntry& entry : kDeviceTable->entries) {
    for (EffectRecord& effect : entry.records)
      ClearEffectRecord(AddressOf(effect));
  }
}

void StartDeviceEffectAt(uint32_t start, uint32_t device, int8_t record) {
  vdk::guest::Enter<"StartDeviceEffectAt">();
  DeviceEntry* entry = RumbleEntry(device);
  if (entry == nullptr || !IsRecordIndex(record)) return;
  EffectRecord& effect = entry->records[record];
  // The envelope is kept, so the same record can be started again later. A cleared record has zero
  // durations and levels: it gets an end equal to its start and stays silent, but counts as taken
  // if `start` is non-zero.
  effect.start = start;
  effect.end = EndOf(effect, start);
}

uint32_t SetDeviceEffectEnd(uint32_t end, uint32_t device, int8_t record) {
  vdk::guest::Enter<"SetDeviceEffectEnd">();
  DeviceEntry* entry = RumbleEntry(device);
  if (entry == nullptr || !IsRecordIndex(record)) return 0;
  // An end of 0 stops the effect, and its return value is the same as a refusal.
  entry->records[record].end = end;
  return end;
}

int32_t SetEntrySlotEnd(uint32_t end, uint32_t entry, int8_t slot) {
  vdk::guest::Enter<"SetEntrySlotEnd">();
  // The slot is tested before the entry, so a bad slot is answered with itself whatever the entry
  // is.
  if (!IsSlotIndex(slot)) return slot;  // -1 included
  if (entry >= kDeviceEntryCount) return -1;
  kDeviceTable->entries[entry].slots[slot].end = end;
  // kNeverEnds comes back as -1, the same value as a refusal.
  return static_cast<int32_t>(end);
}

void SetDeviceSlotEnd(uint32_t end, uint32_t device, int8_t slot) {
  vdk::guest::Enter(kSetDeviceSlotEnd);
  // Unlike SetEntrySlotEnd, this takes a device address, so a disabled device is refused as well.
  const int32_t entry = RumbleEntryOf(device);
  if (entry < 0 || !IsSlotIndex(slot)) return;
  SetEntrySlotEnd(end, static_cast<uint32_t>(entry), slot);
}
VDK_GUEST_FUNCTION(kSetDeviceSlotEnd, SetDeviceSlotEnd);

void SetEntrySlotEnds(uint32_t end, uint32_t entry) {
  vdk::guest::Enter<"SetEntrySlotEnds">();
  for (int8_t slot = 0; slot < static_cast<int8_t>(kEffectSlotCount); ++slot) {
    SetEntrySlotEnd(end, entry, slot);
  }
}

void SetDeviceSlotEnds(uint32_t end, uint32_t device) {
  vdk::guest::Enter(kSetDeviceSlotEnds);
  const int32_t entry = RumbleEntryOf(device);
  if (entry < 0) return;
  SetEntrySlotEnds(end, static_cast<uint32_t>(entry));
}
VDK_GUEST_FUNCTION(kSetDeviceSlotEnds, SetDeviceSlotEnds);

// Goes by entry index with no device check. An end at or before the current time silences a slot,
// and UpdateDeviceRumble clears it once that end has passed.
void SetAllSlotEnds(uint32_t end) {
  vdk::guest::Enter<"SetAllSlotEnds">();
  for (uint32_t entry = 0; entry < kDeviceEntryCount; ++entry)
    SetEntrySlotEnds(end, entry);
}

}  // namespace tavo::script::input
