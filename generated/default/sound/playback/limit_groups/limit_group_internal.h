// The limit group's functions as the registry calls them.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/playback/limit_groups/limit_group_records.h"

namespace tavo::sound::playback {

vdk::GuestPtr<SoundLimitGroup> SoundLimitGroupConstruct(vdk::GuestPtr<SoundLimitGroup> group,
                                                        int32_t id, int32_t limit);
void SoundLimitGroupDestruct(vdk::GuestPtr<SoundLimitGroup> group);
void SoundLimitGroupUpdate(vdk::GuestPtr<SoundLimitGroup> group);

}  // namespace tavo::sound::playback
