// Operations of other shares this layer calls before they are in place.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// Owner: share D (thread join). Waits at most `timeout_ms` for the thread object's thread to end
// and closes its handle; true when the thread has no open handle afterwards.
bool JoinThread(uint32_t object, uint32_t timeout_ms);

}  // namespace tavo::online::shared_objects
