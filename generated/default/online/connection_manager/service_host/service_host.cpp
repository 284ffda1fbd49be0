// The instance's service host and its users.
#include "online/connection_manager/service_host/service_host.h"

#include <array>
#include <atomic>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/connection_manager_methods.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/service_host/platform_hooks.h"
#include "online/connection_manager/probe_service/probe_service.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probe_service_records.h"
#include "online/connection_manager/service_host_methods.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/payload_filters/kind_payload_filters.h"
#include "online/connections/framework_objects/slot_singletons.h"
#include "online/connections/payload_filters/stream_type_transforms.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/serialisation/codecs/payload_codecs.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/compression/shared_objects_codec_records.h"
#include "online/strings/instances/per_instance_variables.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::connection_manager {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// The first entry is the host's own deleting destructor; the other two are the shared
// reference-count operations, through which users take and give back the host.
constexpr std::array<uint32_t, 3> kHostSlots{kDeleteServiceHostEntry.kAddress,
                                             foundation::kRefCountedAddRefEntry.kAddress,
                                             foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kHostClass{"ServiceHost", kHostSlots};
// The default listener: a class identity and no operation of its own.
constexpr std::array<uint32_t, 1> kListenerSlots{0};
constinit const foundation::FrameworkClass kListenerClass{"ServiceHostListener", kListenerSlots};
constexpr std::array<uint32_t, 1> kUserSlots{kDeleteServiceHostUserEntry.kAddress};
constinit const foundation::FrameworkClass kUserClass{"ServiceHostUser", kUserSlots};
// The plain polymorphic base a user's destructor leaves behind.
constexpr std::array<uint32_t, 1> kUserBaseSlots{0};
constinit const foundation::FrameworkClass kUserBaseClass{"ServiceHostUserBase", kUserBaseSlots};

// The defaults are named because they are used twice, as the starting values and again by the
// reset, and the two must agree.
constexpr bool kDefaultRegisterHostCipher = false;
constexpr uint32_t kDefaultSecondaryTransformMode = 0;
// The one mode that makes ApplySecondaryTransformMode build a transform. Other values, the default
// 0 among them, give none.
constexpr uint32_t kCompressionTransformMode = 1;

std::atomic<bool> g_register_host_cipher{kDefaultRegisterHostCipher};
std::atomic<uint32_t> g_secondary_transform_mode{kDefaultSecondaryTransformMode};

void ResetHostSettings() {
  g_register_host_cipher.store(kDefaultRegisterHostCipher);
  g_secondary_transform_mode.store(kDefaultSecondaryTransformMode);
}
const bool kHostSettingsReset = foundation::OnFrameworkReset(&ResetHostSettings);

ServiceHost& Host(uint32_t host) {
  return At<ServiceHost>(host);
}
// Members are passed on by guest address, since the operations that build and destroy them take
// addresses and not C++ references.
uint32_t Member(uint32_t host, size_t offset) {
  return host + static_cast<uint32_t>(offset);
}

// The flag makes the object's destructor give back its own block, so the caller must drop its
// pointer afterwards. The object must not be 0: each caller tests that first.
void DeleteThrough(uint32_t object) {
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot, object,
                                                       foundation::kDeleteStorage);
}

// The settings of the stream types the host protects stop naming its transform and cipher once
// they go, so no datagram is transformed through a freed object (the entries of other types, and
// entries another host has taken over since, are left alone).
void WithdrawHostTransforms(uint32_t host) {
  // The transform is read from the host's field, so this must run before that field is cleared, or
  // the entries that name the transform would no longer be recognised.
  const uint32_t transform = Host(host).secondary_transform;
  const uint32_t cipher = Member(host, offsetof(ServiceHost, cipher));
  for (const uint32_t type : connections::kServiceFilteredKinds) {
    const uint32_t settings = serialisation::GetPacketKindSettings(type);
    // A stream type without settings has nothing to withdraw, and the walk goes on with the next
    // type.
    if (settings == 0) continue;
    strings::InstanceSettingsEntry& entry = At<strings::InstanceSettingsEntry>(settings);
    // The test against 0 covers a host without a transform. The cipher needs no such test, because
    // its address lies inside the host.
    if (transform != 0 && entry.value2 == transform) entry.value2 = 0;
    if (entry.value3 == cipher) entry.value3 = 0;
  }
}

