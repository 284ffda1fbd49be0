// The service station's teardown and naming.
#include "online/client_proxies/facilities/service_station.h"

#include <array>
#include <atomic>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdk/guest/varargs.h>

#include "online/client_proxies/facilities/client_proxies_station_records.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/client_proxies/small_object_methods.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/results_records.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/instances/strings_instance_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// Tears down plain and counted service stations, and reduces the framework's global name to a
// one-byte sum in the station's settings entry. Destruction runs from the derived class to the
// base: each body sets its own table, gives up its own fields and passes the object on. The name
// is put together from the name buffer and the process-wide number each time it is needed, summed
// and then destroyed. A later change of the number therefore reaches a settings entry only when
// ApplyStationName runs again.
std::atomic<uint32_t> g_global_name_number{0};
void ResetGlobalNameNumber() {
  g_global_name_number.store(0);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetGlobalNameNumber);

// The only slot in each of the three tables is the deleting destructor, so the table an object
// holds at that moment decides which teardown a delete through slot 0 runs.
constexpr std::array<uint32_t, 1> kStationBaseSlots{kDeleteServiceStationBaseEntry.kAddress};
constexpr std::array<uint32_t, 1> kStationSlots{kDeleteServiceStationEntry.kAddress};
constexpr std::array<uint32_t, 1> kCountedStationSlots{kDeleteCountedServiceStationEntry.kAddress};
constinit const foundation::FrameworkClass kStationBaseClass{"ServiceStationBase",
                                                             kStationBaseSlots};
constinit const foundation::FrameworkClass kStationClass{"ServiceStation", kStationSlots};
constinit const foundation::FrameworkClass kCountedStationClass{"CountedServiceStation",
                                                                kCountedStationSlots};
// StringFormat takes its format as a guest address, so the host text is kept as a framework
// constant.
constinit const foundation::FrameworkConstantText kNameFormat{kStationNameFormat};

using DeleteSignature = uint32_t(uint32_t object, uint32_t flags);

// An owned object's deleting destructor with flag 1 when the word holds one; the word cleared.
void DeleteOwned(uint32_t field) {
  const uint32_t object = At<vdk::be_u32>(field);
  if (object == 0) return;
  vdk::guest::CallMethod<DeleteSignature>(0, object, 1);
  // With the word at 0, a later DeleteOwned on the same field returns early and does not delete
  // twice.
  At<vdk::be_u32>(field) = 0;
}

uint32_t Field(uint32_t station, size_t offset) {
  // DeleteOwned must clear the field as well as read it, so it needs the guest address of the
  // word, not its value.
  return station + static_cast<uint32_t>(offset);
}

}  // namespace

uint32_t GlobalNameNumber() {
  return g_global_name_number.load();
}

void SetGlobalNameNumber(uint32_t number) {
  g_global_name_number.store(number);
}

uint32_t GetFrameworkGlobalName(uint32_t out) {
  vdk::guest::Enter<"GetFrameworkGlobalName">();
  return strings::StringFromCString(out, FrameworkNameBuffer());
}

void ComputeNameSum(uint32_t out, uint32_t string) {
  vdk::guest::Enter<"ComputeNameSum">();
  const uint32_t chars = At<strings::FrameworkString>(string).chars;
  uint32_t sum = 0;
  if (chars != 0) {
    // The string's own block holds its terminator; the walk stays inside guest memory.
    for (uint32_t at = chars; vdk::guest::HoldsBytes(at, 1); ++at) {
      const uint8_t code = At<vdk::be_u8>(at);
      if (code == 0) break;
      // Codes are added as unsigned bytes in 32 bits and cut to the low byte at the end. "AB"
      // gives 65 + 66 = 131; "zzz" gives 366, stored as 110. A null or empty text gives 0.
      sum += code;
    }
  }
  At<vdk::be_u8>(out) = static_cast<uint8_t>(sum & 0xFF);
}

void ApplyStationName(uint32_t station) {
  vdk::guest::Enter<"ApplyStationName">();
  StackLocal<strings::FrameworkString> name;
  if (const uint32_t number = GlobalNameNumber(); number != 0) {
    At<strings::FrameworkString>(name.address()).chars = 0;
    // With the name "abc" and the number 7 the text is "abc7". Its codes add up to 349, so the
    // stored byte is 93.
    auto args = vdk::guest::VarArgs::FromSlots({FrameworkNameBuffer(), number});
    strings::StringFormat(name.address(), kNameFormat.Address(), args);
  } else {
    GetFrameworkGlobalName(name.address());
  }
  const uint32_t entry =
      serialisation::GetPacketKindSettings(At<ServiceStationRecord>(station).settings_slot);
  if (entry != 0) ComputeNameSum(entry + offsetof(strings::InstanceSettingsEntry, flag1),
                                 name.address());
  // Both branches leave a string in the local, so it is destroyed here whether or not the slot had
  // an entry.
  strings::StringDestroy(name.address());
}

