// The event session's queue, entry table and accepted names, its update steps of states 4, 6 and
// 8, its closing and clean-up, and its local address record.
#include <array>
#include <vector>

#include <fmt/format.h>
#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/calls/call_state_operations.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/event_session/event_session.h"
#include "online/protocol_types/event_session/event_session_methods.h"
#include "online/protocol_types/event_session/event_session_parts.h"
#include "online/protocol_types/event_session/event_session_settings.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::protocol_types {

using namespace event_session_parts;
using foundation::CallState;
using vdk::guest::At;

namespace {

inline constexpr vdk::guest::Method<0, uint32_t(uint32_t, uint32_t)> kDeleteSlot;

// Keys order as signed 32-bit numbers (the default user's -1 first).
int32_t KeyAt(uint32_t element) { return static_cast<int32_t>(At<SessionEntrySlot>(element).key); }

}  // namespace

// --- Shared pieces ------------------------------------------------------------------------------

namespace event_session_parts {

uint32_t CallStateOf(uint32_t call) {
  // An address at which no call record is held also gives 0, so callers can pass a stale or empty
  // field without a check of their own.
  if (call == 0 || !vdk::guest::Holds<foundation::CallContextRecord>(call)) return 0;
  return At<foundation::CallContextRecord>(call).state;
}

void DeleteObject(uint32_t object) {
  if (object != 0) kDeleteSlot(object, 1);
}

void ForEachWord(uint32_t list, const std::function<void(uint32_t node, uint32_t word)>& visit) {
  strings::FindNodeInList(list, [&](uint32_t node) {
    visit(node, At<vdk::be_u32>(node + strings::kListElement));
    // Returning false tells the search that nothing matched, which carries the walk on to the last
    // node.
    return false;
  });
}

void ForEachEntry(uint32_t session,
                  const std::function<bool(uint32_t node, uint32_t entry)>& visit) {
  strings::FindInTree(EntriesOf(session), [&](uint32_t node) {
    const uint32_t entry = At<SessionEntrySlot>(node + strings::kTreeElement).entry;
    // Slots whose entry word is 0 are skipped; EventSessionCleanup leaves such slots for a moment.
    // A visit that returns true ends the walk early, so visitors that want every entry return
    // false.
    return entry != 0 && visit(node, entry);
  });
}

uint32_t CopyHostText(const std::string& text) {
  const uint32_t size = static_cast<uint32_t>(text.size());
  // One byte more than the text for the NUL: "abc" takes 4 bytes with the NUL at copy + 3. The
  // caller owns the array and gives it back with FrameworkDeleteArray.
  const uint32_t copy = core_runtime::FrameworkNewArray(size + 1, 0, 0);
  if (copy == 0) return 0;
  for (uint32_t i = 0; i < size; ++i)
    At<uint8_t>(copy + i) = static_cast<uint8_t>(text[i]);
  At<uint8_t>(copy + size) = 0;
  return copy;
}

void AssignHostText(uint32_t string, const std::string& text) {
  const uint32_t copy = CopyHostText(text);
  // When the copy is refused, the target string keeps its former text and the caller is not told.
  if (copy == 0) return;
  strings::StringAssignCStr(string, copy);
  // The temporary may carry a login text, so its characters are zeroed before the memory goes back
  // to the allocator.
  for (uint32_t i = 0; i < text.size(); ++i)
    At<uint8_t>(copy + i) = 0;
  core_runtime::FrameworkDeleteArray(copy);
}

uint32_t NewClientCall() {
  const uint32_t call = core_runtime::FrameworkNew(sizeof(client_proxies::ClientCallRecord), 0, 0);
  if (call != 0) client_proxies::ConstructClientCall(call, 0);
  return call;
}

void WipeAndDestroyString(uint32_t string) {
  // The string's first word is the address of its characters. They must be zeroed before
  // StringDestroy, after which that storage no longer belongs to the string. The length is capped
  // at 0xFFFF.
  const uint32_t chars = At<vdk::be_u32>(string);
  const uint32_t length = foundation::HeldTextLength(chars, 0xFFFF);
  for (uint32_t i = 0; i < length; ++i)
    At<uint8_t>(chars + i) = 0;
  strings::StringDestroy(string);
}

void ClearAcceptedNames(uint32_t session) {
  // Posting threads read the names under the session's lock.
  const SessionLock lock(session);
  // The tree's elements are framework strings with storage of their own, so the callback destroys
  // each one; freeing the nodes alone would leak the characters.
  collections::ContainerTreeClear(AcceptedOf(session),
                                  [](uint32_t element) { strings::StringDestroy(element); });
}

}  // namespace event_session_parts

