// The peer exchange member of a link: the registry of members by link, the exchange key, the
// reply check and the exchange reply task's starters.
#include "online/remote_calls/client_tasks/peer_exchange_member.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/container_trees.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/client_tasks/exchange_steps.h"
#include "online/remote_calls/client_tasks/exchange_task_records.h"
#include "online/remote_calls/client_tasks/exchange_tasks.h"
#include "online/remote_calls/peer_links/open_link_operations.h"
#include "online/remote_calls/peer_links/peer_link_records.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/service_objects/service_objects.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/crypto/hmac_md5.h"
#include "online/strings/crypto/strings_hmac_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// The longest password whose characters key the exchange.
constexpr uint32_t kLongestPassword = 4096;

// Members by link. The blocks are guest memory; the map only finds them.
std::mutex members_mutex;
// The map is a function-local static, so it exists from the first call on, whatever the order of
// static initialisation. It returns a bare reference, so a caller must hold members_mutex for as
// long as it uses the map.
std::map<uint32_t, uint32_t>& Members() {
  static std::map<uint32_t, uint32_t> members;
  return members;
}
void ResetMembers() {
  const std::lock_guard held(members_mutex);
  // Only the lookup entries go; the guest blocks they point to are not freed here. After a reset,
  // a link value used again starts with a new member.
  Members().clear();
}
[[maybe_unused]] const bool kMembersReset = foundation::OnFrameworkReset(&ResetMembers);

// Decides whether an arbitrary guest address is a usable link. The range check must come first,
// because the record is read through the address. A matching class table is not enough: a link
// whose count has reached zero is refused too.
bool IsLivePeerLink(uint32_t link) {
  if (link == 0 || !vdk::guest::Holds<PeerLinkRecord>(link)) return false;
  const PeerLinkRecord& record = At<PeerLinkRecord>(link);
  return record.base.table == PeerLinkTable() && record.base.count != 0;
}

uint32_t MemberKey(uint32_t member) {
  return member + static_cast<uint32_t>(offsetof(PeerExchangeMemberRecord, key));
}
uint32_t MemberMap(uint32_t member) {
  return member + static_cast<uint32_t>(offsetof(PeerExchangeMemberRecord, key_map));
}

// The member must already be out of the registry, or a lookup could hand out a freed block. The
// key array and the key map own storage of their own, so they are destroyed before the block that
// contains them.
void FreeMember(uint32_t member) {
  core_runtime::ByteArrayDestroy(MemberKey(member));
  PeerKeyMapDestroy(MemberMap(member));
  At<PeerExchangeMemberRecord>(member).peer_id = 0;
  core_runtime::FrameworkDelete(member);
}

// The bytes a pooled buffer holds (size cut to capacity); 0 when they do not lie in guest memory.
uint32_t BufferBytes(uint32_t buffer, uint32_t* data) {
  // On the early returns *data is left untouched, so callers set it to 0 beforehand and use it
  // only with a nonzero size. A view with size 40 and capacity 32 counts as 32 bytes.
  if (buffer == 0 || !vdk::guest::Holds<foundation::PooledBufferView>(buffer)) return 0;
  const auto& view = At<foundation::PooledBufferView>(buffer);
  const uint32_t size = std::min<uint32_t>(view.size, view.capacity);
  if (size != 0 && !vdk::guest::HoldsBytes(view.data, size)) return 0;
  *data = view.data;
  return size;
}

// The password's characters (a NUL-terminated text, bounded); 0 bytes for none.
uint32_t PasswordLength(uint32_t chars) {
  if (chars == 0) return 0;
  uint32_t length = 0;
  // The range check precedes the read of every character, so a text without a NUL ends at the edge
  // of guest memory or at 4096 characters. A longer password is therefore keyed by its first 4096
  // characters.
  while (length < kLongestPassword && vdk::guest::HoldsBytes(chars + length, 1) &&
         At<vdk::be_u8>(chars + length) != 0)
    ++length;
  return length;
}