bool IsStationTransportStopped(uint32_t station) {
  vdk::guest::Enter<"IsStationTransportStopped">();
  const uint32_t transport = At<ServiceStationRecord>(station).transport;
  if (transport == 0) return false;
  const uint32_t lifecycle = transport + foundation::kEmbeddedLifecycleOffset;
  // The lifecycle object lies inside the transport. When that part is not in guest memory the
  // answer is false, the same as for a transport that is not stopped.
  if (!vdk::guest::Holds<foundation::LifecycleObjectRecord>(lifecycle)) return false;
  return At<foundation::LifecycleObjectRecord>(lifecycle).state ==
         static_cast<uint32_t>(foundation::LifecycleState::kStopped);
}

uint32_t ServiceStationTable() {
  return kStationClass.Table();
}

uint32_t CountedServiceStationTable() {
  return kCountedStationClass.Table();
}

void DestroyServiceStation(uint32_t station) {
  vdk::guest::Enter<"DestroyServiceStation">();
  // When the counted subclass calls this body, the object stops being a counted station here; from
  // now on its slot 0 is the plain station's.
  At<ServiceStationRecord>(station).table = ServiceStationTable();
  DeleteOwned(Field(station, offsetof(ServiceStationRecord, first_owned)));
  // Only a registered station is deactivated and unregistered. The id is read from the record for
  // the unregister call, and the flag falls after both calls.
  if (At<ServiceStationRecord>(station).active != 0) {
    if (const uint32_t worker = At<ServiceStationRecord>(station).worker; worker != 0)
      vdk::guest::CallMethod<void(uint32_t)>(kStationWorkerDeactivateSlot, worker);
    if (const uint32_t owner = At<ServiceStationRecord>(station).owner; owner != 0)
      vdk::guest::CallMethod<void(uint32_t, uint32_t)>(
          kStationOwnerUnregisterSlot, owner, At<ServiceStationRecord>(station).registered_id);
    At<ServiceStationRecord>(station).active = 0;
  }
  if (const uint32_t worker = At<ServiceStationRecord>(station).worker; worker != 0) {
    // The shutdown method writes its result through an address, so it needs storage even though
    // nothing reads the result.
    StackLocal<foundation::FrameworkResult> ignored;
    // The result comes back by value: its address first, the worker's table.
    vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(
        vdk::guest::MethodAddress(worker, kStationWorkerShutdownSlot), ignored.address(), worker);
    DeleteOwned(Field(station, offsetof(ServiceStationRecord, worker)));
  }
  // A ServiceChannelGroup lists its channels without owning them, so deleting it does not delete
  // the worker a second time.
  DeleteOwned(Field(station, offsetof(ServiceStationRecord, transport)));
  DeleteOwned(Field(station, offsetof(ServiceStationRecord, second_owned)));
  // This balances the AcquireSlot1Object call in ConstructServiceStation. One station stands for
  // one reference, so the body must run once per constructed station.
  if (const uint32_t service = serialisation::GetSlot1Object(); service != 0)
    foundation::RefCountedReleaseCall(service);
  // The base table comes last. A delete through slot 0 after this point reaches
  // DeleteServiceStationBase, which leaves the station's fields alone.
  At<ServiceStationRecord>(station).table = kStationBaseClass.Table();
}

uint32_t DeleteServiceStation(uint32_t station, uint32_t flags) {
  vdk::guest::Enter(kDeleteServiceStationEntry);
  DestroyServiceStation(station);
  return strings::DeletePlainObject(station, flags);
}
VDK_GUEST_FUNCTION(kDeleteServiceStationEntry, DeleteServiceStation);

uint32_t DeleteServiceStationBase(uint32_t station, uint32_t flags) {
  vdk::guest::Enter(kDeleteServiceStationBaseEntry);
  // No owned field is released here; by the time an object carries the base table,
  // DestroyServiceStation has dealt with them.
  return strings::DeleteRestoringTable(station, flags, kStationBaseClass.Table());
}
VDK_GUEST_FUNCTION(kDeleteServiceStationBaseEntry, DeleteServiceStationBase);

void DestroyCountedServiceStation(uint32_t station) {
  vdk::guest::Enter<"DestroyCountedServiceStation">();
  At<CountedServiceStationRecord>(station).base.table = CountedServiceStationTable();
  // The subclass gives back its own reference while its table is still in place, before the shared
  // body changes the table.
  if (const uint32_t counted = At<CountedServiceStationRecord>(station).counted; counted != 0) {
    foundation::RefCountedReleaseCall(counted);
    At<CountedServiceStationRecord>(station).counted = 0;
  }
  DestroyServiceStation(station);
}

uint32_t DeleteCountedServiceStation(uint32_t station, uint32_t flags) {
  vdk::guest::Enter(kDeleteCountedServiceStationEntry);
  DestroyCountedServiceStation(station);
  return strings::DeletePlainObject(station, flags);
}
VDK_GUEST_FUNCTION(kDeleteCountedServiceStationEntry, DeleteCountedServiceStation);

}  // namespace tavo::online::client_proxies
