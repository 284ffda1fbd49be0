// The cached object fetch task: its class, construction, teardown, its two steps and the reader
// of its reply.
#include "online/remote_calls/request_tasks/cached_object_fetch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/client_proxies/small_protocols/small_protocol_dispatch.h"
#include "online/collections/container_trees.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/remote_calls/request_completion.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/fields/buffer_fields.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/request_tasks/request_task_completion.h"
#include "online/remote_calls/request_tasks/request_task_records.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/serialisation/word_key_trees.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/jobs/timed_operations.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// The same numbers serve two uses here: they are compared with the state of the task's own request
// call, and they are passed on as the end state of the caller's context.
constexpr uint32_t kSucceeded = 2;
constexpr uint32_t kFailed = 3;
constexpr uint32_t kInProgress = 1;

uint32_t DeleteCachedObjectFetchTask(uint32_t task, uint32_t flags);

constexpr auto kFetchSlots = core_runtime::AsyncOperationSlots(
    kRunRequestTaskStepEntry.kAddress, kDeleteCachedObjectFetchTaskEntry.kAddress);
constinit const foundation::FrameworkClass kFetchClass{"CachedObjectFetchTask", kFetchSlots};

// Guards the replaceable decoder below. The decoder is a function-local static, so it is
// constructed on first use and can be set from another file's static initialisers. An empty
// decoder selects DecodeCachedObjectBytes.
std::mutex decoder_mutex;
CachedObjectDecoder& Decoder() {
  static CachedObjectDecoder decoder;
  return decoder;
}

CachedObjectFetchTaskRecord& Task(uint32_t task) { return At<CachedObjectFetchTaskRecord>(task); }
uint32_t RequestCall(uint32_t task) {
  return task + offsetof(CachedObjectFetchTaskRecord, request_call);
}
uint32_t ReplyBuffer(uint32_t task) {
  return task + offsetof(CachedObjectFetchTaskRecord, reply_buffer);
}
uint32_t ReplyResult(uint32_t task) {
  return task + offsetof(CachedObjectFetchTaskRecord, reply_result);
}
uint32_t CacheOf(uint32_t owner) { return owner + offsetof(CachedObjectOwnerRecord, cache); }

// The task stores its owner's address without taking a reference, so the steps and the cache
// functions make this test before they read the owner's fields.
bool OwnerIsThere(uint32_t owner) {
  return owner != 0 && vdk::guest::Holds<CachedObjectOwnerRecord>(owner);
}

// The caller's slot given `object` with a reference of the caller's, only while the caller is
// still pending: the slot of a caller that has gone may no longer be its memory.
void GiveToSlot(uint32_t task, uint32_t object) {
  const uint32_t slot = Task(task).out_slot;
  if (slot == 0 || !vdk::guest::Holds<vdk::be_u32>(slot)) return;
  // Held from the look-up to the store: contexts change state under this lock, so the caller
  // cannot stop being pending between the test and the write to its slot.
  const connections::MasterLockScope lock;
  if (FindPendingCallContext(Task(task).task.call_id) == 0) return;
  if (object != 0) foundation::RefCountedAddRefCall(object);
  At<vdk::be_u32>(slot) = object;
}

// The element of `key`'s node, or 0.
uint32_t CacheElement(uint32_t owner, uint32_t key) {
  const uint32_t cache = CacheOf(owner);
  // A tree without a head node has not been initialised, and a search would start from address 0.
  // It is answered like a missing key.
  if (At<strings::OrderedTree>(cache).head == 0) return 0;
  const uint32_t node = serialisation::WordTreeFind(cache, key);
  if (node == strings::TreeEnd(cache)) return 0;
  const uint32_t element = strings::TreeElement(node);
  return vdk::guest::Holds<CachedObjectEntry>(element) ? element : 0;
}

// Whether the proxy has a connection its calls would go out on.
bool ProxyHasLink(uint32_t proxy, uint32_t call) {
  // An explicit target counts as a link by itself; otherwise the proxy is asked which connection
  // it would choose for this call. The fetch step asks before it sends, so a task without a route
  // fails at once instead of waiting for a reply.
  if (proxy == 0 || !vdk::guest::Holds<client_proxies::ServiceProtocolClientRecord>(proxy))
    return false;
  if (At<client_proxies::ProtocolClientRecord>(proxy).explicit_target != 0) return true;
  return client_proxies::ChooseRequestConnection(proxy, call) != 0;
}