// --- Queue, entries and names -------------------------------------------------------------------


uint32_t GetOrCreateEntry(uint32_t session, uint32_t key) {
  vdk::guest::Enter<"GetOrCreateEntry">();
  // A request for the default user is redirected once another default key has been set: with a
  // default entry key of 7, key -1 finds or makes entry 7. Other keys pass through unchanged.
  if (key == kDefaultUserKey && GetDefaultEntryKey() != kDefaultUserKey) key = GetDefaultEntryKey();
  const int32_t wanted = static_cast<int32_t>(key);
  const uint32_t tree = EntriesOf(session);
  // The two comparisons tell smaller and larger keys apart; a key for which neither holds is the
  // match. No match can come back as 0 or as the tree's end, so both are tested below.
  const uint32_t node = strings::TreeFind(
      tree, [&](uint32_t element) { return KeyAt(element) < wanted; },
      [&](uint32_t element) { return wanted < KeyAt(element); });
  if (node != 0 && node != strings::TreeEnd(tree))
    return At<SessionEntrySlot>(node + strings::kTreeElement).entry;
  // The limit applies to new keys only, since a key already in the tree was returned above even
  // when the table is full.
  if (At<strings::OrderedTree>(tree).size >= kMaxSessionEntries) return 0;
  const uint32_t entry = core_runtime::FrameworkNew(sizeof(EventSessionEntryRecord), 0, 0);
  if (entry == 0) return 0;
  // The entry takes the session's present service client, which may still be 0; AwaitAcceptedNames
  // gives it to all entries once the login has succeeded.
  ConstructSessionEntry(entry, key, LocalAddressOf(session), Session(session).service_client,
                        Session(session).created_at);
  // A scratch element for the insertion, which copies its bytes into the tree's node. It is
  // therefore released below whether or not the insertion worked.
  const uint32_t slot = core_runtime::FrameworkAllocate(sizeof(SessionEntrySlot),
                                                        core_runtime::AllocationCategory::kObject);
  bool inserted = false;
  if (slot != 0) {
    At<SessionEntrySlot>(slot).key = key;
    At<SessionEntrySlot>(slot).entry = entry;
    inserted = collections::ContainerTreeInsertUnique(
                   tree, slot, sizeof(SessionEntrySlot),
                   [&](uint32_t element) { return wanted < KeyAt(element); },
                   [&](uint32_t element) { return KeyAt(element) < wanted; })
                   .inserted;
    core_runtime::FrameworkRelease(slot, core_runtime::AllocationCategory::kObject);
  }
  // Reached when the scratch slot or the tree node was refused. No tree slot owns the entry then,
  // so it is deleted here and the caller gets 0, as for a full table.
  if (!inserted) {
    DeleteSessionEntry(entry, 1);
    return 0;
  }
  return entry;
}

bool IsAcceptedName(uint32_t session, uint32_t name) {
  vdk::guest::Enter<"IsAcceptedName">();
  const uint32_t tree = AcceptedOf(session);
  // Uses the same StringLess order as the insertion in AwaitAcceptedNames; the two must stay alike
  // or names in the tree would not be found.
  const uint32_t node = strings::TreeFind(
      tree, [&](uint32_t element) { return strings::StringLess(element, name); },
      [&](uint32_t element) { return strings::StringLess(name, element); });
  return node != 0 && node != strings::TreeEnd(tree);
}

// --- The local address record -------------------------------------------------------------------

