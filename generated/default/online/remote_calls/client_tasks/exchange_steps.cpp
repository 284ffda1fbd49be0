// The peer exchange's shared pieces: the installed provider and peer hooks, the exchange switch,
// the reply reader, the exchange reply task and the peer key entries with their map.
#include "online/remote_calls/client_tasks/exchange_steps.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/cvar/library_flags.h>

#include "online/collections/container_trees.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/client_tasks/exchange_task_records.h"
#include "online/remote_calls/client_tasks/exchange_tasks.h"
#include "online/remote_calls/client_tasks/peer_exchange_member.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::remote_calls {
namespace {

using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// Handed to FinishOperationSetCallState together with the task in FinishSucceeded, the single
// place where this task completes its caller.
constexpr RequestOperationShape kReplyTaskShape{88};
// The largest reply the host-bytes reader places in a guest buffer.
constexpr size_t kLargestHostReply = 1u << 20;

constexpr auto ReplyTaskSlots() {
  return core_runtime::AsyncOperationSlots(kRunExchangeReplyTaskStepEntry.kAddress,
                                           kDeleteExchangeReplyTaskEntry.kAddress);
}
constexpr auto kReplyTaskSlots = ReplyTaskSlots();
constinit const foundation::FrameworkClass kReplyTaskClass{"ExchangeReplyTask", kReplyTaskSlots};
// Slot order is delete, add reference, release. The release slot and DeletePeerKeyEntry work as a
// pair: the entry is shared by count between a key map and a caller's holder slot.
constexpr std::array<uint32_t, 3> kEntrySlots{kDeletePeerKeyEntryEntry.kAddress,
                                              foundation::kRefCountedAddRefEntry.kAddress,
                                              foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kEntryClass{"PeerKeyEntry", kEntrySlots};

// Guards the one PeerExchangeHooks object. Hooks() does no locking itself, so whoever calls it
// must already hold this mutex, as ResetHooks and the setter and getter below do.
std::mutex hooks_mutex;
PeerExchangeHooks& Hooks() {
  // A function-local static is built on first use, so the hooks can be reached during static
  // initialisation whatever the order of the translation units.
  static PeerExchangeHooks hooks;
  return hooks;
}
void ResetHooks() {
  const std::lock_guard held(hooks_mutex);
  Hooks() = {};
}
// The variable exists only so that its initialiser runs at start-up and registers ResetHooks; a
// framework reset then puts the hooks back to empty and the built-in path applies again.
[[maybe_unused]] const bool kHooksReset = foundation::OnFrameworkReset(&ResetHooks);

// Returns 0 when no buffer object can be had. A non-zero result does not report on the capacity,
// which is why ReadPeerKeyReplyBytes compares it with the reply's size before copying.
uint32_t NewPooledBuffer(uint32_t capacity) {
  const uint32_t buffer = shared_objects::PooledBufferObjectAlloc();
  if (buffer != 0) shared_objects::PooledBufferCreate(buffer, capacity);
  return buffer;
}

// The task finished, then the caller (when still pending) Succeeded {0x00010001}.
void FinishSucceeded(uint32_t task) {
  StackLocal<foundation::FrameworkResult> ok;
  foundation::StoreResult(ok.address(), foundation::kResultSuccess);
  FinishOperationSetCallState(task, kReplyTaskShape, static_cast<uint32_t>(CallState::kSucceeded),
                              ok.address());
}

// The buffer's bytes zeroed (they carry peer key material), then its reference given back.
void WipeAndRelease(uint32_t buffer) {
  if (buffer == 0) return;
  WipePooledBufferBytes(buffer);
  foundation::RefCountedReleaseCall(buffer);
}

// The map's only sort key. PeerKeyMapSlot and PeerKeyMapFind both compare through it, so lookup
// and insertion agree on the order of the tree.
uint32_t ElementNumber(uint32_t element) { return At<PeerKeyMapElement>(element).number; }

}  // namespace

void WipePooledBufferBytes(uint32_t buffer) {
  if (buffer == 0) return;
  const auto& view = At<foundation::PooledBufferView>(buffer);
  // The size word is capped by the capacity, so a size that overstates the storage cannot push the
  // write past it: size 40 with capacity 32 clears 32 bytes. HoldsBytes then checks the guest
  // range before the host pointer is written through.
  const uint32_t size = std::min<uint32_t>(view.size, view.capacity);
  if (size != 0 && vdk::guest::HoldsBytes(view.data, size))
    std::memset(vdk::guest::HostOf(view.data), 0, size);
}

bool ExchangeSwitchSet() { return vdk::cvar::Library().net_force_exchange.Get(); }

void SetPeerExchangeHooks(PeerExchangeHooks hooks) {
  const std::lock_guard held(hooks_mutex);
  Hooks() = std::move(hooks);
}

// Returns a copy, so the hooks are called with the mutex released, and a caller that keeps its
// copy works with one consistent set even if another is installed meanwhile.
PeerExchangeHooks CurrentPeerExchangeHooks() {
  const std::lock_guard held(hooks_mutex);
  return Hooks();
}

// --- The reply reader ----------------------------------------------------------------------------

bool ReadPeerKeyReply(uint32_t buffer, uint32_t key, uint32_t* number, uint32_t blob) {
  vdk::guest::Enter<"ReadPeerKeyReply">();
  // Checked before the reader exists, so this early return has nothing to give back. `number` is
  // not checked here because it is optional.
  if (buffer == 0 || key == 0 || blob == 0) return false;
  StackLocal<foundation::BitStreamRecord> reader;
  core_runtime::BitReaderInit(reader.address(), buffer);
  bool read = false;
  // The key array is sized first because the stream writes straight into its storage: 16 bytes,
  // read as 128 bits. If the resize fails, `read` stays false and control still reaches the
  // cleanup below.
  if (const uint32_t bytes = core_runtime::ByteArrayResize(key, 16); bytes != 0) {
    serialisation::BitStreamReadBits(reader.address(), bytes, 128);
    // The stream writes into guest memory, so the number lands in a big-endian guest word first;
    // the assignment to `*number` converts it to host order. The caller's variable is written only
    // when the read succeeded, so otherwise it keeps its old value.
    StackLocal<vdk::be_u32> word;
    *word = 0;
    serialisation::BitStreamRead(reader.address(), word.address(), 4, 1);
      serialisation::BitStreamReadBuffer(reader.address(), blob);
      read = At<foundation::BitStreamRecord>(reader.address()).error == 0;
    if (read && number != nullptr) *number = *word;
  }
  // Gives back the reference the reader holds, on success and failure alike. The caller's own
  // reference on `buffer` is untouched.
  foundation::ResetHeldReference(reader.address());
  return read;
}

std::optional<PeerKeyReply> ReadPeerKeyReplyBytes(std::span<const uint8_t> bytes) {
  // The limit is inclusive: 1048576 bytes are accepted and 1048577 are refused. An empty span is
  // not refused here; it goes to the reader as a buffer of size 0.
  if (bytes.size() > kLargestHostReply) return std::nullopt;
  const uint32_t buffer = NewPooledBuffer(static_cast<uint32_t>(bytes.size()));
  const uint32_t blob = NewPooledBuffer(kExchangeReplyCapacity);
  StackLocal<core_runtime::ByteArrayRecord> key;
  core_runtime::ByteArrayInit(key.address());
  std::optional<PeerKeyReply> reply;
  // Either allocation may have failed, and the capacity must cover the whole span before memcpy
  // writes into the buffer. When this fails, `reply` stays empty and the cleanup below still runs.
  if (buffer != 0 && blob != 0 &&
      At<foundation::PooledBufferView>(buffer).capacity >= bytes.size()) {
    auto& view = At<foundation::PooledBufferView>(buffer);
    if (!bytes.empty()) std::memcpy(vdk::guest::HostOf(view.data), bytes.data(), bytes.size());
    // The size is set by hand because the bytes were copied in directly, past any stream that
    // would have counted them.
    view.size = static_cast<uint32_t>(bytes.size());
    uint32_t number = 0;
    if (ReadPeerKeyReply(buffer, key.address(), &number, blob)) {
      reply.emplace();
      // Copying 16 bytes is covered because ReadPeerKeyReply returns true only after it has
      // resized this array to 16.
      std::memcpy(reply->key.data(), vdk::guest::HostOf(core_runtime::ByteArrayData(key.address())),
                  16);
      reply->number = number;
      const auto& blob_view = At<foundation::PooledBufferView>(blob);
      const uint32_t size = std::min<uint32_t>(blob_view.size, blob_view.capacity);
      reply->blob.resize(size);
      if (size != 0) std::memcpy(reply->blob.data(), vdk::guest::HostOf(blob_view.data), size);
    }
  }
  // The result owns host copies of the key and blob by now, so the guest objects can go. Both
  // buffers may be 0 here, which WipeAndRelease accepts.
  core_runtime::ByteArrayDestroy(key.address());
  WipeAndRelease(blob);
  WipeAndRelease(buffer);
  return reply;
}

// --- Peer key entries --------------------------------------------------------------------------------

uint32_t PeerKeyEntryTable() { return kEntryClass.Table(); }

// The entry copies the key and the blob and keeps no reference to either argument, so the caller
// may wipe and release its buffers straight afterwards, as FinishExchangeReply does.
uint32_t ConstructPeerKeyEntry(uint32_t entry, uint32_t blob, uint32_t word, uint32_t number,
                               uint32_t key) {
  vdk::guest::Enter<"ConstructPeerKeyEntry">();
  foundation::RefCountedInit(entry);
  PeerKeyEntryRecord& e = At<PeerKeyEntryRecord>(entry);
  e.table = PeerKeyEntryTable();
  e.word = word;
  e.number = number;
  // Starting from zeros settles the key's length: a 10-byte key leaves bytes 10 to 15 zero, a
  // 20-byte key gives its first 16, and a null key gives all zeros.
  std::array<uint8_t, 16> bytes{};
  if (key != 0) {
    const uint32_t length =
        std::min<uint32_t>(core_runtime::ByteArrayLength(At<core_runtime::ByteArrayRecord>(key)),
                           16);
    const uint32_t data = core_runtime::ByteArrayData(key);
    if (length != 0 && vdk::guest::HoldsBytes(data, length))
      std::memcpy(bytes.data(), vdk::guest::HostOf(data), length);
  }
  for (size_t i = 0; i < bytes.size(); ++i) e.key[i] = bytes[i];
  bytes.fill(0);
  const uint32_t array = entry + static_cast<uint32_t>(offsetof(PeerKeyEntryRecord, blob));
  // Initialised even when there is no blob, because DeletePeerKeyEntry destroys this array
  // unconditionally.
  core_runtime::ByteArrayInit(array);
  if (blob != 0) {
    const auto& view = At<foundation::PooledBufferView>(blob);
    const uint32_t size = std::min<uint32_t>(view.size, view.capacity);
    if (size != 0 && vdk::guest::HoldsBytes(view.data, size))
      core_runtime::ByteArrayAssign(array, view.data, size);
  }
  return entry;
}

uint32_t DeletePeerKeyEntry(uint32_t entry, uint32_t flags) {
  vdk::guest::Enter(kDeletePeerKeyEntryEntry);
  PeerKeyEntryRecord& e = At<PeerKeyEntryRecord>(entry);
  // The key is cleared while the record is still valid, before its storage can be given back.
  for (auto& byte : e.key) byte = 0;
  core_runtime::ByteArrayDestroy(entry + static_cast<uint32_t>(offsetof(PeerKeyEntryRecord, blob)));
  foundation::RefCountedDestroy(entry);
  // Bit 0 decides whether the block itself is freed; without it the entry is only torn down, for
  // storage the caller manages.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(entry);
  return entry;
}
VDK_GUEST_FUNCTION(kDeletePeerKeyEntryEntry, DeletePeerKeyEntry);

// The new entry carries one reference, which belongs to the caller until PeerKeyMapFile takes it
// over. Returns 0 when no block can be had.
uint32_t NewPeerKeyEntry(uint32_t blob, uint32_t word, uint32_t number, uint32_t key) {
  const uint32_t entry = core_runtime::FrameworkNew(kPeerKeyEntrySize, core_runtime::kNoSourceFile, 0);
  if (entry == 0) return 0;
  return ConstructPeerKeyEntry(entry, blob, word, number, key);
}

void PeerKeyMapInit(uint32_t map) {
  vdk::guest::Enter<"PeerKeyMapInit">();
  collections::ContainerTreeInit(map);
}

void PeerKeyMapDestroy(uint32_t map) {
  vdk::guest::Enter<"PeerKeyMapDestroy">();
  // A map with head 0 has no tree to walk. PeerKeyMapSlot and PeerKeyMapFind make the same test.
  if (At<strings::OrderedTree>(map).head == 0) return;
  collections::ContainerTreeDestroy(map, [](uint32_t element) {
    const uint32_t entry = At<PeerKeyMapElement>(element).entry;
    // The word is cleared before the release, so the element no longer names the entry if that was
    // its last reference.
    At<PeerKeyMapElement>(element).entry = 0;
    if (entry != 0) foundation::RefCountedReleaseCall(entry);
  });
}

// Finds or inserts the element for `number` and returns the address of its entry word, not the
// entry. An existing element keeps its entry; a new one starts at 0. Returns 0 without a tree or
// when no node can be had.
uint32_t PeerKeyMapSlot(uint32_t map, uint32_t number) {
  if (map == 0 || At<strings::OrderedTree>(map).head == 0) return 0;
  const collections::TreeInsertResult placed = collections::ContainerTreeEmplaceUnique(
      map, sizeof(PeerKeyMapElement),
      [&](uint32_t element) { return number < ElementNumber(element); },
      [&](uint32_t element) { return ElementNumber(element) < number; },
      [&](uint32_t element) {
        At<PeerKeyMapElement>(element).number = number;
        At<PeerKeyMapElement>(element).entry = 0;
      });
  if (placed.node == 0) return 0;
  return strings::TreeElement(placed.node) +
         static_cast<uint32_t>(offsetof(PeerKeyMapElement, entry));
}

uint32_t PeerKeyMapFind(uint32_t map, uint32_t number) {
  if (map == 0 || At<strings::OrderedTree>(map).head == 0) return 0;
  // TreeFind takes its two comparisons in the opposite order from ContainerTreeEmplaceUnique
  // above: element before number comes first here. Keep that in mind when copying one call to the
  // other.
  const uint32_t node = strings::TreeFind(
      map, [&](uint32_t element) { return ElementNumber(element) < number; },
      [&](uint32_t element) { return number < ElementNumber(element); });
  if (node == strings::TreeEnd(map)) return 0;
  // The entry is lent without an added reference, so a caller that keeps it must add its own. A
  // result of 0 means either an unknown number or an element whose entry was never filed.
  return At<PeerKeyMapElement>(strings::TreeElement(node)).entry;
}

// On true the map has taken over the caller's reference; on false the caller still owns it and
// must release it. Filing B under number 7 where A was filed leaves B in the slot and releases A.
bool PeerKeyMapFile(uint32_t map, uint32_t number, uint32_t entry) {
  const uint32_t slot = PeerKeyMapSlot(map, number);
  if (slot == 0) return false;
  const uint32_t old = At<vdk::be_u32>(slot);
  // The new entry is in place before the old one is released, so the slot never names an entry
  // whose reference is gone.
  At<vdk::be_u32>(slot) = entry;
  if (old != 0 && old != entry) foundation::RefCountedReleaseCall(old);
  return true;
}

// --- The exchange reply task -----------------------------------------------------------------------

uint32_t ExchangeReplyTaskTable() { return kReplyTaskClass.Table(); }

// The link, holder slot and key map are stored as plain words with no reference taken.
// FinishExchangeReply therefore looks up the link's member when it runs, and writes the holder
// slot only while the caller is still pending.
uint32_t ConstructExchangeReplyTask(uint32_t task, uint32_t caller_call_id, uint32_t link,
                                    uint32_t entry_word, uint32_t holder_slot, uint32_t key_map,
                                    uint32_t reply_target) {
  vdk::guest::Enter<"ConstructExchangeReplyTask">();
  core_runtime::TimedOperationInit(task, kExchangeTaskOwnerWord);
  ExchangeReplyTaskRecord& t = At<ExchangeReplyTaskRecord>(task);
  t.timed.base.table = ExchangeReplyTaskTable();
  t.caller_call_id = caller_call_id;
  t.link = link;
  t.entry_word = entry_word;
  t.holder_slot = holder_slot;
  t.key_map = key_map;
  connections::ConstructCallContext(ExchangeReplyContext(task));
  t.reply_target = reply_target;
  // The target starts out as borrowed. Destruction wipes and releases it only if this flag has
  // been set after construction.
  t.owns_reply_target = 0;
  // Armed last, when the fields that the step reads are filled in.
  ArmRequestStep(task, kFinishExchangeReplyEntry.kAddress, kFinishExchangeReplyDescriptor);
  return task;
}

uint32_t ExchangeReplyContext(uint32_t task) {
  return task + static_cast<uint32_t>(offsetof(ExchangeReplyTaskRecord, reply_context));
}

void DestroyExchangeReplyTask(uint32_t task) {
  vdk::guest::Enter<"DestroyExchangeReplyTask">();
  ExchangeReplyTaskRecord& t = At<ExchangeReplyTaskRecord>(task);
  t.timed.base.table = ExchangeReplyTaskTable();
  if (t.owns_reply_target != 0) {
    // The fields are cleared before the release, so the task no longer claims the buffer once its
    // reference is given back.
    const uint32_t target = t.reply_target;
    t.reply_target = 0;
    t.owns_reply_target = 0;
    WipeAndRelease(target);
  }
  connections::DestroyCallContext(ExchangeReplyContext(task));
  foundation::RefCountedDestroy(task);
}

uint32_t DeleteExchangeReplyTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteExchangeReplyTaskEntry);
  DestroyExchangeReplyTask(task);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(task);
  return task;
}
VDK_GUEST_FUNCTION(kDeleteExchangeReplyTaskEntry, DeleteExchangeReplyTask);