// The reply count ahead in `reply` (not consumed); false when its four bytes are not there.
bool PeekCount(uint32_t reply, uint32_t& count) {
  const uint32_t position = foundation::MessageStreamGetPosition(reply);
  // The sum is made in 64 bits: position 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and pass the
  // test.
  if (uint64_t{position} + 4 > foundation::MessageStreamSize(reply)) return false;
  StackLocal<vdk::be_u32> word;
  const bool read = protocol_types::ReadWordElement(reply, word.address());
  // The position is put back even when the read failed, because the buffer reader that follows
  // reads the count again itself.
  foundation::MessageStreamSeek(reply, position);
  count = *word;
  return read;
}

// Ends the call with a general failure. The reply readers use it for a reply they refuse: the end
// of the call is what wakes the waiting task, so a refusal that only returned false would leave
// the task waiting.
void FailCall(uint32_t call) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::InitResultFailure(result.address());
  connections::MarkCallFailed(call, result.address());
}

}  // namespace

void CopyProxyTagIntoCall(uint32_t proxy, uint32_t call) {
  // Both tag words are checked as one block of 8 bytes, together with the context, so the call
  // takes the pair or keeps its old values; it never gets half of it.
  if (proxy == 0 || call == 0 || !vdk::guest::HoldsBytes(proxy, kCachedObjectProxyTagOffset + 8) ||
      !vdk::guest::Holds<foundation::CallContextRecord>(call))
    return;
  auto& context = At<foundation::CallContextRecord>(call);
  context.connection = At<vdk::be_u32>(proxy + kCachedObjectProxyTagOffset);
  context.connection_tag = At<vdk::be_u32>(proxy + kCachedObjectProxyTagOffset + 4);
}

// Returns the previous decoder so that the caller can put it back. A decode step that copied the
// old decoder before the exchange may still be running it after this returns, so whatever the old
// one refers to must stay valid for that long.
CachedObjectDecoder SetCachedObjectDecoder(CachedObjectDecoder decoder) {
  const std::lock_guard held(decoder_mutex);
  return std::exchange(Decoder(), std::move(decoder));
}

uint32_t DecodeCachedObjectBytes(uint32_t bytes, uint32_t count) {
  vdk::guest::Enter<"DecodeCachedObjectBytes">();
  // A count of 0 yields no object, so with this decoder an empty reply ends the fetch as Failed
  // rather than caching an empty buffer.
  if (count == 0 || count > kCachedObjectReplyCapacity || !vdk::guest::HoldsBytes(bytes, count))
    return 0;
  const uint32_t object = shared_objects::PooledBufferObjectAlloc();
  if (object == 0) return 0;
  shared_objects::PooledBufferCreate(object, count);
  auto& view = At<foundation::PooledBufferView>(object);
  // The creation reports nothing, so a failed allocation shows only in the view: no data, or less
  // capacity than asked for. The object is then released here and the caller has nothing to give
  // back.
  if (view.data == 0 || view.capacity < count) {
    foundation::RefCountedReleaseCall(object);
    return 0;
  }
  vdk::crt::Memcpy(view.data, bytes, count);
  // The copy went straight into the data and bypassed the buffer's own bookkeeping; without this
  // line the object would still report its old size.
  view.size = count;
  return object;
}

// The owner starts with one reference, which belongs to the caller. The proxy's address is stored
// without a reference, and DestroyCachedObjectOwner does not release it.
uint32_t ConstructCachedObjectOwner(uint32_t owner, uint32_t table, uint32_t proxy) {
  auto& o = At<CachedObjectOwnerRecord>(owner);
  o.base.table = table;
  o.base.count = 1;
  o.cache = {};
  collections::ContainerTreeInit(CacheOf(owner));
  o.proxy = proxy;
  return owner;
}

void DestroyCachedObjectOwner(uint32_t owner) {
  if (!OwnerIsThere(owner)) return;
  collections::ContainerTreeDestroy(CacheOf(owner), [](uint32_t element) {
    // The entry is emptied before the release, so code run by the release does not find the object
    // through the cache. Objects that callers received in their slots live on through the slots'
    // own references.
    const uint32_t object = At<CachedObjectEntry>(element).object;
    At<CachedObjectEntry>(element).object = 0;
    if (object != 0) foundation::RefCountedReleaseCall(object);
  });
}

// The address returned is borrowed: no reference is added, and the cache may drop the object when
// its key is replaced. A caller that keeps it must add its own, as GiveToSlot does.
uint32_t FindCachedObject(uint32_t owner, uint32_t key) {
  if (!OwnerIsThere(owner)) return 0;
  const uint32_t element = CacheElement(owner, key);
  return element != 0 ? static_cast<uint32_t>(At<CachedObjectEntry>(element).object) : 0;
}