void BuildManager(uint32_t host) {
  const uint32_t manager =
      core_runtime::FrameworkAllocate(sizeof(ConnectionManager), AllocationCategory::kObject);
  if (manager != 0) kConstructConnectionManagerEntry(manager);
  // Stored before networking is started below, so code reached from there that asks for the host's
  // manager gets this one. The probe service is still 0 at that point, so RunHostProbeRound
  // returns without a round.
  Host(host).manager = manager;
  // A failed allocation is logged and the host is kept without a manager. Its users have to accept
  // 0 from CurrentHostConnectionManager.
  if (manager == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "service host {:#x}: no connection manager", host);
    return;
  }
  // The initialisation's result record is not consulted.
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  // The operation fills a result: (result, manager), the result first.
  vdk::guest::Call<void(uint32_t, uint32_t)>(
      vdk::guest::MethodAddress(manager, kManagerStartNetworkingSlot), result.address(), manager);
}

void BuildProbeService(uint32_t host) {
  const uint32_t service =
      core_runtime::FrameworkAllocate(sizeof(AddressProbeService), AllocationCategory::kObject);
  if (service != 0) ConstructAddressProbeService(service);
  // Set before the service's start operation runs, so a lookup through the host made during the
  // start finds it.
  Host(host).probe_service = service;
  if (service == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "service host {:#x}: no address probe service", host);
    return;
  }
  vdk::guest::CallMethod<void(uint32_t)>(kProbeServiceStartSlot, service);
}

}  // namespace

// --- Settings ----------------------------------------------------------------------------------

bool RegisterHostCipherSetting() {
  (void)kHostSettingsReset;
  return g_register_host_cipher.load();
}
// The store does not touch a host that exists. ConstructServiceHost reads the setting once;
// PublishHostCipher is what acts on a running host.
void SetRegisterHostCipherSetting(bool on) {
  g_register_host_cipher.store(on);
}
uint32_t SecondaryTransformModeSetting() {
  return g_secondary_transform_mode.load();
}
// This too is read when a host is built. To change a running host, call
// ApplySecondaryTransformMode with the new mode.
void SetSecondaryTransformModeSetting(uint32_t mode) {
  g_secondary_transform_mode.store(mode);
}

// --- The host ----------------------------------------------------------------------------------

uint32_t ServiceHostTable() {
  return kHostClass.Table();
}

uint32_t AcquireSlot1Object() {
  vdk::guest::Enter<"AcquireSlot1Object">();
  // With a host in place its count goes up; otherwise one is built. Either way the caller ends up
  // owning one reference, which a user gives back in DestroyServiceHostUser.
  if (const uint32_t host = serialisation::GetSlot1Object(); host != 0)
    return foundation::RefCountedAddRefCall(host);
  // The result is dropped: the call is made for its effect, ahead of the allocation that follows.
  core_runtime::GetFrameworkAllocator();
  const uint32_t host =
      core_runtime::FrameworkAllocate(sizeof(ServiceHost), AllocationCategory::kObject);
  if (host == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "no guest memory for the service host");
    return 0;
  }
  // The new host is not stored here, because the constructor itself registers it in the slot that
  // GetSlot1Object reads.
  return ConstructServiceHost(host);
}

