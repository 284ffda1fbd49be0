// The service station's construction, its channel object and channel group, and the station's
// channel operations.
#include "online/client_proxies/facilities/service_station_setup.h"

#include <array>
#include <atomic>
#include <cstddef>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/facilities/client_proxies_station_records.h"
#include "online/client_proxies/facilities/service_station.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connections/service_objects/lifecycle_service_object.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/classes/float_settings.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// Builds a service station together with its default channel (the worker) and its channel group
// (the transport), and supplies the operations that attach channels, write settings words, stop
// the group and send a notice. Construction first fills the fields the later steps read, then
// makes the channel and the group and attaches one to the other. A channel remembers its group,
// and the group lists the channel without owning it. An allocation that fails leaves 0 in its
// field, and the operations that use the field test for that.
std::atomic<float> g_float_setting{kDefaultFrameworkFloatSetting};
void ResetFloatSetting() {
  g_float_setting.store(kDefaultFrameworkFloatSetting);
}
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ResetFloatSetting);

constexpr std::array<uint32_t, kChannelSlotCount> ChannelSlots() {
  // The array starts as zeros, so a slot not assigned below has no method behind it.
  std::array<uint32_t, kChannelSlotCount> slots{};
  slots[0] = kDeleteServiceChannelEntry.kAddress;
  slots[1] = kDeactivateServiceChannelEntry.kAddress;
  slots[2] = kShutDownServiceChannelEntry.kAddress;
  slots[kChannelNoticeTargetSlot] = kServiceChannelNoticeTargetEntry.kAddress;
  slots[kChannelAttachSlot] = kAttachServiceChannelSlotEntry.kAddress;
  return slots;
}
constexpr std::array<uint32_t, kChannelSlotCount> kChannelSlots = ChannelSlots();
constinit const foundation::FrameworkClass kChannelClass{"ServiceChannel", kChannelSlots};
constexpr std::array<uint32_t, 1> kGroupSlots{kDeleteServiceChannelGroupEntry.kAddress};
constinit const foundation::FrameworkClass kGroupClass{"ServiceChannelGroup", kGroupSlots};

// The allocator's diagnostics lines of the station's two allocations.
constexpr uint32_t kChannelSourceLine = 57;
constexpr uint32_t kGroupSourceLine = 67;

constexpr uint32_t kChannelShutDown = 0x00010001;

ServiceStationRecord& Station(uint32_t station) {
  return At<ServiceStationRecord>(station);
}

// The current instance's settings entry of the station's slot (0 for a slot without one).
uint32_t SettingsEntry(uint32_t station) {
  return serialisation::GetPacketKindSettings(Station(station).settings_slot);
}

void StoreSettingsWord(uint32_t station, uint32_t index, uint32_t value) {
  // For a slot without an entry the value is dropped and the caller is not told. The index is not
  // checked here; the callers pass 0 or 1.
  if (const uint32_t entry = SettingsEntry(station); entry != 0)
    At<strings::InstanceSettingsEntry>(entry).values23[index] = value;
}

// The float-control object of the service context takes the setting when it is above the
// threshold (a NaN is not).
void ForwardFloatSetting(uint32_t context) {
  const float value = g_float_setting.load();
  // The comparison is negated on purpose: any comparison with a NaN is false, so a NaN returns
  // here. Written as value <= threshold, the test would let it through.
  if (!(value > kStationFloatThreshold) || context == 0) return;
  const uint32_t control = context + kServiceContextFloatControlOffset;
  // The control is an object embedded in the context with a table of its own. Its method is called
  // with 1 first, and the value is stored after that.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kFloatControlSlot, control, 1);
  foundation::FloatSettingSet(control, value);
}

void DeactivateChannel(uint32_t) {
  // The channel has nothing to deactivate, but the slot must be filled: DestroyServiceStation
  // calls it on the worker of an active station.
  vdk::guest::Enter(kDeactivateServiceChannelEntry);
}
VDK_GUEST_FUNCTION(kDeactivateServiceChannelEntry, DeactivateChannel);

uint32_t ShutDownChannel(uint32_t out, uint32_t) {
  vdk::guest::Enter(kShutDownServiceChannelEntry);
  // The result goes into the caller's storage at out, and out is returned, as for a method that
  // returns a record by value.
  foundation::StoreResult(out, kChannelShutDown);
  return out;
}
VDK_GUEST_FUNCTION(kShutDownServiceChannelEntry, ShutDownChannel);

// The channel has no object of its own to notify.
uint32_t ChannelNoticeTarget(uint32_t) {
  vdk::guest::Enter(kServiceChannelNoticeTargetEntry);
  // Because of this 0, NotifyServiceChannel answers false when the channel it picks is a plain
  // ServiceChannel.
  return 0;
}
VDK_GUEST_FUNCTION(kServiceChannelNoticeTargetEntry, ChannelNoticeTarget);

