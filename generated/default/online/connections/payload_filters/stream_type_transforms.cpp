// The service host's transforms published in the settings of the stream types it protects.
#include "online/connections/payload_filters/stream_type_transforms.h"

#include <vdk/guest/guest.h>

#include "online/connections/payload_filters/kind_payload_filters.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::connections {

// The packet codec reads this field for each packet it encodes or decodes and calls the object's
// methods through it, so the cipher must stay alive until another value or 0 replaces it.
void PublishStreamTypeCipher(uint32_t cipher) {
  vdk::guest::Enter<"PublishStreamTypeCipher">();
  for (const uint32_t type : kServiceFilteredKinds) {
    const uint32_t settings = serialisation::GetPacketKindSettings(type);
    if (settings != 0) vdk::guest::At<strings::InstanceSettingsEntry>(settings).value3 = cipher;
  }
}

// When both are set, the encoder applies this transform before the cipher, and the decoder reverts
// it after deciphering. A value of 0 leaves the step out.
void PublishStreamTypeSecondaryTransform(uint32_t transform) {
  vdk::guest::Enter<"PublishStreamTypeSecondaryTransform">();
  for (const uint32_t type : kServiceFilteredKinds) {
    const uint32_t settings = serialisation::GetPacketKindSettings(type);
    if (settings != 0) vdk::guest::At<strings::InstanceSettingsEntry>(settings).value2 = transform;
  }
}

}  // namespace tavo::online::connections