namespace {

// The title address query into a scratch record; its flags.
struct TitleAnswer {
  // An answer left at its defaults also stands for refused scratch memory; UpdateMachineIdText
  // treats zero flags as a failure.
  uint32_t flags = 0;
  uint32_t address = 0;
  uint32_t online_address = 0;
  uint64_t machine_id = 0;
  bool machine_id_given = false;
};

TitleAnswer AskTitleAddress(bool with_machine_id) {
  TitleAnswer answer;
  constexpr uint32_t kRecordBytes = 36;
  // One block of 44 bytes: the title address record at offset 0 and the 64-bit machine id at
  // offset 36. It is zeroed first, so whatever a query leaves unwritten reads as 0.
  const uint32_t scratch =
      core_runtime::FrameworkAllocate(kRecordBytes + 8, core_runtime::AllocationCategory::kObject);
  if (scratch == 0) return answer;
  for (uint32_t i = 0; i < kRecordBytes + 8; ++i)
    At<uint8_t>(scratch + i) = 0;
  const EventSessionPlatform& platform = CurrentEventSessionPlatform();
  answer.flags = platform.title_address(scratch);
  answer.address = At<vdk::be_u32>(scratch);
  answer.online_address = At<vdk::be_u32>(scratch + 4);
  // The machine id is derived from the record just filled, so it is asked for only when the first
  // query returned flags. The platform call returns 0 for success, hence the comparison.
  if (with_machine_id && answer.flags != 0) {
    answer.machine_id_given = platform.machine_id(scratch, scratch + kRecordBytes) == 0;
    answer.machine_id = At<vdk::be_u64>(scratch + kRecordBytes);
  }
  core_runtime::FrameworkRelease(scratch, core_runtime::AllocationCategory::kObject);
  return answer;
}

}  // namespace

bool UpdateMachineIdText(uint32_t record) {
  vdk::guest::Enter<"UpdateMachineIdText">();
  const TitleAnswer answer = AskTitleAddress(true);
  if (answer.flags == 0 || !answer.machine_id_given) return false;
  // Zero-padded to 16 upper-case digits, so the text has a fixed length: 0x1AB becomes
  // 00000000000001AB. On the failure return above, the former text stays.
  AssignHostText(record + offsetof(LocalAddressRecord, machine_id_text),
                 fmt::format("{:016X}", answer.machine_id));
  return true;
}

bool UpdateAddress(uint32_t record) {
  vdk::guest::Enter<"UpdateAddress">();
  constexpr uint32_t kTroubleshoot = 0x8000;
  constexpr uint32_t kNoAddress = 0x0001;
  const TitleAnswer answer = AskTitleAddress(false);
  // Either bit rejects the answer and leaves the stored address alone: flags 0x8004 fail on
  // 0x8000, while 0x0004 passes.
  if ((answer.flags & (kTroubleshoot | kNoAddress)) != 0) return false;
  // The record's second word is preferred; its first word serves only when the second is 0.
  At<LocalAddressRecord>(record).address =
      answer.online_address != 0 ? answer.online_address : answer.address;
  return true;
}

// --- Steps of states 4, 6 and 8 -----------------------------------------------------------------

void CheckLocalAddress(uint32_t session) {
  vdk::guest::Enter<"CheckLocalAddress">();
  // Both updates run before either result is tested, so the address is refreshed even when the
  // machine id fails. Each makes its own title address query.
  const bool machine_id = UpdateMachineIdText(LocalAddressOf(session));
  const bool address = UpdateAddress(LocalAddressOf(session));
  if (machine_id && address) {
    Session(session).state = static_cast<uint32_t>(EventSessionState::kConnectClient);
  } else {
    CloseEventSession(session);
  }
}

void AwaitAcceptedNames(uint32_t session) {
  vdk::guest::Enter<"AwaitAcceptedNames">();
  EventSessionRecord& s = Session(session);
  const uint32_t state = CallStateOf(s.login_call);
  // The state is left as it is, so the next update step polls the same call again without
  // blocking.
  if (state == static_cast<uint32_t>(CallState::kInProgress)) return;
  // A failed, cancelled or missing login call leads to kReset without setting closed, unlike the
  // empty offer below, which closes the session.
  if (state != static_cast<uint32_t>(CallState::kSucceeded)) {
    s.state = static_cast<uint32_t>(EventSessionState::kReset);
    return;
  }
  if (StringListCount(OfferedOf(session)) == 0) {
    CloseEventSession(session);
    return;
  }
  const uint32_t tree = AcceptedOf(session);
  {
    // Held only while the tree changes, because other threads look names up in it; the scope ends
    // before the offered list is cleared.
    const SessionLock lock(session);
    ForEachOfferedName(OfferedOf(session), [&](uint32_t name) {
      // Each new name is copied into a node of its own, and a name offered twice takes just one
      // node. Because the tree holds copies, the offered list can be emptied afterwards.
      collections::ContainerTreeEmplaceUnique(
          tree, 4, [&](uint32_t element) { return strings::StringLess(name, element); },
          [&](uint32_t element) { return strings::StringLess(element, name); },
          [&](uint32_t element) { strings::StringCopy(element, name); });
    });
  }
  ClearStringList(OfferedOf(session));
  // Entries made before the login finished, or kept through ResetEventSession, can hold no client.
  // They get the current one before the state becomes kRunning.
  ForEachEntry(session, [&](uint32_t, uint32_t entry) {
    Entry(entry).service_client = s.service_client;
    return false;
  });
  s.state = static_cast<uint32_t>(EventSessionState::kRunning);
}

