// The API globals' accessors: the last start result, the pending sound id and the state word,
// the wildcard name, the positional option byte and the duck factor.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/api/sound_api.h"
#include "sound/framework/strings/sound_utilities_records.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_api.h"

namespace tavo::sound::api {

int32_t SoundLastPlayResultAccess(uint32_t set, int32_t value) {
  vdk::guest::Enter<"SoundLastPlayResultAccess">();
  if (set != 0) *kLastSoundStartResult = value;
  return *kLastSoundStartResult;
}

int32_t GetLastSoundStartResult() {
  vdk::guest::Enter<"GetLastSoundStartResult">();
  return SoundLastPlayResultAccess(0, 0);
}

namespace {

uint32_t SetPendingSoundId(uint32_t id) {
  vdk::guest::Enter(kSetPendingSoundId);
  *kPendingSoundId = id;
  return id;
}
VDK_GUEST_FUNCTION(kSetPendingSoundId, SetPendingSoundId);

uint32_t SoundWildcardName() {
  vdk::guest::Enter(kSoundWildcardName);
  *framework::kSoundWildcardChar = '*';
  return framework::kSoundWildcardChar.address();
}
VDK_GUEST_FUNCTION(kSoundWildcardName, SoundWildcardName);

// The duck factor from a value already held or not: the product is taken in double precision
// and rounded to single once.
void StoreDuckFactor(double value) {
  *kSoundDuckFactor = static_cast<float>(value * static_cast<double>(kSoundDuckPercentScale));
}

void SetSoundPositionalMode(uint32_t mode) {
  vdk::guest::Enter(kSetSoundPositionalMode);
  playback::kGetSoundListenerManager();
  *playback::kSoundPanEnabled = mode == 1 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSetSoundPositionalMode, SetSoundPositionalMode);

}  // namespace

uint32_t GetPendingSoundId() {
  vdk::guest::Enter<"GetPendingSoundId">();
  return *kPendingSoundId;
}

uint32_t GetSoundEngineStateWord() {
  vdk::guest::Enter<"GetSoundEngineStateWord">();
  return *kSoundEngineStateWord;
}

int8_t GetSoundWildcardChar() {
  vdk::guest::Enter<"GetSoundWildcardChar">();
  return static_cast<int8_t>(uint8_t{*framework::kSoundWildcardChar});
}

void SetSoundPositionalStage(uint32_t flag) {
  vdk::guest::Enter<"SetSoundPositionalStage">();
  *playback::kSoundPanEnabled = static_cast<uint8_t>(flag);
}

void SetSoundDuckPercent(int32_t percent) {
  vdk::guest::Enter<"SetSoundDuckPercent">();
  if (percent > 100) percent = 100;
  if (percent < 0) percent = 0;
  StoreDuckFactor(static_cast<double>(percent));
}

void SetSoundDuckAmount(uint32_t amount) {
  vdk::guest::Enter<"SetSoundDuckAmount">();
  StoreDuckFactor(static_cast<double>(amount));
}

}  // namespace tavo::sound::api
