// Stand-ins for operations of other shares until they land.
#include "online/serialisation/pending_f.h"

#include <cstdlib>

namespace tavo::online::core_runtime {

[[gnu::weak]] uint32_t ByteArrayInit(uint32_t) { std::abort(); }
[[gnu::weak]] uint32_t ByteArrayFromBytes(uint32_t, uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] bool ByteArrayAssign(uint32_t, uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void ByteArrayDestroy(uint32_t) { std::abort(); }

}  // namespace tavo::online::core_runtime

namespace tavo::online::serialisation {

[[gnu::weak]] bool KeyedHasherSetKey(uint32_t, uint32_t) { std::abort(); }

}  // namespace tavo::online::serialisation