uint32_t RunExchangeReplyTaskStep(uint32_t task) {
  vdk::guest::Enter(kRunExchangeReplyTaskStepEntry);
  // FinishExchangeReply is the step that the constructor arms. The outcome reaches the caller
  // through FinishSucceeded, so the return value below carries nothing.
  RunArmedTaskStep(task, kFinishExchangeReplyEntry.kAddress);
  return 0;
}
VDK_GUEST_FUNCTION(kRunExchangeReplyTaskStepEntry, RunExchangeReplyTaskStep);

void FinishExchangeReply(uint32_t task) {
  vdk::guest::Enter(kFinishExchangeReplyEntry);
  // The link's member is found, read and filed in under the master lock, which its teardown with
  // the link takes too.
  const connections::MasterLockScope lock;
  const uint32_t context = ExchangeReplyContext(task);
  // Any other end state skips the reading and filing and falls through to the last line, so a
  // failed exchange still lets the caller succeed, only without a new key.
  if (At<foundation::CallContextRecord>(context).state ==
      static_cast<uint32_t>(CallState::kSucceeded)) {
    const ExchangeReplyTaskRecord& t = At<ExchangeReplyTaskRecord>(task);
    // One copy serves the whole step, so the member lookup and the reader below come from the same
    // installed set.
    const PeerExchangeHooks hooks = CurrentPeerExchangeHooks();
    // Without hooks: the link's own member, which reads the pooled buffer the target word holds.
    const uint32_t member =
        hooks.exchange_member ? hooks.exchange_member(t.link) : FindPeerExchangeMember(t.link);
    const uint32_t buffer = NewPooledBuffer(kExchangeReplyCapacity);
    bool replied = false;
    if (member != 0 && buffer != 0) {
      // An installed reader gets the address of the target word, while the built-in one gets the
      // word's value. The built-in reader is used only when the member was found the built-in way:
      // with a member hook but no reader hook, nothing is read and `replied` stays false.
      replied = hooks.read_exchange_reply
                    ? hooks.read_exchange_reply(
                          member,
                          task + static_cast<uint32_t>(offsetof(ExchangeReplyTaskRecord,
                                                                reply_target)),
                          buffer)
                    : !hooks.exchange_member && ReadExchangeReply(member, t.reply_target, buffer);
    }
    // Covers a missing member, a missing buffer and a reader that declined. The caller succeeds
    // with its holder slot untouched, so success alone does not prove that a key was filed.
    if (!replied) {
      WipeAndRelease(buffer);
      FinishSucceeded(task);
      return;
    }
    StackLocal<core_runtime::ByteArrayRecord> key;
    core_runtime::ByteArrayInit(key.address());
    const uint32_t blob = NewPooledBuffer(kExchangeReplyCapacity);
    uint32_t number = 0;
    // A reply that runs past its bytes files nothing (the caller still ends Succeeded).
    if (blob != 0 && ReadPeerKeyReply(buffer, key.address(), &number, blob)) {
      // The number comes from the reply and becomes the map key, while the entry word is the one
      // given to the task at construction.
      const uint32_t entry = NewPeerKeyEntry(blob, t.entry_word, number, key.address());
      if (entry != 0) {
        // A task given no map files in the link's (found now: the link may have gone).
        const uint32_t map = t.key_map != 0 ? static_cast<uint32_t>(t.key_map)
                                            : PeerExchangeKeyMap(t.link);
        // If filing fails, the reference is still this step's and is dropped, and the holder slot
        // is left alone: the caller is never given an entry that the map does not have.
        if (!PeerKeyMapFile(map, number, entry)) {
          foundation::RefCountedReleaseCall(entry);
        } else if (const uint32_t holder = t.holder_slot;
                   holder != 0 && FindPendingCallContext(t.caller_call_id) != 0) {
          // The holder slot is the caller's storage: a caller that has gone is left alone.
          foundation::RefCountedAddRefCall(entry);
          // The map owns the entry's first reference and the holder slot the one just added. If
          // the map later replaces the entry, the count falls from 2 to 1 and the caller's copy
          // stays valid.
          const uint32_t old = At<vdk::be_u32>(holder);
          At<vdk::be_u32>(holder) = entry;
          if (old != 0 && old != entry) foundation::RefCountedReleaseCall(old);
        }
      }
    }
    // The entry has its own copies by now, so the working key, blob and reply buffer go whether or
    // not anything was filed.
    core_runtime::ByteArrayDestroy(key.address());
    WipeAndRelease(blob);
    WipeAndRelease(buffer);
  }
  FinishSucceeded(task);
}
VDK_GUEST_FUNCTION(kFinishExchangeReplyEntry, FinishExchangeReply);

}  // namespace tavo::online::remote_calls
