// The built-in type-8 stream.
#include "online/connections/stream_tables/type_eight_stream.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/collections/container_trees.h"
#include "online/connections/stream_tables/connections_window_methods.h"
#include "online/connections/stream_tables/connections_window_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

// The order is the stream interface's: deletion in slot 0, then the receive entry and the tick at
// kHandleStreamPacketSlot (1) and kTickStreamSlot (2). TickStreams calls by slot number, so moving
// an element sends its calls to another function.
constexpr std::array<uint32_t, 3> kStreamSlots{kDeleteTypeEightStreamEntry.kAddress,
                                               kTypeEightStreamPacketEntry.kAddress,
                                               kTypeEightStreamTickEntry.kAddress};
// The base has only the deletion slot. A stream that carries this table can no longer be given
// packets or ticked.
constexpr std::array<uint32_t, 1> kBaseSlots{kDeleteStreamBaseEntry.kAddress};
constinit const foundation::FrameworkClass kStreamClass{"TypeEightStream", kStreamSlots};
constinit const foundation::FrameworkClass kBaseClass{"StreamBase", kBaseSlots};

// The inactivity time-out of a kind-settings block (its third value).
inline constexpr uint32_t kInactivityValue = 2;
// Applied to the inactivity time-out when a stream is constructed: 5,000 ms gives 15,000 ms.
inline constexpr uint32_t kTimeoutFactor = 3;

// Looks up the settings of the stream's own type. Without a settings block the answer is 0, and
// the constructed stream's time-out is then 0 too.
uint32_t TypeEightInactivityMs() {
  const uint32_t block = serialisation::GetPacketKindSettings(kTypeEightStreamType);
  if (block == 0) return 0;
  return At<strings::InstanceSettingsEntry>(block).values10[kInactivityValue];
}

// The guest address of the keyed table inside the stream record, the form in which the container
// tree functions take it.
uint32_t KeyedOf(uint32_t stream) {
  return stream + static_cast<uint32_t>(offsetof(TypeEightStream, keyed));
}

uint32_t TypeEightStreamPacket(uint32_t stream, uint32_t packet) {
  vdk::guest::Enter(kTypeEightStreamPacketEntry);
  (void)stream;
  (void)packet;
  return 0;
}
VDK_GUEST_FUNCTION(kTypeEightStreamPacketEntry, TypeEightStreamPacket);

void TypeEightStreamTick(uint32_t stream) {
  vdk::guest::Enter(kTypeEightStreamTickEntry);
  (void)stream;
}
VDK_GUEST_FUNCTION(kTypeEightStreamTickEntry, TypeEightStreamTick);

// The plain base's slot 0: nothing of its own; the storage on bit 0.
uint32_t DeleteStreamBase(uint32_t stream, uint32_t flags) {
  vdk::guest::Enter(kDeleteStreamBaseEntry);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(stream);
  return stream;
}
VDK_GUEST_FUNCTION(kDeleteStreamBaseEntry, DeleteStreamBase);

}  // namespace

uint32_t TypeEightStreamTable() {
  return kStreamClass.Table();
}

uint32_t StreamBaseTable() {
  return kBaseClass.Table();
}

uint32_t ConstructTypeEightStream(uint32_t stream) {
  vdk::guest::Enter<"ConstructTypeEightStream">();
  TypeEightStream& record = At<TypeEightStream>(stream);
  record.head.table = TypeEightStreamTable();
  record.head.type = kTypeEightStreamType;
  // Both words are cleared before ContainerTreeInit sets the tree up. Deletion later takes a head
  // of 0 to mean that there is no tree to destroy.
  record.keyed.head = 0;
  record.keyed.size = 0;
  collections::ContainerTreeInit(KeyedOf(stream));
  // Read once, here: a later change of the settings does not reach a stream that already exists.
  // The product is 32 bits wide, so it holds for time-outs up to 1,431,655,765 ms.
  record.timeout_ms = TypeEightInactivityMs() * kTimeoutFactor;
  record.created = strings::CurrentTime();
  record.second_time = 0;
  return stream;
}

uint32_t DeleteTypeEightStream(uint32_t stream, uint32_t flags) {
  vdk::guest::Enter(kDeleteTypeEightStreamEntry);
  // The tree goes first, while the record is still a whole type 8 stream; its nodes are separate
  // from the stream's storage and would be lost if only that were freed.
  if (At<TypeEightStream>(stream).keyed.head != 0) collections::ContainerTreeDestroy(KeyedOf(stream));
  // Has to come before the storage is freed, since it writes into the record. With bit 0 of the
  // flags clear the record stays behind with the base's table.
  At<TypeEightStream>(stream).head.table = StreamBaseTable();
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(stream);
  // After a freeing call this is only the address that was passed in, no longer a stream to read.
  return stream;
}
VDK_GUEST_FUNCTION(kDeleteTypeEightStreamEntry, DeleteTypeEightStream);

}  // namespace tavo::online::connections