void CloseEventSession(uint32_t session) {
  vdk::guest::Enter<"CloseEventSession">();
  // Only marks the session and drops its names. The service client, the entries and the login are
  // left for ResetEventSession to deal with.
  Session(session).closed = 1;
  Session(session).state = static_cast<uint32_t>(EventSessionState::kReset);
  ClearAcceptedNames(session);
}

void ResetEventSession(uint32_t session) {
  vdk::guest::Enter<"ResetEventSession">();
  EventSessionRecord& s = Session(session);
  if (s.service_client != 0) {
    // A refusal by the server discards the entries altogether; after any other result they are
    // kept, without a client, for the next login. The code is looked at only when the session
    // still has a client.
    if (s.last_result.code == kServerRefused) {
      ForEachEntry(session, [](uint32_t, uint32_t entry) {
        DeleteSessionEntry(entry, 1);
        return false;
      });
      // The slots still hold the addresses of the entries just deleted, so the tree is cleared
      // before anything can walk it again.
      collections::ContainerTreeClear(EntriesOf(session));
      // Otherwise GetOrCreateEntry would go on turning the default user's key into one from the
      // discarded table.
      SetDefaultEntryKey(kDefaultUserKey);
    } else {
      ForEachEntry(session, [](uint32_t, uint32_t entry) {
        // Cleared before the client is deleted below, so that no surviving entry points at a freed
        // object.
        Entry(entry).service_client = 0;
        return false;
      });
    }
    const uint32_t client = s.service_client;
    // Likewise for the session's own field: it is emptied first, and the deletion works from the
    // local copy.
    s.service_client = 0;
    DeleteObject(client);
  }
  ClearAcceptedNames(session);
  LogOutEventSession(session);
  s.state = static_cast<uint32_t>(EventSessionState::kRestart);
}

void EventSessionCleanup(uint32_t session) {
  vdk::guest::Enter<"EventSessionCleanup">();
  EventSessionRecord& s = Session(session);
  // What the session owns is moved into these locals under the locks and deleted after them. Since
  // the fields are left at 0 and the tree empty, a second clean-up finds nothing to delete.
  uint32_t call = 0;
  uint32_t client = 0;
  std::vector<uint32_t> entries;
  {
    // The master lock before the session's own (the order every lock of the framework keeps).
    const connections::MasterLockScope master;
    const SessionLock lock(session);
    call = s.login_call;
    s.login_call = 0;
    // A call still running is asked to cancel before its object is deleted below; a call in any
    // other state needs no request.
    if (CallStateOf(call) == static_cast<uint32_t>(CallState::kInProgress))
      connections::RequestCallState(call, static_cast<uint32_t>(CallState::kCancelled));
    ForEachEntry(session, [&](uint32_t node, uint32_t entry) {
      entries.push_back(entry);
      // Ownership passes to the vector, and the zeroed slot keeps the entry from being reached
      // through the tree as well.
      At<SessionEntrySlot>(node + strings::kTreeElement).entry = 0;
      return false;
    });
    collections::ContainerTreeClear(EntriesOf(session));
    client = s.service_client;
    s.service_client = 0;
  }
  // Deleted outside the locks: the client gives its protocol registry back under the framework's
  // global lock, which comes before the master lock.
  DeleteObject(call);
  // Unlike in ResetEventSession, the entries still hold the client's address here, so they are
  // deleted before the client.
  for (const uint32_t entry : entries)
    DeleteSessionEntry(entry, 1);
  DeleteObject(client);
}

}  // namespace tavo::online::protocol_types