uint32_t AttachChannelSlot(uint32_t channel, uint32_t group) {
  vdk::guest::Enter(kAttachServiceChannelSlotEntry);
  // Only the latest group is remembered, as a bare address; attaching to another group overwrites
  // it.
  At<ServiceChannelRecord>(channel).group = group;
  return 1;
}
VDK_GUEST_FUNCTION(kAttachServiceChannelSlotEntry, AttachChannelSlot);

}  // namespace

float FrameworkFloatSetting() {
  return g_float_setting.load();
}

void SetFrameworkFloatSetting(float value) {
  // The new value reaches stations constructed from now on, since ForwardFloatSetting runs only in
  // ConstructServiceStation. Existing stations are not updated.
  g_float_setting.store(value);
}

uint32_t ServiceChannelTable() {
  return kChannelClass.Table();
}

uint32_t ConstructServiceChannel(uint32_t channel, uint32_t settings_slot, uint32_t context) {
  vdk::guest::Enter<"ConstructServiceChannel">();
  connection_manager::ConstructServiceHostUser(channel, settings_slot, context);
  // The table is set after the host user's constructor has worked on the same record, so the
  // channel's own table is the one that stays.
  At<ServiceChannelRecord>(channel).user.table = ServiceChannelTable();
  At<ServiceChannelRecord>(channel).group = 0;
  return channel;
}

uint32_t DeleteServiceChannel(uint32_t channel, uint32_t flags) {
  vdk::guest::Enter(kDeleteServiceChannelEntry);
  connection_manager::DestroyServiceHostUser(channel, true);
  return strings::DeletePlainObject(channel, flags);
}
VDK_GUEST_FUNCTION(kDeleteServiceChannelEntry, DeleteServiceChannel);

uint32_t ServiceChannelGroupTable() {
  return kGroupClass.Table();
}

uint32_t ConstructServiceChannelGroup(uint32_t group, uint32_t owner) {
  vdk::guest::Enter<"ConstructServiceChannelGroup">();
  // The service object at the start of the record is constructed first; the group's table and
  // fields follow, so they are not overwritten by it.
  connections::ConstructLifecycleServiceObject(group, owner, connections::kProxyServiceWord,
                                               connections::kProxyServiceByte, 0);
  ServiceChannelGroupRecord& record = At<ServiceChannelGroupRecord>(group);
  record.base.table = ServiceChannelGroupTable();
  record.attachment[0] = 0;
  record.attachment[1] = 0;
  record.channels.head = 0;
  record.channels.size = 0;
  collections::ContainerListInit(group + offsetof(ServiceChannelGroupRecord, channels));
  return group;
}

void DestroyServiceChannelGroup(uint32_t group) {
  vdk::guest::Enter<"DestroyServiceChannelGroup">();
  At<ServiceChannelGroupRecord>(group).base.table = ServiceChannelGroupTable();
  // The elements are bare channel addresses, so this gives up the list and leaves the channels
  // themselves alive.
  collections::ContainerListDestroy(group + offsetof(ServiceChannelGroupRecord, channels));
  // The tree and the name belong to the embedded service object but are released here one by one,
  // without calling a destructor of its own. A field added to that object would not be released by
  // these lines.
  collections::ContainerTreeDestroy(
      group + offsetof(ServiceChannelGroupRecord, base.container.tree));
  strings::StringDestroy(group + offsetof(ServiceChannelGroupRecord, base.name));
  At<ServiceChannelGroupRecord>(group).base.table = connections::LifecycleServiceObjectTable();
}

uint32_t DeleteServiceChannelGroup(uint32_t group, uint32_t flags) {
  vdk::guest::Enter(kDeleteServiceChannelGroupEntry);
  DestroyServiceChannelGroup(group);
  return strings::DeletePlainObject(group, flags);
}
VDK_GUEST_FUNCTION(kDeleteServiceChannelGroupEntry, DeleteServiceChannelGroup);

void AttachChannelToGroup(uint32_t group, uint32_t channel) {
  vdk::guest::Enter<"AttachChannelToGroup">();
  // The channel's own class decides what attaching means to it. Its answer is not looked at, so
  // the channel is listed whatever it returns.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kChannelAttachSlot, channel, group);
  const uint32_t list = group + offsetof(ServiceChannelGroupRecord, channels);
  vdk::guest::StackLocal<vdk::be_u32> element;
  // The list takes its element from a guest address, so the channel's address is first put into a
  // big-endian word on the guest stack.
  At<vdk::be_u32>(element.address()) = channel;
  collections::ContainerListInsert(list, At<strings::LinkedList>(list).head, element.address(),
                                   sizeof(uint32_t));
}

