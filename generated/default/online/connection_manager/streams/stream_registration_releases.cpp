// The transport stream's registration releases.
#include "online/connection_manager/streams/stream_registration_releases.h"

#include <vdk/guest/guest.h>

#include "online/connection_manager/transport_connection_methods.h"

namespace tavo::online::connection_manager {

// Two guest-callable functions that ignore their arguments and alter no stream, registration or
// connection record, giving the class's release slots a valid target to call.
void ReleaseStreamFirstRegistration(uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter(kReleaseFirstRegistrationEntry);
}
VDK_GUEST_FUNCTION(kReleaseFirstRegistrationEntry, ReleaseStreamFirstRegistration);

void ReleaseStreamSecondRegistration(uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter(kReleaseSecondRegistrationEntry);
}
VDK_GUEST_FUNCTION(kReleaseSecondRegistrationEntry, ReleaseStreamSecondRegistration);

}  // namespace tavo::online::connection_manager