uint32_t ConstructServiceHost(uint32_t host) {
  vdk::guest::Enter<"ConstructServiceHost">();
  // The base is set up first and the host's own table is written after it, so the host's table is
  // the one that stays.
  foundation::RefCountedInit(host);
  ServiceHost& record = Host(host);
  record.table = ServiceHostTable();
  core_runtime::CriticalSectionHolderInit(Member(host, offsetof(ServiceHost, lock)));
  const uint32_t registration = Member(host, offsetof(ServiceHost, registration));
  // The registration is built without an object. The host goes into it further down, once its
  // members have known values.
  connections::ConstructInstanceSlotSingleton(registration, serialisation::kServiceObjectSlot);
  ConstructLockedAddressList(Member(host, offsetof(ServiceHost, addresses)));
  // BuildManager and BuildProbeService fill these two later. Until then the zeros tell readers
  // that the member does not exist yet.
  record.manager = 0;
  record.probe_service = 0;
  record.secondary_transform = 0;
  record.settings = 0;
  // The listener points into the host itself, at a member that consists of a class table. It must
  // therefore not be used once the host is gone.
  record.listener = Member(host, offsetof(ServiceHost, default_listener));
  record.default_listener = kListenerClass.Table();
  serialisation::KeyedCipherCreate(Member(host, offsetof(ServiceHost, cipher)));
  // From here on GetSlot1Object can return this host although the manager and the probe service
  // are still 0, so code that runs during the build must test them.
  core_runtime::SlotSingletonSetObject(registration, host);
  // Taken before anything that networks is built, and given back in DestroyServiceHost after the
  // service and the manager have been deleted.
  AcquireFrameworkRoot();

  SetPlatformHooks(DefaultPlatformHooks());
  if (const uint32_t hooks = PlatformHooks();
      hooks != 0 && At<PlatformHooksRecord>(hooks).wait_hook != 0) {
    // The socket layer here waits on its own events: there is no wait hook to install.
    VDK_LOG_WARN(foundation::OnlineLog(), "platform hooks {:#x}: its socket-wait hook is not used",
                 hooks);
  }
  // The hooks hear of the start before the manager and the probe service exist, and of the stop
  // after both are deleted, so their active time encloses the life of both.
  PlatformHooksStart();

  // The manager comes first and the probe service second; DestroyServiceHost takes them down in
  // the reverse order.
  BuildManager(host);
  BuildProbeService(host);

  // Called for mode 0 as well: no transform is built then, but 0 is still published for the stream
  // types.
  ApplySecondaryTransformMode(host, SecondaryTransformModeSetting());
  if (RegisterHostCipherSetting()) PublishHostCipher(host);
  return host;
}

void DestroyServiceHost(uint32_t host) {
  vdk::guest::Enter<"DestroyServiceHost">();
  ServiceHost& record = Host(host);
  // The host's own table is put back for the teardown, as a C++ destructor does, so calls made
  // through the object meanwhile reach this class.
  record.table = ServiceHostTable();
  if (const uint32_t service = record.probe_service; service != 0) {
    // The service is stopped while the host still names it. Clearing the member and deleting the
    // service follow, in that order.
    vdk::guest::CallMethod<void(uint32_t)>(kProbeServiceStopSlot, service);
    {
      // The transport's cycle runs the service's rounds under the master lock (RunHostProbeRound):
      // once the reference is gone no round can reach the service.
      const connections::MasterLockScope master;
      Host(host).probe_service = 0;
    }
    // The local copy is needed because the member is already 0. The master lock has been released
    // by now, so the service's destructor does not run under it.
    DeleteThrough(service);
  }
  if (const uint32_t manager = Host(host).manager; manager != 0) {
    DeleteThrough(manager);
    Host(host).manager = 0;
  }
  serialisation::ReleaseFrameworkRoot();
  PlatformHooksStop();
  // This has to come before the transform is deleted and the cipher destroyed: it finds the
  // entries by comparing them with those two addresses, and afterwards they would name dead
  // objects.
  WithdrawHostTransforms(host);
  if (const uint32_t transform = Host(host).secondary_transform; transform != 0) {
    DeleteThrough(transform);
    Host(host).secondary_transform = 0;
  }
  // The cipher is part of the host's block, so it is destroyed in place and not freed separately.
  serialisation::KeyedCipherDestroy(Member(host, offsetof(ServiceHost, cipher)));
  Host(host).listener = 0;
  Host(host).default_listener = kListenerClass.Table();
  // The last three members go in the reverse of the order they were built in: address list,
  // registration, lock.
  DestroyLockedAddressList(Member(host, offsetof(ServiceHost, addresses)));
  connections::DestroySlotSingleton(Member(host, offsetof(ServiceHost, registration)));
  core_runtime::CriticalSectionRelease(Member(host, offsetof(ServiceHost, lock)));
  // What remains is a plain reference-counted base with no references. Whether its block is freed
  // is decided in DeleteServiceHost.
  Host(host).count = 0;
  Host(host).table = foundation::RefCountedTable();
}