void SetGroupAttachmentWords(uint32_t group, uint32_t first, uint32_t second) {
  vdk::guest::Enter<"SetGroupAttachmentWords">();
  At<ServiceChannelGroupRecord>(group).attachment[0] = first;
  At<ServiceChannelGroupRecord>(group).attachment[1] = second;
}

uint32_t ConstructServiceStation(uint32_t station, uint32_t settings_slot, uint32_t context) {
  vdk::guest::Enter<"ConstructServiceStation">();
  ServiceStationRecord& record = Station(station);
  // The slot has to be stored before ApplyStationName and StoreSettingsWord, which both read it
  // back from the record to find the settings entry.
  record.settings_slot = settings_slot;
  record.owner = context;
  record.second_owned = 0;
  record.table = ServiceStationTable();
  // Takes the reference that DestroyServiceStation gives back at its end.
  connection_manager::AcquireSlot1Object();
  ApplyStationName(station);
  const uint32_t channel =
      core_runtime::FrameworkNew(sizeof(ServiceChannelRecord), core_runtime::kNoSourceFile,
                                 kChannelSourceLine);
  // Without memory for the channel the worker is 0 and construction goes on; the station is
  // returned all the same.
  record.worker = channel == 0 ? 0 : ConstructServiceChannel(channel, settings_slot, context);
  StoreSettingsWord(station, 0, kStationFirstSettingsWord);
  StoreSettingsWord(station, 1, kStationSecondSettingsWord);
  ForwardFloatSetting(context);
  const uint32_t group = core_runtime::FrameworkNew(
      sizeof(ServiceChannelGroupRecord), core_runtime::kNoSourceFile, kGroupSourceLine);
  // The station is passed as the group's owner, while the channel above gets the service context.
  record.transport = group == 0 ? 0 : ConstructServiceChannelGroup(group, station);
  if (record.transport != 0 && record.worker != 0)
    AttachChannelToGroup(record.transport, record.worker);
  // These fields get their first values here, and DestroyServiceStation reads the flag and the
  // first owned object. The station must therefore not be torn down before construction has
  // finished. With the flag at 0, a station that was never registered skips the unregister step.
  record.active = 0;
  record.first_owned = 0;
  record.registered_id = 0;
  return station;
}

void SetStationFirstSettingsWord(uint32_t station, uint32_t value) {
  vdk::guest::Enter<"SetStationFirstSettingsWord">();
  StoreSettingsWord(station, 0, value);
}

void SetStationSecondSettingsWord(uint32_t station, uint32_t value) {
  vdk::guest::Enter<"SetStationSecondSettingsWord">();
  StoreSettingsWord(station, 1, value);
}

void AttachServiceChannel(uint32_t station, uint32_t channel, uint32_t argument) {
  vdk::guest::Enter<"AttachServiceChannel">();
  // The field is set even when there is no group. From here the station owns the channel, and
  // DestroyServiceStation deletes whatever the field holds.
  Station(station).first_owned = channel;
  const uint32_t group = Station(station).transport;
  if (group == 0) return;
  AttachChannelToGroup(group, channel);
  // The pair records the latest attachment only, while the group's list keeps the earlier channels
  // too. The worker attached during construction never sets these words.
  SetGroupAttachmentWords(group, argument, channel);
}

void ClearServiceChannel(uint32_t station) {
  vdk::guest::Enter<"ClearServiceChannel">();
  // Only the word is cleared and the channel is not deleted, so the station's teardown no longer
  // frees it. NotifyServiceChannel falls back to the worker afterwards.
  Station(station).first_owned = 0;
}

void StopServiceGroup(uint32_t station) {
  vdk::guest::Enter<"StopServiceGroup">();
  // A station whose group could not be allocated has nothing to stop, and the call does nothing.
  if (const uint32_t group = Station(station).transport; group != 0)
    foundation::EmbeddedLifecycleStop(group);
}

bool NotifyServiceChannel(uint32_t station) {
  vdk::guest::Enter<"NotifyServiceChannel">();
  // The channel attached last takes precedence; the worker is used only when there is none.
  uint32_t channel = Station(station).first_owned;
  if (channel == 0) channel = Station(station).worker;
  if (channel == 0) return false;
  const uint32_t target =
      vdk::guest::CallMethod<uint32_t(uint32_t)>(kChannelNoticeTargetSlot, channel);
  if (target == 0) return false;
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(kNoticeTargetSlot, target,
                                                             kNoticeKind, kNoticeValue);
  // True means that a target was found and called. The target's method returns nothing, so this
  // does not tell whether the notice had any effect.
  return true;
}

}  // namespace tavo::online::client_proxies
