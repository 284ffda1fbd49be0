// The pending-call table: construction, type identity, id issue, registration, lookups and the
// destructor that cancels the calls still registered.
#include "online/serialisation/calls/pending_calls.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/collections/named_objects.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/serialisation_pending_records.h"
#include "online/serialisation/word_key_trees.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 7> kPendingCallTableSlots{
    kPendingCallTableDeleteEntry.kAddress,        foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress, kPendingCallTableTypeNameEntry.kAddress,
    kPendingCallTableIsAEntry.kAddress,           kPendingCallTableNothingEntry.kAddress,
    kPendingCallTableTypeNameEntry.kAddress};
constinit const foundation::FrameworkClass kPendingCallTableClass{"PendingCallTable",
                                                                  kPendingCallTableSlots};
constinit const foundation::FrameworkConstantText kTypeName{"PendingCallTable"};

// The line the destructor's cancellation result carries.
constexpr uint32_t kCancelLine = foundation::kResultLineDefault;

// An id search gives up after this many ids in use in a row (a table of a million calls in
// flight, or a forged count): it answers 0 rather than walk the whole 32-bit range.
constexpr uint32_t kMaxIdProbes = 1u << 20;

std::atomic<uint32_t> g_destroyed_with_calls{0};
const bool g_reset_registered = [] {
  foundation::OnFrameworkReset([] { g_destroyed_with_calls.store(0); });
  return true;
}();

PendingCallTableRecord& Table(uint32_t table) {
  return At<PendingCallTableRecord>(table);
}

uint32_t Calls(uint32_t table) {
  return table + offsetof(PendingCallTableRecord, calls);
}

// The node this thread last found or inserted, so that the steps of one call that follow each
// other (a reply's lookup, then its completion's erase; a registration, then its binding) search
// the tree once. Every erase, clear and construction of a table and every framework reset moves
// the epoch on before a node can be given back (the epoch is read before the search it belongs
// to, so a change racing with the search leaves the memo stale). A memo is used only while its
// node, whole in guest memory, still holds its id and its parent still links to it; a tree
// rewritten behind the table's back is searched again once the node's place changed, and the
// erase refuses a node whose links do not agree, as it does for any node.
std::atomic<uint64_t> g_node_epoch{1};
constexpr uint32_t kNodeBytes = strings::kTreeElement + sizeof(PendingCallEntry);
struct NodeMemo {
  uint64_t epoch = 0;
  uint32_t table = 0;
  uint32_t call_id = 0;
  uint32_t node = 0;
};
thread_local NodeMemo t_memo;

void ForgetNodes() {
  g_node_epoch.fetch_add(1, std::memory_order_acq_rel);
}
const bool g_memo_reset_registered = foundation::OnFrameworkReset(&ForgetNodes);

bool MemoStillNames(const NodeMemo& memo, uint32_t calls, uint32_t call_id) {
  const uint32_t node = memo.node;
  if (!vdk::guest::HoldsBytes(node, kNodeBytes)) return false;
  const strings::TreeNode& n = At<strings::TreeNode>(node);
  if (n.is_nil != 0 || WordKeyOf(strings::TreeElement(node)) != call_id) return false;
  const uint32_t parent = n.parent;
  if (!vdk::guest::Holds<strings::TreeNode>(parent)) return false;
  const strings::TreeNode& above = At<strings::TreeNode>(parent);
  if (parent == strings::TreeEnd(calls)) return above.parent == node;
  return above.is_nil == 0 && (above.left == node || above.right == node);
}

// The node of `call_id` in the table's tree, or 0.
uint32_t NodeOf(uint32_t table, uint32_t call_id) {
  const uint64_t epoch = g_node_epoch.load(std::memory_order_acquire);
  const uint32_t calls = Calls(table);
  if (const NodeMemo& memo = t_memo; memo.epoch == epoch && memo.table == table &&
                                     memo.call_id == call_id &&
                                     MemoStillNames(memo, calls, call_id)) {
    return memo.node;
  }
  const uint32_t node = WordTreeFind(calls, call_id);
  if (node == strings::TreeEnd(calls)) return 0;
  t_memo = {epoch, table, call_id, node};
  return node;
}

PendingCallEntry* EntryOf(uint32_t table, uint32_t call_id) {
  const uint32_t node = NodeOf(table, call_id);
  // The search vouches for the node's key only: an entry not whole in guest memory is none.
  if (node == 0 || !vdk::guest::Holds<PendingCallEntry>(strings::TreeElement(node))) return nullptr;
  return &At<PendingCallEntry>(strings::TreeElement(node));
}

