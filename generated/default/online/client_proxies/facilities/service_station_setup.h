// The service station's construction and its channel operations (client_proxies_station_records.h;
// the station is also the service endpoint core): the station ties one framework instance's
// settings entry, a channel object (its worker) and a channel group (its transport) together for
// a service. The channel object and the channel group are this program's own small classes: a
// service host user that remembers the group it was attached to, and the lifecycle service object
// with the group's two attachment words and its list of channels. The teardown is
// service_station.h's (DeleteServiceStation, also DeleteServiceEndpointCore).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/facilities/service_station.h"
#include "online/online_methods.h"

namespace tavo::online::client_proxies {

inline constexpr vdk::own::Block kStationSetupMethods =
    MethodRun(52, MethodGroup::kAllocationAndLocks);
// Entries 48 to 63 of the run are left to test doubles.
inline constexpr uint32_t kFirstStationSetupTestEntry = 48;

template <uint32_t kIndex, typename Signature>
using StationSetupEntry = vdk::guest::Entry<kStationSetupMethods.Address(kIndex), Signature>;

// The channel object's slots: 0 delete, 1 deactivate, 2 shut down ((out result, channel) -> out),
// 12 the notice target (an object to notify, or 0), 23 the attachment to a group.
inline constexpr StationSetupEntry<0, uint32_t(uint32_t, uint32_t)> kDeleteServiceChannelEntry;
inline constexpr StationSetupEntry<1, void(uint32_t)> kDeactivateServiceChannelEntry;
inline constexpr StationSetupEntry<2, uint32_t(uint32_t, uint32_t)> kShutDownServiceChannelEntry;
inline constexpr StationSetupEntry<3, uint32_t(uint32_t)> kServiceChannelNoticeTargetEntry;
inline constexpr StationSetupEntry<4, uint32_t(uint32_t, uint32_t)> kAttachServiceChannelSlotEntry;
// The channel group's slot 0.
inline constexpr StationSetupEntry<5, uint32_t(uint32_t, uint32_t)> kDeleteServiceChannelGroupEntry;

inline constexpr uint32_t kChannelSlotCount = 24;
inline constexpr uint32_t kChannelNoticeTargetSlot = 12;
inline constexpr uint32_t kChannelAttachSlot = 23;
// The notice NotifyServiceChannel gives the channel's target: its slot 27 with (5, 1).
inline constexpr uint32_t kNoticeTargetSlot = 27;
inline constexpr uint32_t kNoticeKind = 5;
inline constexpr uint32_t kNoticeValue = 1;

// The two settings words a construction writes into the station's settings entry (its last two
// words, InstanceSettingsEntry::values23).
inline constexpr uint32_t kStationFirstSettingsWord = 60000;
inline constexpr uint32_t kStationSecondSettingsWord = 10000;

// The framework-wide float setting (process-wide, kDefaultFrameworkFloatSetting at start and after
// a reset) a construction compares with the station's threshold; above it, the service context's
// float-control object (a foundation::FloatSettingRecord at kServiceContextFloatControlOffset of
// the context) is told through its slot 1 with 1 and takes the value. With the default nothing is
// told.
inline constexpr float kDefaultFrameworkFloatSetting = 0.0f;
inline constexpr float kStationFloatThreshold = 0.0f;
inline constexpr uint32_t kServiceContextFloatControlOffset = 16;
inline constexpr uint32_t kFloatControlSlot = 1;
float FrameworkFloatSetting();
void SetFrameworkFloatSetting(float value);

// --- The channel object -----------------------------------------------------------------------

uint32_t ServiceChannelTable();
// The service host user part (id `settings_slot`, value `context`: the slot-1 service object
// acquired), under the channel's class, attached to no group. Returns the channel.
uint32_t ConstructServiceChannel(uint32_t channel, uint32_t settings_slot, uint32_t context);
// Slot 0: the user part's teardown (the slot-1 reference released), then FrameworkDelete on bit
// 0 of `flags`. Returns the channel.
uint32_t DeleteServiceChannel(uint32_t channel, uint32_t flags);

// --- The channel group ------------------------------------------------------------------------

uint32_t ServiceChannelGroupTable();
// The lifecycle service object with (owner, 2, 1, 0) (its lifecycle started), under the group's
// class, its attachment words 0 and an empty channel list. Returns the group.
uint32_t ConstructServiceChannelGroup(uint32_t group, uint32_t owner);
// The channel list and the lifecycle service object's name and container given back, the plain
// class left. The channels are not the group's.
void DestroyServiceChannelGroup(uint32_t group);
uint32_t DeleteServiceChannelGroup(uint32_t group, uint32_t flags);
// The channel's slot 23 with the group (its answer not looked at), then the channel appended to
// the group's channel list.
void AttachChannelToGroup(uint32_t group, uint32_t channel);
// The group's two attachment words.
void SetGroupAttachmentWords(uint32_t group, uint32_t first, uint32_t second);

// --- The station ------------------------------------------------------------------------------

// Also ConstructServiceEndpointCore(core, instanceIndex, serviceContext), in this order: the
// settings slot and context stored, the second owned object cleared, the station's class; the
// slot-1 service object acquired (the reference is the station's, released by its teardown; the
// result not kept); the settings entry named (ApplyStationName, also NameInstanceSettings); the
// worker a new channel (0 when its block is refused); the settings words 60000 and 10000; the
// float setting forwarded when above the threshold; the transport a new channel group owned by
// the station (0 when refused); the channel attached to the group when both exist; active, the
// first owned object and the registered id cleared. Returns the station.
uint32_t ConstructServiceStation(uint32_t station, uint32_t settings_slot, uint32_t context);
inline uint32_t ConstructServiceEndpointCore(uint32_t core, uint32_t instance_index,
                                             uint32_t service_context) {
  return ConstructServiceStation(core, instance_index, service_context);
}

// The current instance's settings entry of the station's slot gets `value` in its first / second
// settings word (nothing for a slot without an entry). Also SetCoreFirstSettingsWord /
// SetCoreSecondSettingsWord.
void SetStationFirstSettingsWord(uint32_t station, uint32_t value);
void SetStationSecondSettingsWord(uint32_t station, uint32_t value);
inline void SetCoreFirstSettingsWord(uint32_t core, uint32_t value) {
  SetStationFirstSettingsWord(core, value);
}
inline void SetCoreSecondSettingsWord(uint32_t core, uint32_t value) {
  SetStationSecondSettingsWord(core, value);
}
// The core's deleting destructor is the station's.
inline uint32_t DeleteServiceEndpointCore(uint32_t core, uint32_t flags) {
  return DeleteServiceStation(core, flags);
}
// The first owned object = `channel`; the channel attached to the station's group; the group's
// attachment words (`argument`, `channel`). Without a group only the first owned object changes.
void AttachServiceChannel(uint32_t station, uint32_t channel, uint32_t argument);
// The first owned object cleared; nothing else changes.
void ClearServiceChannel(uint32_t station);
// The group's lifecycle stopped (nothing without a group).
void StopServiceGroup(uint32_t station);
// The attached channel (the first owned object), else the worker: its notice target (slot 12),
// when there is one, gets slot 27 with (5, 1) and the answer is true; false in every other case.
bool NotifyServiceChannel(uint32_t station);

}  // namespace tavo::online::client_proxies
