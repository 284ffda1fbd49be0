// The level play record: begin, pause, resume, count, end and the report line.
#include "frontend/services/stats_api.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;

void ConstructLevelPlayRecord(GuestPtr<LevelPlayRecord> record) { }

void DestroyLevelPlayRecord(GuestPtr<LevelPlayRecord> record) { }

void BeginLevelPlayRecord(GuestPtr<LevelPlayRecord> record, uint32_t name,
                          int32_t level_index) { }

void EndLevelPlayRecord(GuestPtr<LevelPlayRecord> record, uint32_t end_state) { }

void PauseLevelPlayRecord(GuestPtr<LevelPlayRecord> record) { }

void ResumeLevelPlayRecord(GuestPtr<LevelPlayRecord> record) { }

void CountLevelPlayEvent(GuestPtr<LevelPlayRecord> record) { }

void SetLevelPlayProgress(GuestPtr<LevelPlayRecord> record, uint32_t value) { }

void ClearLevelPlayKey(GuestPtr<LevelPlayRecord> record) { }

uint32_t LevelPlayStateName(GuestPtr<LevelPlayRecord> record, uint32_t state) { return 0; }

void InstallLevelPlayTexts() { }

}  // namespace tavo::frontend::services