uint32_t ContextCallId(uint32_t context) {
  return At<connections::CallContextRecord>(context).call_id;
}

}  // namespace

uint32_t PendingCallTableTable() {
  return kPendingCallTableClass.Table();
}

uint32_t PendingCallTableTypeName() {
  return kTypeName.Address();
}

void ConstructPendingCallTable(uint32_t table, uint32_t owner) {
  vdk::guest::Enter<"ConstructPendingCallTable">();
  vdk::guest::StackLocal<strings::FrameworkString> name;
  strings::StringFromCString(name.address(), kTypeName.Address());
  collections::NamedObjectInit(table, name.address());
  strings::StringDestroy(name.address());
  PendingCallTableRecord& record = Table(table);
  record.base.table = PendingCallTableTable();
  ForgetNodes();  // a table made where another lay: that one's nodes are not this one's
  collections::ContainerTreeInit(Calls(table));
  record.unused_word = 0;
  record.next_call_id = 1;
  record.owner = owner;
}

uint32_t GetPendingCallTableTypeName(uint32_t /*table*/) {
  vdk::guest::Enter<"GetPendingCallTableTypeName">();
  return kTypeName.Address();
}
VDK_GUEST_FUNCTION(kPendingCallTableTypeNameEntry, GetPendingCallTableTypeName);

bool IsA(uint32_t /*table*/, uint32_t name) {
  vdk::guest::Enter<"IsA">();
  return name == kTypeName.Address() || name == collections::NamedObjectType();
}
VDK_GUEST_FUNCTION(kPendingCallTableIsAEntry, IsA);

void PendingCallTableNothing(uint32_t /*table*/) {
  vdk::guest::Enter<"PendingCallTableNothing">();
}
VDK_GUEST_FUNCTION(kPendingCallTableNothingEntry, PendingCallTableNothing);

void DestroyPendingCallTable(uint32_t table) {
  vdk::guest::Enter<"DestroyPendingCallTable">();
  PendingCallTableRecord& record = Table(table);
  record.base.table = PendingCallTableTable();
  const uint32_t calls = Calls(table);
  if (At<strings::OrderedTree>(calls).size != 0) g_destroyed_with_calls.fetch_add(1);
  // The map is emptied first, by the one walk that visits each node once (a damaged map whose
  // links cycle included), and its calls are then cancelled in increasing id: erasing node by node
  // through a damaged map would write into nodes already freed.
  std::vector<PendingCallEntry> entries;
  ForgetNodes();
  collections::ContainerTreeClear(calls, [&entries](uint32_t element) {
    entries.push_back(At<PendingCallEntry>(element));
  });
  std::sort(
      entries.begin(), entries.end(),
      [](const PendingCallEntry& a, const PendingCallEntry& b) { return a.call_id < b.call_id; });
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  result->code = foundation::kResultFailure;
  result->location = 0;
  result->line = kCancelLine;
  for (const PendingCallEntry& entry : entries) {
    // A context outside guest memory (a damaged entry) is not followed.
    const uint32_t context = entry.context;
    if (!vdk::guest::Holds<connections::CallContextRecord>(context)) continue;
    // Its entry is gone already: the state change has nothing to unregister.
    if (ContextCallId(context) == entry.call_id)
      At<connections::CallContextRecord>(context).call_id = 0;
    connections::SetCallContextState(
        context, static_cast<uint32_t>(connections::CallState::kCancelled), result.address(), true);
  }
  record.owner = 0;
  collections::ContainerTreeDestroy(calls);
  collections::NamedObjectDestroy(table);
}

uint32_t DeletePendingCallTable(uint32_t table, uint32_t flags) {
  vdk::guest::Enter(kPendingCallTableDeleteEntry);
  DestroyPendingCallTable(table);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(table);
  return table;
}
VDK_GUEST_FUNCTION(kPendingCallTableDeleteEntry, DeletePendingCallTable);

