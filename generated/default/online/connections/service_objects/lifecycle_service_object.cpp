// The lifecycle service object's construction.
#include "online/connections/service_objects/lifecycle_service_object.h"

#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_trees.h"
#include "online/connection_manager/connection_manager_methods.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/connections/service_objects/connections_service_object_records.h"
#include "online/connections/network_host/transport_ports.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/foundation/machines/machines_records.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

// Fills in a service object record in memory the caller supplies, starts the lifecycle object
// embedded in it and, on request, has the manager's shared socket register. The lifecycle part has
// a class table of its own, whose filled slots lead to the small functions below. Starting works
// through that table, so the constructor writes the tables and fields first and makes the start
// call after them. The shared socket comes last, reached through the service host and its manager.
constexpr std::array<uint32_t, 1> kNoSlots{0};
// The position in this array is the slot number, so an entry added or dropped in the middle would
// shift the later ones. Slots 0 to 6 hold no function.
constexpr std::array<uint32_t, 16> kLifecycleSlots{0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   kServiceLifecycleChangingEntry.kAddress,   // 7
                                                   kServiceLifecycleRequestEntry.kAddress,    // 8
                                                   kServiceLifecycleRequestEntry.kAddress,    // 9
                                                   kServiceLifecycleStepEntry.kAddress,       // 10
                                                   kServiceLifecycleStepEntry.kAddress,       // 11
                                                   kServiceLifecycleStepEntry.kAddress,       // 12
                                                   kServiceLifecycleStepEntry.kAddress,       // 13
                                                   kServiceLifecycleCanChangeEntry.kAddress,  // 14
                                                   kServiceLifecycleCanUseEntry.kAddress};    // 15
constinit const foundation::FrameworkClass kObjectClass{"LifecycleServiceObject", kNoSlots};
constinit const foundation::FrameworkClass kLifecycleClass{"ServiceObjectLifecycle",
                                                           kLifecycleSlots};
constinit const foundation::FrameworkClass kContainerClass{"CountedContainer", kNoSlots};
constinit const foundation::FrameworkConstantText kName{"lifecycle service"};

constexpr uint32_t kCreated = 1;

// Serves both request slots, 8 and 9; an empty body is enough because no request needs work here.
void LifecycleRequest(uint32_t) {
  vdk::guest::Enter(kServiceLifecycleRequestEntry);
}
VDK_GUEST_FUNCTION(kServiceLifecycleRequestEntry, LifecycleRequest);

void LifecycleChanging(uint32_t, uint32_t) {
  vdk::guest::Enter(kServiceLifecycleChangingEntry);
}
VDK_GUEST_FUNCTION(kServiceLifecycleChangingEntry, LifecycleChanging);

// The 1 reports the step as already done, so neither a start nor a stop has anything to wait for.
uint32_t LifecycleStep(uint32_t) {
  vdk::guest::Enter(kServiceLifecycleStepEntry);
  return 1;
}
VDK_GUEST_FUNCTION(kServiceLifecycleStepEntry, LifecycleStep);

// The one slot function here whose answer depends on its arguments: the machine's default rule
// decides, and its bool becomes 1 or 0 for the guest caller.
uint32_t LifecycleCanChange(uint32_t object, uint32_t state) {
  vdk::guest::Enter(kServiceLifecycleCanChangeEntry);
  return foundation::LifecycleCanChangeStateDefault(object, state) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kServiceLifecycleCanChangeEntry, LifecycleCanChange);

uint32_t LifecycleCanUse(uint32_t, uint32_t) {
  vdk::guest::Enter(kServiceLifecycleCanUseEntry);
  return 1;
}
VDK_GUEST_FUNCTION(kServiceLifecycleCanUseEntry, LifecycleCanUse);

}  // namespace

uint32_t LifecycleServiceObjectTable() {
  return kObjectClass.Table();
}
uint32_t ServiceObjectLifecycleTable() {
  return kLifecycleClass.Table();
}

// The object address comes back unchanged. Outside the lifecycle part each field gets a value
// here, whatever the memory held before; the padding is left as it was.
uint32_t ConstructLifecycleServiceObject(uint32_t object, uint32_t value, uint32_t word,
                                         uint8_t byte, uint8_t register_switch) {
  vdk::guest::Enter<"ConstructLifecycleServiceObject">();
  LifecycleServiceObject& record = At<LifecycleServiceObject>(object);
  record.table = LifecycleServiceObjectTable();
  foundation::LifecycleObjectRecord& lifecycle = record.lifecycle;
  lifecycle.table = ServiceObjectLifecycleTable();
  lifecycle.base_words[0] = 0;
  lifecycle.base_words[1] = 0;
  lifecycle.state = kCreated;
  lifecycle.use_count = 0;
  lifecycle.word = 0;
  // Passes the address of the name field (object + 32), not its content, because the string is
  // built in place.
  strings::StringFromCString(object + offsetof(LifecycleServiceObject, name), kName.Address());
  record.words[0] = 0;
  record.words[1] = 0;
  record.short_word = kServiceObjectShortWord;
  record.more_words[0] = 0;
  record.more_words[1] = 0;
  record.container.table = kContainerClass.Table();
  // The tree starts at object + 60, just after the container's own class table at 56.
  collections::ContainerTreeInit(object + offsetof(LifecycleServiceObject, container.tree));
  record.value = value;
  record.byte = byte;
  record.word = word;
  record.register_switch = register_switch;
  record.tail_word = 0;
  record.tail_byte = 0;
  record.instance = serialisation::GetCurrentInstanceNumber();
  // From here class slots may run, so the fields above must already be set. The call gets the
  // embedded part's address, object + 8, not the object's own.
  foundation::LifecycleStart(object + offsetof(LifecycleServiceObject, lifecycle));
  // Any non-zero switch counts as set, and the record keeps the byte as it was passed.
  if (register_switch != 0) {
    const uint32_t host = serialisation::GetSlot1Object();
    // The manager is read only when the address really holds a service host; otherwise it counts
    // as 0 and the registration is skipped, with construction still succeeding.
    const uint32_t manager = vdk::guest::Holds<connection_manager::ServiceHost>(host)
                                 ? uint32_t{At<connection_manager::ServiceHost>(host).manager}
                                 : 0;
    if (manager != 0) {
      constexpr vdk::guest::Method<connection_manager::kManagerSharedSocketSlot, uint32_t(uint32_t)>
          kSharedSocket;
      SetSharedSocketRegistration(kSharedSocket(manager), 1);
    }
  }
  return object;
}

}  // namespace tavo::online::connections