uint32_t DeleteServiceHost(uint32_t host, uint32_t flags) {
  vdk::guest::Enter<"DeleteServiceHost">();
  DestroyServiceHost(host);
  if ((flags & foundation::kDeleteStorage) != 0)
    core_runtime::FrameworkRelease(host, AllocationCategory::kObject);
  // With the storage bit set the block has already gone back, so the address is returned as a
  // value and must not be read through.
  return host;
}
VDK_GUEST_FUNCTION(kDeleteServiceHostEntry, DeleteServiceHost);

void ApplySecondaryTransformMode(uint32_t host, uint32_t mode) {
  vdk::guest::Enter<"ApplySecondaryTransformMode">();
  // The old transform is withdrawn from the stream types before it is deleted, so no entry names
  // it while it is being freed.
  if (const uint32_t old = Host(host).secondary_transform; old != 0) {
    WithdrawHostTransforms(host);
    DeleteThrough(old);
    Host(host).secondary_transform = 0;
  }
  if (mode == kCompressionTransformMode) {
    const uint32_t transform = core_runtime::FrameworkAllocate(
        sizeof(shared_objects::CompressionCodecRecord), AllocationCategory::kObject);
    if (transform != 0) serialisation::CompressionCodecInit(transform);
    // Stored even when the allocation gave 0, so the host then simply has no transform, and the
    // line below publishes 0.
    Host(host).secondary_transform = transform;
  }
  // Runs for every mode. Going from mode 1 to mode 0, for instance, deletes the old transform and
  // publishes 0 in its place.
  connections::PublishStreamTypeSecondaryTransform(Host(host).secondary_transform);
}

void PublishHostCipher(uint32_t host) {
  vdk::guest::Enter<"PublishHostCipher">();
  // What is published is an address inside the host, so it is good only as long as the host lives.
  // DestroyServiceHost withdraws it before the cipher is destroyed.
  connections::PublishStreamTypeCipher(Member(host, offsetof(ServiceHost, cipher)));
}

// Returns the locked record and not the bare list. A caller takes the record's lock before it
// touches the list inside, as CopyHostAddresses and EndpointListJobHostStep do.
uint32_t HostAddresses(uint32_t host) {
  return Member(host, offsetof(ServiceHost, addresses));
}

void CopyHostAddresses(uint32_t host, uint32_t out) {
  vdk::guest::Enter<"CopyHostAddresses">();
  const uint32_t locked = HostAddresses(host);
  const core_runtime::FrameworkScopedLock lock(locked);
  const uint32_t list = locked + static_cast<uint32_t>(offsetof(LockedAddressList, addresses));
  // When the caller passes the host's own list there is nothing to copy, and assigning a list to
  // itself is avoided.
  if (out != list) AssignAddressList(out, list);
}

bool TrackPeerAddressIfKeyed(uint32_t service, uint32_t address) {
  vdk::guest::Enter<"TrackPeerAddressIfKeyed">();
  bool attached = false;
  {
    const connections::MasterLockScope master;
    // The size is read in a scope of its own, so the master lock is released before
    // TrackPeerAddress is called. The answer is a snapshot of that moment.
    attached = At<AddressProbeService>(service).receivers.size != 0;
  }
  // Both conditions must hold: the service has at least one receiver, and the address carries a
  // non-zero peer id. False means the address was not passed on.
  if (!attached || GetAddressPeerId(address) == 0) return false;
  TrackPeerAddress(service, address, true);
  return true;
}

