// The emitter callbacks around the game's table: its completeness test, the engine's default
// range, and the default callbacks instances fall back on.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/api/instances_records.h"
#include "sound/api/parameters_records.h"
#include "sound/api/sound_api.h"

namespace tavo::sound::api {
namespace {

uint32_t DefaultEmitterFalse(uint32_t /*object*/, uint32_t /*sub*/) {
  vdk::guest::Enter(kDefaultEmitterFalse);
  return 0;
}
VDK_GUEST_FUNCTION(kDefaultEmitterFalse, DefaultEmitterFalse);

uint32_t DefaultEmitterTrue(uint32_t /*object*/, uint32_t /*sub*/) {
  vdk::guest::Enter(kDefaultEmitterTrue);
  return 1;
}
VDK_GUEST_FUNCTION(kDefaultEmitterTrue, DefaultEmitterTrue);

void DefaultEmitterTriple(uint32_t /*object*/, uint32_t /*sub*/, uint32_t first, uint32_t second,
                          uint32_t third) {
  vdk::guest::Enter(kDefaultEmitterTriple);
  const uint32_t outputs[3] = {first, second, third};
  for (uint32_t i = 0; i < 3; ++i) {
    // Each output is tested on its own, so a zero address skips only its own value: with the
    // second one 0, the first still gets 0x10000 and the third 0x400000.
    if (outputs[i] != 0) vdk::guest::At<vdk::be_s32>(outputs[i]) = kDefaultTripleValues[i];
  }
}
VDK_GUEST_FUNCTION(kDefaultEmitterTriple, DefaultEmitterTriple);

uint32_t DefaultEmitterPosition(uint32_t /*object*/, uint32_t /*sub*/, uint32_t out) {
  vdk::guest::Enter(kDefaultEmitterPosition);
  if (out == 0) return 0;
  // The result is 1 although the floats hold only the unset marker, so the return value alone does
  // not tell a caller that a real position exists. Entries 10 and 11 share this function.
  for (uint32_t i = 0; i < 3; ++i)
    vdk::guest::At<vdk::be_f32>(out + 4 * i) = kSoundUnsetValue;
  return 1;
}
VDK_GUEST_FUNCTION(kDefaultEmitterPosition, DefaultEmitterPosition);

uint32_t DefaultEmitterRange(uint32_t /*object*/, uint32_t /*sub*/, uint32_t out) {
  vdk::guest::Enter(kDefaultEmitterRange);
  if (out == 0) return 0;
  const vdk::GuestPtr<EmitterRangeRecord> range(out);
  // These zeros go to the caller's record; kEmitterRangeDefault is neither read nor changed here.
  range->first = 0;
  range->second = 0;
  range->level = 0;
  return 1;
}
VDK_GUEST_FUNCTION(kDefaultEmitterRange, DefaultEmitterRange);

uint32_t DefaultEmitterName(uint32_t /*object*/, uint32_t /*sub*/, uint32_t buffer, uint32_t size) {
  vdk::guest::Enter(kDefaultEmitterName);
  if (buffer == 0) return 0;
  // The copy below reads from guest memory, so the text has to be placed there first. With size 4
  // the buffer receives "emit" and no terminator; size 8 just holds the name and its zero.
  vdk::guest::WriteString(kDefaultEmitterNameAddress, kDefaultEmitterNameText,
                          kDefaultEmitterNameSize);
  vdk::crt::Strncpy(buffer, kDefaultEmitterNameAddress, size);
  return 1;
}
VDK_GUEST_FUNCTION(kDefaultEmitterName, DefaultEmitterName);

// Which default answers which entry: the entries the voices call get callbacks of their form
// (8 switch value 0, 10 and 11 unset position and velocity, 12 relevant, 13 no range); the
// entries only carried along get the plain answers.
constexpr uint32_t kDefaultEntries[kEmitterCallbackCount] = {
    kDefaultEmitterFalse.kAddress,    kDefaultEmitterFalse.kAddress,
    kDefaultEmitterFalse.kAddress,    kDefaultEmitterTrue.kAddress,
    kDefaultEmitterTrue.kAddress,     kDefaultEmitterTriple.kAddress,
    kDefaultEmitterName.kAddress,     kDefaultEmitterFalse.kAddress,
    kDefaultEmitterFalse.kAddress,    kDefaultEmitterTrue.kAddress,
    kDefaultEmitterPosition.kAddress, kDefaultEmitterPosition.kAddress,
    kDefaultEmitterTrue.kAddress,     kDefaultEmitterRange.kAddress,
    kDefaultEmitterFalse.kAddress,
};

}  // namespace

uint32_t EmitterCallbacksComplete(vdk::GuestPtr<EmitterCallbackTable> table) {
  vdk::guest::Enter<"EmitterCallbacksComplete">();
  for (uint32_t i = 0; i < kEmitterCallbackCount; ++i) {
    // A single zero entry rejects the whole table, even one the voices do not call.
    if (table->entries[i] == 0) return 0;
  }
  return 1;
}

void SetDefaultEmitterRange(vdk::GuestPtr<SoundInstanceRegistry> /*registry*/,
                            vdk::GuestPtr<EmitterRangeRecord> record) {
  vdk::guest::Enter(kSetDefaultEmitterRange);
  // The values are taken as raw 16.16 words with no conversion or limit: 8.0 must arrive as
  // 0x80000.
  kEmitterRangeDefault->first = record->first;
  kEmitterRangeDefault->second = record->second;
  kEmitterRangeDefault->level = 0;
}
VDK_GUEST_FUNCTION(kSetDefaultEmitterRange, SetDefaultEmitterRange);

uint32_t GetDefaultEmitterCallbackTable() {
  vdk::guest::Enter<"GetDefaultEmitterCallbackTable">();
  // All fifteen entries are rewritten on every call, so a change made to the shared table lasts
  // only until the next one.
  for (uint32_t i = 0; i < kEmitterCallbackCount; ++i)
    kDefaultEmitterCallbackTable->entries[i] = kDefaultEntries[i];
  return kDefaultEmitterCallbackTable.address();
}

}  // namespace tavo::sound::api
