/*
 * Counts references in the guest header of a resource and runs the destroyer of its type when the
 * last one goes. InitResourceHeader starts the count at 1, AddRef and Release move it, and Release
 * picks the destroyer by the header's type bits from a table that SetResourceDestroyer fills.
 */
#include "vdkruntime/graphics/resource.h"

#include <array>
#include <atomic>

#include <vdk/guest/pointer.h>

#include "device_host.h"

namespace vdk::graphics {

namespace {

std::array<std::atomic<ResourceDestroyer>, kResourceTypeCount> g_destroyers{};

}  // namespace

void InitResourceHeader(uint32_t resource, ResourceType type, bool header_owned, bool data_owned) {
  const GuestPtr<ResourceHeader> header(resource);
  uint32_t common = resource::kType.With(0, type);
  common = resource::kHeaderOwned.With(common, header_owned);
  common = resource::kDataOwned.With(common, data_owned);
  header->common = common;
  header->reference_count = 1;
  header->fence = 0;
  header->lock_count = 0;
}

ResourceType TypeOf(uint32_t resource) {
  if (resource == 0) return ResourceType::kNone;
  const uint32_t common = GuestPtr<ResourceHeader>(resource)->common;
  const ResourceType type = resource::kType.Get(common);
  // Release uses this result as a table index, so kNone must itself stay below kResourceTypeCount.
  return static_cast<uint32_t>(type) < kResourceTypeCount ? type : ResourceType::kNone;
}

ResourceDestroyer SetResourceDestroyer(ResourceType type, ResourceDestroyer destroyer) {
  const auto index = static_cast<uint32_t>(type);
  // Hands back the destroyer it replaces, or null for a type outside the table.
  return index < kResourceTypeCount ? g_destroyers[index].exchange(destroyer) : nullptr;
}

uint32_t AddRef(uint32_t resource) {
  if (resource == 0) return 0;
  const GuestPtr<ResourceHeader> header(resource);
  const uint32_t count = header->reference_count;
  // A count of 0 is final: AddRef does not revive the resource.
  if (count == 0) {
    VDK_LOG_WARN(GraphicsLog(), "AddRef of released resource {:08X}", resource);
    return 0;
  }
  header->reference_count = count + 1;
  return count + 1;
}

uint32_t Release(uint32_t resource) {
  if (resource == 0) return 0;
  const GuestPtr<ResourceHeader> header(resource);
  const uint32_t count = header->reference_count;
  if (count == 0) {
    VDK_LOG_WARN(GraphicsLog(), "Release of released resource {:08X}", resource);
    return 0;
  }
  header->reference_count = count - 1;
  // The zero is stored before the destroyer runs. The destroyer may free the header, so the return
  // value comes from the local count.
  if (count == 1) {
    const auto index = static_cast<uint32_t>(TypeOf(resource));
    if (const ResourceDestroyer destroyer = g_destroyers[index].load()) destroyer(resource);
  }
  return count - 1;
}

}  // namespace vdk::graphics
