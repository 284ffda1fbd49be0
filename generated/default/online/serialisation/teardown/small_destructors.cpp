/*
 * Provides small destroy and init routines for guest objects and keeps one shared slot holding the
 * address of a published object. PublishSingleton fills the slot and PublishedSingleton reads it;
 * a framework reset or the object's destruction sets it back to 0. The tracked-item and container
 * routines hand their work to shared helpers.
 */
#include "online/serialisation/teardown/small_destructors.h"

#include <array>
#include <atomic>

#include <vdk/guest/guest.h>

#include "online/collections/container_trees.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::serialisation {

namespace {

using vdk::guest::At;

// The published singleton's container follows its class identity.
constexpr uint32_t kPublishedContainerOffset = 4;

// Guest address of the published object, 0 for none; atomic, so threads can read it without a
// lock.
std::atomic<uint32_t> g_published{0};

void ResetPublished() {
  g_published.store(0);
}
// The constant exists for its initialiser, which registers the reset hook during static
// initialisation.
const bool g_reset_registered = foundation::OnFrameworkReset(&ResetPublished);

constexpr std::array<uint32_t, 1> kPublishedSingletonSlots{kNoOperationEntry.kAddress};
constinit const foundation::FrameworkClass kPublishedSingletonClass{"PublishedSingleton",
                                                                    kPublishedSingletonSlots};

}  // namespace

void NoOperation(uint32_t /*object*/) {
  vdk::guest::Enter(kNoOperationEntry);
}
VDK_GUEST_FUNCTION(kNoOperationEntry, NoOperation);

void TrackedItemDestroy(uint32_t object) {
  vdk::guest::Enter<"TrackedItemDestroy">();
  core_runtime::TrackedObjectDestroy(object);
}

// The object is destroyed first, since the flags may let the second call free its storage.
uint32_t TrackedItemDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kTrackedItemDeleteEntry);
  TrackedItemDestroy(object);
  return strings::DeletePlainObject(object, flags);
}
VDK_GUEST_FUNCTION(kTrackedItemDeleteEntry, TrackedItemDelete);

uint32_t PublishedSingleton() {
  return g_published.load();
}

// Replaces an earlier address without destroying that object.
void PublishSingleton(uint32_t object) {
  g_published.store(object);
}

uint32_t PublishedSingletonTable() {
  return kPublishedSingletonClass.Table();
}

void PublishedSingletonDestroy(uint32_t object) {
  vdk::guest::Enter<"PublishedSingletonDestroy">();
  At<vdk::be_u32>(object) = PublishedSingletonTable();
  // Cleared before the container goes, so later lookups get 0 and not a half-destroyed object.
  g_published.store(0);
  collections::ContainerTreeDestroy(object + kPublishedContainerOffset);
}

// Here the container starts at the object's first byte, with no table before it.
uint32_t ContainerHolderBodyInit(uint32_t object) {
  vdk::guest::Enter<"ContainerHolderBodyInit">();
  collections::ContainerTreeInit(object);
  return object;
}

uint32_t ContainerHolderInit(uint32_t object) {
  vdk::guest::Enter<"ContainerHolderInit">();
  return ContainerHolderBodyInit(object);
}

}  // namespace tavo::online::serialisation
