// Vertex and index buffers: creation and locks. A buffer is a 32-byte header (resource.h) whose
// data word is the CPU address of its bytes. The layer's own buffers take their bytes from the
// physical heap (zero-filled) and their header from the process heap and free both when the count
// reaches zero; headers the game filled over its own pools (texture_headers.h) free nothing and
// lock at the pool address the game gave them.
#pragma once

#include <cstdint>

namespace vdk::graphics {

inline constexpr uint32_t kMaxBufferLength = 0x4000000;  // 64 MB

// The new buffer, or 0 (logged) for a length of 0 or above kMaxBufferLength, an unknown index
// format, or no memory.
uint32_t CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t pool);
uint32_t CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool);

// The CPU address of byte offset of the buffer's data, or 0 for no buffer or a range outside it.
// size 0 locks from offset to the end.
uint32_t LockVertexBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags);
uint32_t LockIndexBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags);
void UnlockVertexBuffer(uint32_t buffer);
void UnlockIndexBuffer(uint32_t buffer);

}  // namespace vdk::graphics
