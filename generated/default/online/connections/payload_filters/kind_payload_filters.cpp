// The payload-filter switch and the reset of the service's kinds' filters.
#include "online/connections/payload_filters/kind_payload_filters.h"

#include <atomic>

#include <vdk/guest/guest.h>

#include "online/foundation/framework/state.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::connections {
namespace {

std::atomic<uint8_t> g_filter_switch{0};

void ResetFilterSwitch() {
  g_filter_switch.store(0);
}
// The initialiser does the work, registering the reset during static initialisation; the bool only
// gives that call a place to run.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetFilterSwitch);

}  // namespace

uint8_t KindPayloadFilterSwitch() {
  return g_filter_switch.load();
}

void SetKindPayloadFilterSwitch(uint8_t on) {
  g_filter_switch.store(on);
}

void ClearKindPayloadFilters() {
  vdk::guest::Enter<"ClearKindPayloadFilters">();
  // Cleared before the slot 1 test, so the switch goes off even when there is no service object
  // and the settings are left alone.
  g_filter_switch.store(0);
  if (serialisation::GetSlot1Object() == 0) return;
  for (const uint32_t kind : kServiceFilteredKinds) {
    const uint32_t settings = serialisation::GetPacketKindSettings(kind);
    // Only the reference is dropped: the filter object is not destroyed here. From then on the
    // packet codec finds 0 and skips the cipher step for this kind, while the secondary transform
    // in `value2` stays in force.
    if (settings != 0) vdk::guest::At<strings::InstanceSettingsEntry>(settings).value3 = 0;
  }
}

}  // namespace tavo::online::connections
