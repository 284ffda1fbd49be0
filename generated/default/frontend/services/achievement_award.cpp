// The achievement award a script built-in makes, and the forwarders on the current level play
// record.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>

#include "frontend/services/platform_api.h"
#include "frontend/services/services_api.h"
#include "frontend/services/stats_api.h"

namespace tavo::frontend::services {

namespace {

// The award's text: formatted with a size limit of 128 bytes.
constexpr uint32_t kAwardTextSize = 128;

struct AwardText {
  char text[kAwardTextSize];
};

}  // namespace

void AwardAchievement(int32_t id) {
  vdk::guest::Enter<"AwardAchievement">();
  const uint32_t address = GetAchievementList();
  if (address == 0) return;
  const vdk::GuestPtr<AchievementList> list(address);
  const uint32_t number = static_cast<uint32_t>(id);
  if (!kIsAchievementUnlockedMethod(list, number)) {
    vdk::guest::StackLocal<AwardText> text;
    vdk::crt::Snprintf(text.address(), kAwardTextSize, kAwardTextFormat, {number});
    SendPlatformRequest(GetPlatformServices(), kAwardRequestKey, text.address());
  }
  vdk::guest::StackLocal<vdk::be_u32> ids;
  *ids = number;
  kWriteAchievementsMethod(list, 1, ids.address());
}

// The guest entry: the script hands the id in the low 16 bits.
void AwardAchievementEntry(int32_t number) {
  vdk::guest::Enter(kAwardAchievement);
  AwardAchievement(static_cast<int16_t>(number));
}
VDK_GUEST_FUNCTION(kAwardAchievement, AwardAchievementEntry);

void ResumeCurrentLevelPlay() {
  vdk::guest::Enter<"ResumeCurrentLevelPlay">();
  kResumeLevelPlayEntry(kCurrentLevelPlay.address());
}

void PauseCurrentLevelPlay() {
  vdk::guest::Enter<"PauseCurrentLevelPlay">();
  PauseLevelPlayRecord(kCurrentLevelPlay);
}

void CountCurrentLevelEvent() {
  vdk::guest::Enter<"CountCurrentLevelEvent">();
  CountLevelPlayEvent(kCurrentLevelPlay);
}

void EndCurrentLevelPlay(uint32_t, uint32_t, uint32_t end_state) {
  vdk::guest::Enter<"EndCurrentLevelPlay">();
  EndLevelPlayRecord(kCurrentLevelPlay, end_state);
}

// The level play operation at its image address: the play-time clock runs from now.
void ResumeLevelPlayAtEntry(uint32_t record) {
  vdk::guest::Enter(kResumeLevelPlayEntry);
  ResumeLevelPlayRecord(vdk::GuestPtr<LevelPlayRecord>(record));
}
VDK_GUEST_FUNCTION(kResumeLevelPlayEntry, ResumeLevelPlayAtEntry);

// The reset step of a script's return from a revisit to the last level: the current level's
// clock restarts, so the revisit's time is not counted as the level's play time.
void PlatformResetStep() {
  vdk::guest::Enter(kPlatformResetStep);
  ResumeCurrentLevelPlay();
}
VDK_GUEST_FUNCTION(kPlatformResetStep, PlatformResetStep);

}  // namespace tavo::frontend::services
