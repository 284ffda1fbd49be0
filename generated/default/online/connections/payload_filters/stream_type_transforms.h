// The payload transforms of the stream types the service host protects (3, then 2): the host's
// cipher and secondary transform published in the current instance's settings entries of those
// types (the cipher at +8, the secondary transform at +4). The host's own operations (publishing
// its cipher, applying a secondary-transform mode) end with these; clearing the ciphers is
// ClearKindPayloadFilters (kind_payload_filters.h).
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// Sets the cipher field of stream type 3's entry, then of type 2's, to `cipher` (0: none). The
// entries of every other type keep theirs.
void PublishStreamTypeCipher(uint32_t cipher);
// Sets the secondary-transform field of stream type 3's entry, then of type 2's, to `transform`.
void PublishStreamTypeSecondaryTransform(uint32_t transform);

}  // namespace tavo::online::connections
