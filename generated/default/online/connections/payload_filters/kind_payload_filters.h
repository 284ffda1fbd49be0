// The payload filters of the packet kinds the remote-call service filters (kinds 3 and 2): the
// process-wide payload-filter switch and the reset that takes the filters off the current
// instance's kind settings (strings::InstanceSettingsEntry, the filter object at +8).
#pragma once

#include <cstdint>

namespace tavo::online::connections {

inline constexpr uint32_t kServiceFilteredKinds[] = {3, 2};

// The payload-filter switch: 0 at start and after a framework reset.
uint8_t KindPayloadFilterSwitch();
void SetKindPayloadFilterSwitch(uint8_t on);

// The switch set to 0; with a service object in slot 1 of the calling thread's instance, the
// payload filter of its settings of kind 3, then of kind 2, set to none (0). Also
// `ResetKindWordB` (the filter is the settings' word B).
void ClearKindPayloadFilters();

}  // namespace tavo::online::connections