uint64_t LoadLittle64(const uint8_t* bytes) {
  uint64_t value = 0;
  // Runs from the last byte to the first, so that byte 0 ends up lowest: 01 02 followed by six
  // zeros gives 0x0201. The result does not depend on the host's byte order.
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}
uint32_t LoadLittle32(const uint8_t* bytes) {
  // The casts come before the shifts because a plain byte promotes to signed int, where a top byte
  // of 0x80 or more shifted by 24 would reach the sign bit.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Compares without stopping at the first difference.
bool SameCode(const uint8_t* a, const uint8_t* b) {
  uint8_t difference = 0;
  // Differences are gathered with OR, so the loop does the same work wherever the codes differ.
  // Both pointers must have kExchangeReplyCodeSize readable bytes.
  for (uint32_t i = 0; i < kExchangeReplyCodeSize; ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

// Builds a reply task around a private copy of the reply, so the caller's buffer may change or go
// before the task runs. Returns 0 when the task or the copy cannot be allocated; scheduling is
// left to the two starters.
uint32_t NewReplyTask(uint32_t link, uint32_t caller_call_id, uint32_t entry_word,
                      uint32_t holder_slot, uint32_t reply) {
  const uint32_t task =
      core_runtime::FrameworkNew(kExchangeReplyTaskSize, core_runtime::kNoSourceFile, 0);
  if (task == 0) return 0;
  const uint32_t copy = shared_objects::PooledBufferObjectAlloc();
  if (copy == 0) {
    // The task has not been constructed yet, so only its raw block is given back and no destructor
    // runs.
    core_runtime::FrameworkDelete(task);
    return 0;
  }
  uint32_t data = 0;
  const uint32_t size = BufferBytes(reply, &data);
  shared_objects::PooledBufferCreate(copy, std::max<uint32_t>(size, 1));
  if (size != 0) shared_objects::PooledBufferWrite(copy, data, size, 0);
  // The map is found through the link when the task runs: the link may go before it does.
  ConstructExchangeReplyTask(task, caller_call_id, link, entry_word, holder_slot, 0, copy);
  // No reference to the copy is released here; the flag marks the task as its owner.
  At<ExchangeReplyTaskRecord>(task).owns_reply_target = 1;
  // The reply is here already: its context has Succeeded.
  const uint32_t context = ExchangeReplyContext(task);
  if (connections::BeginCall(context)) {
    StackLocal<foundation::FrameworkResult> ok;
    foundation::StoreResult(ok.address(), foundation::kResultSuccess);
    connections::MarkCallSucceeded(context, ok.address());
  }
  return task;
}

}  // namespace

// Accepts either a link or a reply container. A container leads to its owner, which must carry the
// timed service client's table, and from there to the held link. Every hop is checked before it is
// read, and a failed check gives 0.
uint32_t ExchangeLinkOf(uint32_t link_or_container) {
  if (IsLivePeerLink(link_or_container)) return link_or_container;
  if (link_or_container == 0 || !vdk::guest::Holds<ReplyContainerRecord>(link_or_container))
    return 0;
  const uint32_t client = At<ReplyContainerRecord>(link_or_container).owner;
  if (client == 0 || !vdk::guest::Holds<TimedServiceClientRecord>(client) ||
      At<TimedServiceClientRecord>(client).user.table != TimedServiceClientTable())
    return 0;
  const uint32_t held = At<TimedServiceClientRecord>(client).user.held;
  return IsLivePeerLink(held) ? held : 0;
}

// Looks up only: it neither creates a member nor checks that the link is live. The registry lock
// is dropped on return, so the address is good only until ForgetPeerExchange runs; the master lock
// keeps that out.
uint32_t FindPeerExchangeMember(uint32_t link) {
  const std::lock_guard held(members_mutex);
  const auto found = Members().find(link);
  return found != Members().end() ? found->second : 0;
}

// Gives the link's member, making it on first use. Search and insertion share one hold of the
// lock, so two callers asking for the same link cannot create two members. Returns 0 for a link
// that is not live or when allocation fails.
uint32_t PeerExchangeMemberOf(uint32_t link) {
  if (!IsLivePeerLink(link)) return 0;
  const std::lock_guard held(members_mutex);
  if (const auto found = Members().find(link); found != Members().end()) return found->second;
  const uint32_t member =
      core_runtime::FrameworkNew(sizeof(PeerExchangeMemberRecord), core_runtime::kNoSourceFile, 0);
  if (member == 0) return 0;
  PeerExchangeMemberRecord& record = At<PeerExchangeMemberRecord>(member);
  record.link = link;
  record.peer_known = 0;
  record.peer_id = 0;
  core_runtime::ByteArrayInit(MemberKey(member));
  PeerKeyMapInit(MemberMap(member));
  Members()[link] = member;
  return member;
}

void ForgetPeerExchange(uint32_t link) {
  // Under the master lock: an exchange step reading the member holds it.
  const connections::MasterLockScope lock;
  uint32_t member = 0;
  {
    const std::lock_guard held(members_mutex);
    const auto found = Members().find(link);
    if (found == Members().end()) return;
    member = found->second;
    // The entry is erased before the block is freed, so no later lookup finds a dying member. A
    // second call for the same link returns early above. The lock order is master lock first, then
    // members_mutex.
    Members().erase(found);
  }
  // The entries' releases run outside the registry's lock.
  FreeMember(member);
}

uint32_t PeerExchangeKeyMap(uint32_t link) {
  const uint32_t member = FindPeerExchangeMember(link);
  return member != 0 ? MemberMap(member) : 0;
}

bool PeerExchangeId(uint32_t member, uint64_t* peer_id) {
  // The flag, not the id, says whether the peer is known, because an id of 0 could be a real one.
  // An unknown peer or a member of 0 stores 0 and returns false.
  const bool known = member != 0 && At<PeerExchangeMemberRecord>(member).peer_known != 0;
  if (peer_id != nullptr) *peer_id = known ? static_cast<uint64_t>(At<PeerExchangeMemberRecord>(member).peer_id) : 0;
  return known;
}

// Computes the HMAC-MD5 of `count` bytes at `data` under the given key, working through two
// temporary pooled buffers. On failure it returns sixteen zero bytes, so callers must look at
// `made` before using the code.
std::array<uint8_t, 16> ExchangeReplyCode(uint32_t key, uint32_t key_count, uint32_t data,
                                          uint32_t count, bool* made) {
  std::array<uint8_t, 16> code{};
  bool computed = false;
  StackLocal<strings::HmacMd5Hasher> hasher;
  strings::HmacMd5HasherInit(hasher.address());
  strings::HmacMd5SetKey(hasher.address(), key, key + key_count);
  const uint32_t input = shared_objects::PooledBufferObjectAlloc();
  const uint32_t output = shared_objects::PooledBufferObjectAlloc();
  if (input != 0 && output != 0) {
    // A buffer is created with at least one byte even for empty input; the write is then skipped.
    shared_objects::PooledBufferCreate(input, std::max<uint32_t>(count, 1));
    shared_objects::PooledBufferCreate(output, kExchangeReplyCodeSize);
    if (count != 0) shared_objects::PooledBufferWrite(input, data, count, 0);
    uint32_t held = 0;
    // Only over all of the bytes: a code of fewer would check something else.
    if (BufferBytes(input, &held) == count) {
      strings::HmacMd5HasherCompute(hasher.address(), input, output);
      uint32_t digest = 0;
      if (BufferBytes(output, &digest) >= kExchangeReplyCodeSize) {
        std::memcpy(code.data(), vdk::guest::HostOf(digest), code.size());
        computed = true;
      }
    }
  }
  // Runs on success and failure alike. The input may hold a message and the output may be a key
  // for BuildExchangeBytes, so both are wiped before their references are released.
  for (const uint32_t buffer : {input, output}) {
    if (buffer == 0) continue;
    WipePooledBufferBytes(buffer);
    foundation::RefCountedReleaseCall(buffer);
  }
  strings::HmacMd5HasherDestroy(hasher.address());
  if (made != nullptr) *made = computed;
  return code;
}

// Derives the exchange key: the password keys an HMAC-MD5 over the label and the source value.
// PrepareExchange later copies the result into a member, where it checks replies.
void BuildExchangeBytes(uint32_t bytes, uint32_t source, uint32_t password) {
  vdk::guest::Enter<"BuildExchangeBytes">();
  if (bytes == 0) return;
  // The label, then the source value least significant byte first.
  constexpr uint32_t kLabelSize = sizeof(kExchangeKeyLabel) - 1;
  StackLocal<std::array<uint8_t, kLabelSize + 4>> message;
  std::memcpy(message->data(), kExchangeKeyLabel, kLabelSize);
  // A source of 0x01020304 is appended as 04 03 02 01. Both ends must use the same order, or their
  // keys differ.
  for (uint32_t i = 0; i < 4; ++i) (*message)[kLabelSize + i] = static_cast<uint8_t>(source >> (8 * i));
  bool made = false;
  std::array<uint8_t, 16> key = ExchangeReplyCode(password, PasswordLength(password),
                                                  message.address(), kLabelSize + 4, &made);
  StackLocal<std::array<uint8_t, 16>> placed;
  *placed = key;
  // No key of zeros when the code could not be computed: the bytes stay empty.
  if (!made || !core_runtime::ByteArrayAssign(bytes, placed.address(), kExchangeKeySize))
    core_runtime::ByteArrayAssign(bytes, 0, 0);
  // The derived key has been copied into `bytes` by now, so the working copies in guest and host
  // memory are cleared.
  placed->fill(0);
  key.fill(0);
  message->fill(0);
}

// Sets the key that the next reply is checked with. Without usable bytes the member's key is
// emptied, and ReadExchangeReply then refuses replies until a key is set again.
void PrepareExchange(uint32_t member, uint32_t bytes) {
  vdk::guest::Enter<"PrepareExchange">();
  if (member == 0) return;
  const connections::MasterLockScope lock;
  const uint32_t key = MemberKey(member);
  if (bytes == 0) {
    core_runtime::ByteArrayResize(key, 0);
    return;
  }
  // At most kExchangeKeySize bytes are taken; a longer array is cut, a shorter one is used whole.
  const uint32_t count =
      std::min<uint32_t>(core_runtime::ByteArrayLength(At<core_runtime::ByteArrayRecord>(bytes)),
                         kExchangeKeySize);
  const uint32_t data = core_runtime::ByteArrayData(bytes);
  if (count == 0 || !vdk::guest::HoldsBytes(data, count)) {
    core_runtime::ByteArrayResize(key, 0);
    return;
  }
  // A copy that cannot be had leaves no key, never the one before.
  if (!core_runtime::ByteArrayAssign(key, data, count)) core_runtime::ByteArrayResize(key, 0);
}

// Checks a reply laid out as an 8-byte peer id, a 4-byte body length, the body and the code, then
// moves the body into `buffer`. Nothing in the buffer or the member changes until every check has
// passed, so a refused reply leaves both as they were.
bool ReadExchangeReply(uint32_t member, uint32_t reply_target, uint32_t buffer) {
  vdk::guest::Enter<"ReadExchangeReply">();
  if (member == 0 || buffer == 0 || !vdk::guest::Holds<foundation::PooledBufferView>(buffer))
    return false;
  const connections::MasterLockScope lock;
  PeerExchangeMemberRecord& record = At<PeerExchangeMemberRecord>(member);
  const uint32_t key = MemberKey(member);
  const uint32_t key_count = core_runtime::ByteArrayLength(record.key);
  const uint32_t key_data = core_runtime::ByteArrayData(key);
  if (key_count == 0 || !vdk::guest::HoldsBytes(key_data, key_count)) return false;
  uint32_t data = 0;
  const uint32_t size = BufferBytes(reply_target, &data);
  // This minimum also keeps the subtraction below from wrapping.
  if (size < kExchangeReplyHeadSize + kExchangeReplyCodeSize) return false;
  const auto* bytes = static_cast<const uint8_t*>(vdk::guest::HostOf(data));
  const uint64_t peer_id = LoadLittle64(bytes);
  const uint32_t body = LoadLittle32(bytes + 8);
  // Exactly the head, the body and the code: nothing missing, nothing after.
  if (body != size - kExchangeReplyHeadSize - kExchangeReplyCodeSize) return false;
  if (body > At<foundation::PooledBufferView>(buffer).capacity) return false;
  bool made = false;
  // The code covers the head as well as the body, so a changed peer id or length fails just as a
  // changed body does.
  const std::array<uint8_t, 16> code =
      ExchangeReplyCode(key_data, key_count, data, kExchangeReplyHeadSize + body, &made);
  if (!made || !SameCode(code.data(), bytes + kExchangeReplyHeadSize + body)) return false;
  // The first accepted reply fixes the peer id for this member; a later one with another id is
  // refused even if its code matches.
  if (record.peer_known != 0 && static_cast<uint64_t>(record.peer_id) != peer_id) return false;
  auto& view = At<foundation::PooledBufferView>(buffer);
  if (body != 0) {
    if (!vdk::guest::HoldsBytes(view.data, body)) return false;
    // memmove, because nothing here rules out that the reply and the destination buffer share
    // bytes.
    std::memmove(vdk::guest::HostOf(view.data), bytes + kExchangeReplyHeadSize, body);
  }
  view.size = body;
  record.peer_id = peer_id;
  record.peer_known = 1;
  return true;
}

bool StartExchangeReplyTask(uint32_t link, uint32_t caller, uint32_t entry_word,
                            uint32_t holder_slot, uint32_t reply) {
  vdk::guest::Enter<"StartExchangeReplyTask">();
  // The lambda captures by reference, which holds because StartCallerTask builds the task before
  // it returns.
  return StartCallerTask(caller, [&](uint32_t call_id) {
    return NewReplyTask(link, call_id, entry_word, holder_slot, reply);
  });
}

// Schedules a reply that no caller waits for, hence call id 0 and holder slot 0. True means the
// task was made and handed to the scheduler, not that the reply passed its check, which happens
// when the task runs.
bool FileExchangeReply(uint32_t link, uint32_t entry_word, uint32_t reply) {
  vdk::guest::Enter<"FileExchangeReply">();
  const connections::MasterLockScope lock;
  const uint32_t core = GetFrameworkCore();
  if (core == 0 || link == 0) return false;
  const uint32_t task = NewReplyTask(link, 0, entry_word, 0, reply);
  if (task == 0) return false;
  shared_objects::ScheduleJob(core, task, false);
  return true;
}

}  // namespace tavo::online::remote_calls