bool CacheObject(uint32_t owner, uint32_t key, uint32_t object) {
  if (!OwnerIsThere(owner)) {
    if (object != 0) foundation::RefCountedReleaseCall(object);
    return false;
  }
  // Two tasks can miss on the same key and both fetch it; the later reply then replaces the
  // earlier object. The new object is stored before the old one is released, so the entry does not
  // name an object that is going away.
  if (const uint32_t element = CacheElement(owner, key); element != 0) {
    const uint32_t old = At<CachedObjectEntry>(element).object;
    At<CachedObjectEntry>(element).object = object;
    if (old != 0 && old != object) foundation::RefCountedReleaseCall(old);
    return true;
  }
  StackLocal<CachedObjectEntry> entry;
  entry->key = key;
  entry->object = object;
  // The head is tested first, so an uninitialised tree is not handed to the insertion. In both
  // failing cases the reference passed in is released here, and the caller must not use the object
  // on the strength of it.
  if (At<strings::OrderedTree>(CacheOf(owner)).head == 0 ||
      !serialisation::WordTreeInsert(CacheOf(owner), entry.address(), sizeof(CachedObjectEntry))
           .inserted) {
    if (object != 0) foundation::RefCountedReleaseCall(object);
    return false;
  }
  return true;
}

uint32_t CachedObjectFetchTaskTable() { return kFetchClass.Table(); }

uint32_t ConstructCachedObjectFetchTask(uint32_t task, uint32_t call_id, uint32_t owner,
                                        uint32_t argument, uint32_t key, uint32_t slot) {
  vdk::guest::Enter<"ConstructCachedObjectFetchTask">();
  core_runtime::TimedOperationInit(task, 0);
  auto& t = Task(task);
  // Written after the base initialiser, so that the finished task carries this class's slots: the
  // step runner and the deleting destructor.
  t.task.base.base.table = CachedObjectFetchTaskTable();
  client_proxies::ConstructClientCall(RequestCall(task), 0);
  shared_objects::PooledBufferCreate(ReplyBuffer(task), kCachedObjectReplyCapacity);
  // Starting from a failure means the decode step accepts the buffer only when a reply has really
  // stored a success here.
  foundation::InitResultFailure(ReplyResult(task));
  t.task.call_id = call_id;
  t.task.owner = owner;
  t.argument = argument;
  t.key = key;
  t.out_slot = slot;
  // Cleared before anything can fail. A lower call that fails is still reported to the caller as
  // Succeeded, so a 0 in the slot is how the caller learns that there is no object.
  if (slot != 0 && vdk::guest::Holds<vdk::be_u32>(slot)) At<vdk::be_u32>(slot) = 0;
  // This arms the first step without making the operation Ready; starting it is left to the code
  // that created the task.
  ArmRequestStep(task, kCachedObjectFetchStepEntry.kAddress, kCachedObjectFetchDescriptor);
  return task;
}

uint32_t NewCachedObjectFetchTask(uint32_t call_id, uint32_t owner, uint32_t argument,
                                  uint32_t key, uint32_t slot) {
  const uint32_t task = core_runtime::FrameworkNew(sizeof(CachedObjectFetchTaskRecord),
                                                   core_runtime::kNoSourceFile, 0);
  // On 0 the constructor has not run: the slot is not cleared and the context under `call_id` is
  // not completed, so both are left to the caller.
  if (task == 0) return 0;
  return ConstructCachedObjectFetchTask(task, call_id, owner, argument, key, slot);
}

void DestroyCachedObjectFetchTask(uint32_t task) {
  vdk::guest::Enter<"DestroyCachedObjectFetchTask">();
  // The call's destructor cancels it when still pending, so a late reply finds nothing.
  client_proxies::DestroyClientCall(RequestCall(task));
  // Destroyed after the call, because the call holds this buffer's address as its out-place 1 and
  // a reply could otherwise be read into a buffer already torn down.
  shared_objects::PooledBufferDestroy(ReplyBuffer(task));
}

namespace {
uint32_t DeleteCachedObjectFetchTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteCachedObjectFetchTaskEntry);
  DestroyCachedObjectFetchTask(task);
  // Bit 0 asks for the memory to be freed as well: flags 1 destroys and frees, flags 0 only
  // destroys, as for a task placed in storage it does not own. The address returned is then only a
  // number, not a live task.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(task);
  return task;
}
}  // namespace
VDK_GUEST_FUNCTION(kDeleteCachedObjectFetchTaskEntry, DeleteCachedObjectFetchTask);

