// Vertex and index buffers of the layer's own, and the locks of every buffer.
#include <mutex>

#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/heap/process_heap.h>

#include "device_host.h"
#include "resource_memory.h"

namespace vdk::graphics {
namespace {

// Serves both buffer types, reading the data address through the vertex header for either.
void DestroyBuffer(uint32_t buffer) {
  detail::FreeOwnedMemory(buffer, GuestPtr<VertexBufferHeader>(buffer)->data);
}

// Runs on each creation, but call_once sets the destroyers only the first time, before the first
// buffer exists.
void RegisterBufferDestroyers() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetResourceDestroyer(ResourceType::kVertexBuffer, DestroyBuffer);
    SetResourceDestroyer(ResourceType::kIndexBuffer, DestroyBuffer);
  });
}

// A buffer of the layer's own: header and data, or 0 (logged).
uint32_t CreateBuffer(ResourceType type, const char* what, uint32_t length, uint32_t usage) {
  // Checked before anything is allocated, so this refusal has nothing to undo.
  if (length == 0 || length > kMaxBufferLength) {
    VDK_LOG_ERROR(GraphicsLog(), "Create {} refused: length {}", what, length);
    return 0;
  }
  RegisterBufferDestroyers();
  const uint32_t buffer = detail::AllocateHeader(sizeof(VertexBufferHeader), what);
  if (buffer == 0) return 0;
  const uint32_t data = detail::AllocateData(length, what);
  if (data == 0) {
    // The header is not yet set up as a resource here, so it goes straight back to the heap
    // instead of through the type's destroyer.
    heap::ProcessHeap()->Free(buffer);
    return 0;
  }
  InitResourceHeader(buffer, type, true, true);
  detail::MarkPhysicalData(buffer, true);
  // Both buffer headers keep data, size and usage at the same offsets.
  const GuestPtr<VertexBufferHeader> header(buffer);
  header->data = data;
  header->size = length;
  header->usage = usage;
  return buffer;
}

// Returns the guest address of the first locked byte, or 0 after logging a refusal. A lock is
// noted only when the range is accepted, so a refused call needs no unlock.
uint32_t LockBuffer(ResourceType type, const char* what, uint32_t buffer, uint32_t offset,
                    uint32_t size, uint32_t flags) {
  if (!detail::IsType(buffer, type)) {
    VDK_LOG_ERROR(GraphicsLog(), "Lock of {} {:08X} refused: no such buffer", what, buffer);
    return 0;
  }
  const GuestPtr<VertexBufferHeader> header(buffer);
  const uint32_t length = header->size;
  const uint32_t data = header->data;
  // The offset is tested first so that length - offset cannot wrap. In a buffer of 256 bytes,
  // offset 192 with size 64 passes and size 65 does not. Adding offset and size instead could
  // overflow: 16 + 0xFFFFFFF8 is 8 in 32 bits and would look valid. A size of 0 passes at any
  // offset up to and including the length.
  if (data == 0 || offset > length || size > length - offset) {
    VDK_LOG_ERROR(GraphicsLog(),
                  "Lock of {} {:08X} refused: {} bytes from {} of a buffer of {} at {:08X} "
                  "(flags {:X})",
                  what, buffer, size, offset, length, data, flags);
    return 0;
  }
  detail::NoteLock(buffer);
  return data + offset;
}

// An address of another type is ignored without a log line, unlike in LockBuffer.
void UnlockBuffer(ResourceType type, uint32_t buffer) {
  if (detail::IsType(buffer, type)) detail::NoteUnlock(buffer);
}

}  // namespace

uint32_t CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t pool) {
  const uint32_t buffer = CreateBuffer(ResourceType::kVertexBuffer, "vertex buffer", length, usage);
  // The pool is written here and not in CreateBuffer, because the two header types are given it
  // separately; a buffer of 0 must not be written through.
  if (buffer != 0) GuestPtr<VertexBufferHeader>(buffer)->pool = pool;
  return buffer;
}

uint32_t CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool) {
  // The format is checked before CreateBuffer allocates, so an unknown one leaves no buffer
  // behind.
  if (format != index_format::k16Bit && format != index_format::k32Bit) {
    VDK_LOG_ERROR(GraphicsLog(), "Create index buffer refused: index format {}", format);
    return 0;
  }
  const uint32_t buffer = CreateBuffer(ResourceType::kIndexBuffer, "index buffer", length, usage);
  if (buffer == 0) return 0;
  // The same memory CreateBuffer filled through the vertex header, now seen as an index header to
  // reach its 16-bit format and pool fields.
  const GuestPtr<IndexBufferHeader> header(buffer);
  header->format = static_cast<uint16_t>(format);
  header->pool = static_cast<uint16_t>(pool);
  return buffer;
}

uint32_t LockVertexBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags) {
  return LockBuffer(ResourceType::kVertexBuffer, "vertex buffer", buffer, offset, size, flags);
}

uint32_t LockIndexBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags) {
  return LockBuffer(ResourceType::kIndexBuffer, "index buffer", buffer, offset, size, flags);
}

void BlockUntilNotBusy(uint32_t resource) {
  if (TypeOf(resource) == ResourceType::kNone) {
    VDK_LOG_WARN(GraphicsLog(), "BlockUntilNotBusy of {:08X}, which is no resource", resource);
  }
}

void UnlockVertexBuffer(uint32_t buffer) {
  UnlockBuffer(ResourceType::kVertexBuffer, buffer);
}
void UnlockIndexBuffer(uint32_t buffer) {
  UnlockBuffer(ResourceType::kIndexBuffer, buffer);
}

}  // namespace vdk::graphics
