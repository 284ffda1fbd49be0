// Members of the framework's objects that fill their fixed-size identity fields: the 16-byte id
// set to none, the 32-byte key copied in.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Four consecutive words at `address` to 0xFFFFFFFF.
void InvalidateId16(uint32_t address);
// 32 bytes from `source` into the object's 32-byte key field (+4); the second form also stores
// `word` behind the key (+36); the third copies only while the object's flag byte (+36) is set.
inline constexpr uint32_t kKeyFieldOffset = 4;
inline constexpr uint32_t kKeyFieldSize = 32;
void CopyKey32(uint32_t object, uint32_t source);
void CopyKey32WithWord(uint32_t object, uint32_t source, uint32_t word);
void CopyKey32IfFlagged(uint32_t object, uint32_t source);

}  // namespace tavo::online::foundation