void ForwardAddressToHolder(uint32_t host, uint32_t address) {
  vdk::guest::Enter<"ForwardAddressToHolder">();
  // Unlike TrackPeerAddressIfKeyed this asks for neither receivers nor a peer id. Without a
  // service the address is dropped silently.
  if (const uint32_t service = Host(host).probe_service; service != 0)
    TrackPeerAddress(service, address, false);
}

// --- Users -------------------------------------------------------------------------------------

uint32_t ServiceHostUserTable() {
  return kUserClass.Table();
}

uint32_t ConstructServiceHostUser(uint32_t user, uint32_t id, uint32_t value) {
  vdk::guest::Enter<"ConstructServiceHostUser">();
  ServiceHostUser& record = At<ServiceHostUser>(user);
  record.table = ServiceHostUserTable();
  record.id = id;
  // The returned host is not kept in the user. The reference is still held, and
  // DestroyServiceHostUser finds the host again through the slot.
  AcquireSlot1Object();
  record.second = 0;
  record.value = value;
  record.flag = 0;
  return user;
}

void DestroyServiceHostUser(uint32_t user, bool holds_host) {
  vdk::guest::Enter<"DestroyServiceHostUser">();
  At<vdk::be_u32>(user) = ServiceHostUserTable();
  // The slot is looked up for the calling thread, so a user must be destroyed where the same host
  // is current as when it was built; otherwise the reference would be taken from another host.
  // With holds_host false no reference is given back.
  if (const uint32_t host = serialisation::GetSlot1Object(); holds_host && host != 0)
    foundation::RefCountedReleaseCall(host);
  At<vdk::be_u32>(user) = kUserBaseClass.Table();
}

uint32_t DeleteServiceHostUser(uint32_t user, uint32_t flags) {
  vdk::guest::Enter<"DeleteServiceHostUser">();
  // True, because ConstructServiceHostUser asked for a reference. If this was the last one, the
  // host may go during this call, before the user's own block is freed.
  DestroyServiceHostUser(user, true);
  if ((flags & foundation::kDeleteStorage) != 0)
    core_runtime::FrameworkRelease(user, AllocationCategory::kObject);
  return user;
}
VDK_GUEST_FUNCTION(kDeleteServiceHostUserEntry, DeleteServiceHostUser);

uint32_t ConstructServiceHostClient(uint32_t client, uint32_t client_table, uint32_t id,
                                    uint32_t value) {
  vdk::guest::Enter<"ConstructServiceHostClient">();
  ConstructServiceHostUser(client, id, value);
  ServiceHostClient& record = At<ServiceHostClient>(client);
  // The base constructor has just written the plain user table, so the client's table must be set
  // after it; the other way round the client would keep the base's operations.
  record.user.table = client_table;
  // Guest address of the registrations inside the client. The two trees and the vector set up
  // below are reached from it by their offsets.
  const uint32_t pair = client + static_cast<uint32_t>(offsetof(ServiceHostClient, registrations));
  collections::ContainerTreeInit(pair + offsetof(connections::RegistrationPair, primary));
  collections::ContainerTreeInit(pair + offsetof(connections::RegistrationPair, ordered));
  // The vector is cleared in steps of one 4-byte word; all its words at zero make it empty,
  // without storage.
  for (uint32_t at = 0; at < sizeof(strings::Vector); at += 4)
    At<vdk::be_u32>(pair + offsetof(connections::RegistrationPair, order) + at) = 0;
  record.wide = 0;
  record.byte = 0;
  for (vdk::be_u32& word : record.words) word = 0;
  // The current instance is recorded only when multi-instance mode is on. In single-instance mode
  // the field is 0, whatever instance the thread has.
  record.instance = strings::GetMultiInstanceMode() != 0 ? serialisation::GetCurrentInstance() : 0;
  record.half = 0;
  record.user.value = value;
  return client;
}

}  // namespace tavo::online::connection_manager
