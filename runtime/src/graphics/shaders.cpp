// Shader objects holding their own copy of the microcode.
#include <mutex>

#include <vdk/guest/pointer.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/shaders.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "device_host.h"
#include "resource_memory.h"

namespace vdk::graphics {
namespace {

// Set as the destroyer for both shader types by CreateShader. The microcode copy and the header
// are separate allocations, so both have to be given back here.
void DestroyShader(uint32_t shader) {
  // The copy's address is stored only in the header, so it is read out before the header is freed.
  const uint32_t copy = GuestPtr<ShaderHeader>(shader)->microcode;
  if (heap::GuestHeap* heap = heap::ProcessHeap()) heap->Free(copy);
  detail::FreeOwnedMemory(shader, 0);
}

// The size of the heap block that starts at the blob; 0 when it is no live block.
uint32_t BlobSize(uint32_t microcode) {
  // Each heap is asked IsLive before Size, so a size is only requested for a block that heap
  // holds.
  for (const heap::GuestHeap* heap : {heap::ProcessHeap(), heap::PhysicalHeap()}) {
    if (heap != nullptr && heap->IsLive(microcode)) return heap->Size(microcode);
  }
  return 0;
}

uint32_t CreateShader(ResourceType type, const char* what, uint32_t microcode) {
  // A null address takes the same path as an unknown one: size 0, refused below.
  const uint32_t size = microcode != 0 ? BlobSize(microcode) : 0;
  if (size == 0 || size > kMaxMicrocodeBytes) {
    VDK_LOG_ERROR(GraphicsLog(),
                  "Create {} refused: microcode {:08X} is no heap block of 1 to {} bytes ({})",
                  what, microcode, kMaxMicrocodeBytes, size);
    return 0;
  }
  // Both destroyers are registered once, before the first shader header exists, and call_once
  // holds back other threads until that is done.
  static std::once_flag once;
  std::call_once(once, [] {
    SetResourceDestroyer(ResourceType::kVertexShader, DestroyShader);
    SetResourceDestroyer(ResourceType::kPixelShader, DestroyShader);
  });
  const uint32_t shader = detail::AllocateHeader(sizeof(ShaderHeader), what);
  if (shader == 0) return 0;
  // If this second allocation fails, the header is freed straight to the heap, because it has not
  // been initialised as a resource yet.
  const uint32_t copy = heap::ProcessHeap()->Allocate(size);
  if (copy == 0) {
    VDK_LOG_ERROR(GraphicsLog(), "no memory for the {} bytes of microcode of a {}", size, what);
    heap::ProcessHeap()->Free(shader);
    return 0;
  }
  // The whole heap block is copied, so the caller may change or free its microcode afterwards.
  crt::Memcpy(copy, microcode, size);
  InitResourceHeader(shader, type, true, true);
  const GuestPtr<ShaderHeader> header(shader);
  header->microcode = copy;
  header->size = size;
  // Only the address is noted here; ShaderMicrocode hands out the copy.
  header->source = microcode;
  return shader;
}

}  // namespace

uint32_t CreateVertexShader(uint32_t microcode) {
  return CreateShader(ResourceType::kVertexShader, "vertex shader", microcode);
}

uint32_t CreatePixelShader(uint32_t microcode) {
  return CreateShader(ResourceType::kPixelShader, "pixel shader", microcode);
}

// A resource of any other type gives an empty result, checked before the header is read as a
// shader's.
Microcode ShaderMicrocode(uint32_t shader) {
  const ResourceType type = TypeOf(shader);
  if (type != ResourceType::kVertexShader && type != ResourceType::kPixelShader) return {};
  const GuestPtr<ShaderHeader> header(shader);
  return {header->microcode, header->size};
}

}  // namespace vdk::graphics