// A cached object answers the caller at once and nothing is sent. Otherwise the step sends the
// request with the embedded call and arms the decode step for that call's end, so the task and its
// buffers must stay in place until then.
void CachedObjectFetchStep(uint32_t task) {
  vdk::guest::Enter(kCachedObjectFetchStepEntry);
  const CachedObjectFetchTaskRecord& t = Task(task);
  const uint32_t owner = t.task.owner;
  if (const uint32_t object = FindCachedObject(owner, t.key); object != 0) {
    GiveToSlot(task, object);
    return CompleteRequestCallDefault(task, kSucceeded);
  }
  const uint32_t call = RequestCall(task);
  const uint32_t proxy = OwnerIsThere(owner) ? static_cast<uint32_t>(At<CachedObjectOwnerRecord>(owner).proxy) : 0;
  if (!ProxyHasLink(proxy, call)) return CompleteRequestCallDefault(task, kFailed);
  CopyProxyTagIntoCall(proxy, call);
  // The parameter writer takes guest addresses, so the two words are copied to the guest stack.
  // The lambda captures them by reference and is valid only during this step.
  StackLocal<std::array<vdk::be_u32, 2>> inputs;
  (*inputs)[0] = t.argument;
  (*inputs)[1] = t.key;
  // The order sets the out-place numbers that ReadCachedObjectReply uses: 0 is the result, 1 the
  // buffer. Swapping them here would make the reader store each value in the other's memory.
  const std::array<uint32_t, 2> outputs = {ReplyResult(task), ReplyBuffer(task)};
  client_proxies::RunCallWrapper(proxy, call, kCachedObjectMethod, outputs, [&](uint32_t message) {
    client_proxies::WriteU32Parameter(message, inputs.address());
    client_proxies::WriteU32Parameter(message, inputs.address() + 4);
  });
  // Whatever the send answered, the decode step runs when the call has ended.
  if (WaitForRequestCall(task, call, kCachedObjectDecodeStepEntry.kAddress,
                         kCachedObjectDecodeDescriptor) == RequestCallWait::kNotStarted)
    CompleteRequestCallWithCode(task, kFailed, kRequestTaskNotStarted);
}
VDK_GUEST_FUNCTION(kCachedObjectFetchStepEntry, CachedObjectFetchStep);

// Sorts the end of the lower call into three outcomes: still in progress waits again, any end but
// Succeeded leaves the slot 0 and reports success, and Succeeded goes on to decode the buffer.
void CachedObjectDecodeStep(uint32_t task) {
  vdk::guest::Enter(kCachedObjectDecodeStepEntry);
  const CachedObjectFetchTaskRecord& t = Task(task);
  const uint32_t state = t.request_call.base.state;
  if (state == kInProgress) {
    // Woken before its call ended: wait again.
    WaitForRequestCall(task, RequestCall(task), kCachedObjectDecodeStepEntry.kAddress,
                       kCachedObjectDecodeDescriptor);
    return;
  }
  if (state != kSucceeded) {
    // The lower call failed or was cancelled: the caller tests its slot, left 0.
    return CompleteRequestCallDefault(task, kSucceeded);
  }
  const auto& buffer = t.reply_buffer;
  const uint32_t size = buffer.size;
  uint32_t object = 0;
  // A call can succeed while the result carried in its reply is a failure, so both are tested. The
  // size is checked against the buffer's own capacity and the fixed limit before the decoder sees
  // it.
  if (foundation::ResultSucceeded(ReplyResult(task)) && size <= buffer.capacity &&
      size <= kCachedObjectReplyCapacity) {
    CachedObjectDecoder decoder;
    {
      // The decoder is copied under the lock and run outside it, so a slow decoder does not block
      // SetCachedObjectDecoder, and one that calls it does not deadlock.
      const std::lock_guard held(decoder_mutex);
      decoder = Decoder();
    }
    object = decoder ? decoder(buffer.data, size) : DecodeCachedObjectBytes(buffer.data, size);
  }
  // Unlike a failed lower call, a reply that arrived but gave no object ends the caller's context
  // as Failed. This covers a failed result, a size over the limits and a decoder that returned 0.
  if (object == 0) return CompleteRequestCallDefault(task, kFailed);
  // The slot comes first, while the decoder's reference still keeps the object alive. CacheObject
  // may release that reference, and the object could then be gone before the slot took its own.
  GiveToSlot(task, object);
  // The cache takes over the decoder's reference (given back when it cannot keep the object).
  CacheObject(t.task.owner, t.key, object);
  // The answer of CacheObject is not needed: a caller still pending has its object even when the
  // cache could not keep it, and a later fetch of the key simply sends again.
  CompleteRequestCallDefault(task, kSucceeded);
}
VDK_GUEST_FUNCTION(kCachedObjectDecodeStepEntry, CachedObjectDecodeStep);

