// Stand-ins for the message stream's core until it is written.
#include <cstdlib>

#include "online/serialisation/message_stream.h"

namespace tavo::online::serialisation {

[[gnu::weak]] uint32_t MessageStreamInit(uint32_t) { std::abort(); }
[[gnu::weak]] bool StreamWrite(uint32_t, uint32_t, uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] bool StreamRead(uint32_t, uint32_t, int32_t, uint32_t) { std::abort(); }
[[gnu::weak]] bool StreamReadBytes(uint32_t, uint32_t, uint32_t) { std::abort(); }

}  // namespace tavo::online::serialisation