namespace {

// What claiming a candidate id found.
enum class IdClaim { kTaken, kInUse, kRefused };

// Offers `claim` the table's next ids in turn (never 0; the counter advances past each one
// offered, 32-bit and wrapping) until it takes one: that id, or 0 when it refuses one or after
// kMaxIdProbes ids in use in a row (logged).
template <typename Claim>
uint32_t ClaimNextCallId(uint32_t table, Claim claim) {
  PendingCallTableRecord& record = Table(table);
  for (uint32_t probe = 0; probe < kMaxIdProbes; ++probe) {
    const uint32_t id = record.next_call_id;
    record.next_call_id = id + 1;
    if (id == 0) continue;  // 0 marks a context that is not registered
    switch (claim(id)) {
      case IdClaim::kTaken:
        return id;
      case IdClaim::kRefused:
        return 0;
      case IdClaim::kInUse:
        break;
    }
  }
  VDK_LOG_WARN(foundation::OnlineLog(), "pending-call table {:#x}: no free call id", table);
  return 0;
}

}  // namespace

uint32_t TakeNextCallId(uint32_t table) {
  vdk::guest::Enter<"TakeNextCallId">();
  const uint32_t calls = Calls(table);
  return ClaimNextCallId(table, [calls](uint32_t id) {
    return WordTreeHas(calls, id) ? IdClaim::kInUse : IdClaim::kTaken;
  });
}

uint32_t PendingCallTableAdd(uint32_t table, uint32_t call) {
  vdk::guest::Enter<"PendingCallTableAdd">();
  const uint32_t calls = Calls(table);
  vdk::guest::StackLocal<PendingCallEntry> entry;
  entry->context = call;
  // The insertion is the in-use test: an id in use answers with its own node, not inserted; a
  // refused insertion (a damaged map, a full count) answers with none.
  return ClaimNextCallId(table, [&](uint32_t id) {
    entry->call_id = id;
    const collections::TreeInsertResult inserted =
        WordTreeInsert(calls, entry.address(), sizeof(PendingCallEntry));
    if (inserted.inserted) return IdClaim::kTaken;
    return inserted.node != 0 ? IdClaim::kInUse : IdClaim::kRefused;
  });
}

void RegisterPendingCall(uint32_t context) {
  vdk::guest::Enter<"RegisterPendingCall">();
  connections::MasterLockScope lock;
  const uint32_t table = remote_calls::GetPendingCallTable();
  if (table == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x} not registered: no framework root", context);
    return;
  }
  At<connections::CallContextRecord>(context).call_id = PendingCallTableAdd(table, context);
}

void UnregisterPendingCall(uint32_t context) {
  vdk::guest::Enter<"UnregisterPendingCall">();
  connections::MasterLockScope lock;
  connections::CallContextRecord& record = At<connections::CallContextRecord>(context);
  const uint32_t id = record.call_id;
  if (const uint32_t table = remote_calls::GetPendingCallTable(); table != 0 && id != 0) {
    // Only this context's own entry goes: an id another context holds stays registered. The node
    // found is the one erased (one search).
    if (const uint32_t node = NodeOf(table, id);
        node != 0 && vdk::guest::Holds<PendingCallEntry>(strings::TreeElement(node)) &&
        At<PendingCallEntry>(strings::TreeElement(node)).context == context) {
      ForgetNodes();
      collections::ContainerTreeErase(Calls(table), node);
    }
  }
  record.call_id = 0;
}

uint32_t LookUpPendingCall(uint32_t table, uint32_t call_id) {
  vdk::guest::Enter<"LookUpPendingCall">();
  if (table == 0 || call_id == 0) return 0;
  const PendingCallEntry* entry = EntryOf(table, call_id);
  return entry != nullptr ? static_cast<uint32_t>(entry->context) : 0;
}

uint32_t FindPendingCall(uint32_t table, uint32_t call_id, uint32_t connection,
                         uint32_t protocol) {
  vdk::guest::Enter<"FindPendingCall">();
  if (table == 0 || call_id == 0) return 0;
  const PendingCallEntry* entry = EntryOf(table, call_id);
  if (entry == nullptr || entry->connection != connection || entry->protocol != protocol) return 0;
  return entry->context;
}

bool BindPendingCall(uint32_t table, uint32_t call_id, uint32_t connection, uint32_t protocol) {
  vdk::guest::Enter<"BindPendingCall">();
  if (table == 0 || call_id == 0) return false;
  PendingCallEntry* entry = EntryOf(table, call_id);
  if (entry == nullptr) return false;
  entry->connection = connection;
  entry->protocol = protocol;
  return true;
}

uint32_t CountPendingCalls(uint32_t table) {
  return At<strings::OrderedTree>(Calls(table)).size;
}

uint32_t TablesDestroyedWithCallsPending() {
  return g_destroyed_with_calls.load();
}

}  // namespace tavo::online::serialisation