// Reads the reply in wire order: method number, result into out-place 0, then a counted run of
// bytes into out-place 1. Each refusal ends the call before returning false, so the decode step
// runs in those cases too.
bool ReadCachedObjectReply(uint32_t reply, uint32_t call) {
  vdk::guest::Enter<"ReadCachedObjectReply">();
  if (client_proxies::ReadReplyMethod(reply) != client_proxies::ReplyNumber(kCachedObjectMethod)) {
    FailCall(call);
    return false;
  }
  if (!client_proxies::ReadResultReplyValue(reply, call, 0)) {
    FailCall(call);
    return false;
  }
  // The count bounded by the bytes left and by what the buffer can still take.
  uint32_t count = 0;
  const uint32_t place = client_proxies::GetOutParameterPointer(call, 1);
  uint32_t room = kCachedObjectReplyCapacity;
  if (place != 0 && vdk::guest::Holds<foundation::PooledBufferView>(place)) {
    const auto& view = At<foundation::PooledBufferView>(place);
    // With capacity 100 and size 40 the room is 60. A size at or above the capacity gives 0, where
    // a plain subtraction could wrap to a huge room.
    room = view.size < view.capacity ? view.capacity - view.size : 0;
  }
  const uint32_t position = foundation::MessageStreamGetPosition(reply);
  const uint32_t size = foundation::MessageStreamSize(reply);
  // The count is still unread at `position`, hence the 4. With position 16 and size 40, a count of
  // 20 just fits (16 + 4 + 20 = 40) and 21 is refused. The 64-bit sum keeps a huge count from
  // wrapping below the size.
  if (!PeekCount(reply, count) || count > room || uint64_t{position} + 4 + count > size) {
    FailCall(call);
    return false;
  }
  if (!client_proxies::ReadBufferReplyValue(reply, call, 1)) {
    FailCall(call);
    return false;
  }
  return true;
}

namespace {
// Whether `call` is the request call embedded in a fetch task (the task's class word before it).
bool IsFetchRequestCall(uint32_t call) {
  constexpr uint32_t kOffset = offsetof(CachedObjectFetchTaskRecord, request_call);
  // Steps back from the member to the start of the task that would contain it. An address below
  // the offset would wrap, and the whole record must be readable before its first word is compared
  // with this class's table; a call embedded in anything else does not match.
  if (call < kOffset ||
      !vdk::guest::HoldsBytes(call - kOffset, sizeof(CachedObjectFetchTaskRecord)))
    return false;
  return At<vdk::be_u32>(call - kOffset) == CachedObjectFetchTaskTable();
}

// A fetch's request call takes method 3's reply only (the bounded reader refuses any other
// number: another method's reader would store values of other types in its out-places). Another
// call of the protocol: 0x8003 by the bounded reader, any other number (the protocol's other
// methods, which share its one registry entry) by the named-buffer proxy's reader.
void CachedObjectReplyReader(uint32_t proxy, uint32_t reply, uint32_t call) {
  vdk::guest::Enter(kCachedObjectReplyReaderEntry);
  const uint32_t position = foundation::MessageStreamGetPosition(reply);
  const uint32_t number = client_proxies::ReadReplyMethod(reply);
  // The number was read only to choose a reader. ReadCachedObjectReply reads it again itself, so
  // the position must be back in front of it.
  foundation::MessageStreamSeek(reply, position);
  // The first test matters when the number is wrong: a fetch's call still goes to the bounded
  // reader, which fails the call and so wakes the task.
  if (IsFetchRequestCall(call) || number == client_proxies::ReplyNumber(kCachedObjectMethod)) {
    ReadCachedObjectReply(reply, call);
    return;
  }
  client_proxies::DispatchNamedBufferReply(proxy, reply, call);
}
}  // namespace
VDK_GUEST_FUNCTION(kCachedObjectReplyReaderEntry, CachedObjectReplyReader);

}  // namespace tavo::online::remote_calls
