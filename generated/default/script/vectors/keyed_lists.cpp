// Keyed lists: the list header, node creation and unlinking, lookups by key and the reads and
// writes of a node's two words, and the release of a node or a whole list. Every allocation and
// free runs on the script heap (PushScriptHeap ... PopScriptHeap, second channel).
#include <cstdint>
#include <unordered_set>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/vectors/vectors_api.h"
#include "script/vectors/vectors_records.h"

namespace tavo::script::vectors {

using vdk::guest::Enter;
using typed_values::kPopScriptHeap;
using typed_values::kPushScriptHeap;

namespace {

inline constexpr uint32_t kSecondChannel = 1;

// Allocates size bytes of the script heap (not cleared): 0 when refused.
uint32_t AllocateScriptBlock(uint32_t size) {
  // The push and pop must enclose the allocation and stay paired, or later allocations would run
  // with the wrong heap selected.
  kPushScriptHeap();
  const uint32_t block = engine::memory::kEngineAlloc(size, kSecondChannel);
  kPopScriptHeap();
  return block;
}

// The engine's free takes the address of a cell holding the block, not the block itself. The
// caller must already have pushed the script heap, as FreeScriptBlock and DestroyKeyedList do.
void FreeBlock(uint32_t block) {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = block;
  engine::memory::kEngineFree(cell.ptr(), kSecondChannel);
}

// Appends an unlinked node at the list's tail.
void AppendKeyedNode(KeyedListRef list, KeyedNodeRef node) {
  // Unlinking first keeps the counts right if the node still belongs to a list. It reads the
  // node's links, so a new node needs them zeroed beforehand.
  UnlinkKeyedNode(node.address());
  // The old tail has to be read here, before the header's last is replaced below.
  node->previous = list->last;
  node->owner = list.address();
  if (list->last != 0)
    KeyedNodeRef(list->last)->next = node.address();
  else
    list->first = node.address();
  list->last = node.address();
  list->count = list->count + 1;
}

KeyedNodeRef FindKeyed(uint32_t list, uint32_t key) {
  return KeyedNodeRef(FindKeyedNode(list, key));
}

}  // namespace

uint32_t FindKeyedNode(uint32_t list, uint32_t key) {
  if (list == 0) return 0;
  return FindKeyedNodeFrom(KeyedListRef(list)->first, key);
}

// Joins the neighbours, corrects the owner's header and detaches the node without freeing it.
// Taking B out of A, B, C links A to C and drops the count from 3 to 2.
void UnlinkKeyedNode(uint32_t address) {
  const KeyedNodeRef node(address);
  const uint32_t next = node->next;
  const uint32_t previous = node->previous;
  if (next != 0) KeyedNodeRef(next)->previous = previous;
  if (previous != 0) KeyedNodeRef(previous)->next = next;
  if (node->owner != 0) {
    const KeyedListRef owner(node->owner);
    owner->count = owner->count - 1;
    // For a sole node both tests match and both neighbours are 0, which leaves the header empty.
    if (owner->first == address) owner->first = next;
    if (owner->last == address) owner->last = previous;
  }
  // With the links and owner cleared, unlinking the node again changes nothing, so the count
  // cannot drop twice.
  node->next = 0;
  node->previous = 0;
  node->owner = 0;
}

uint32_t CreateKeyedList() {
  Enter(kCreateKeyedList);
  const uint32_t list = AllocateScriptBlock(sizeof(KeyedList));
  if (list != 0) {
    // The allocation is not cleared, so the header must be zeroed before anything walks it. A
    // refused allocation returns 0.
    const KeyedListRef header(list);
    header->first = 0;
    header->last = 0;
    header->count = 0;
  }
  return list;
}
VDK_GUEST_FUNCTION(kCreateKeyedList, CreateKeyedList);

// Writes the extra word only and leaves saved_extra as it was, unlike ResetKeyedNodeValue. Returns
// -1 for a null list, a key of 0 or a key not found, and 0 on success.
int32_t SetKeyedNodeValue(uint32_t list, uint32_t key, uint32_t value) {
  Enter(kSetKeyedNodeValue);
  if (list == 0 || key == 0) return -1;
  const KeyedNodeRef node = FindKeyed(list, key);
  if (node.address() == 0) return -1;
  node->extra = value;
  return 0;
}
VDK_GUEST_FUNCTION(kSetKeyedNodeValue, SetKeyedNodeValue);

// On -1 the output is left unwritten, so callers must check the result before using it.
int32_t GetKeyedNodeValue(uint32_t list, uint32_t key, vdk::GuestPtr<vdk::be_u32> out) {
  Enter(kGetKeyedNodeValue);
  if (list == 0 || key == 0) return -1;
  const KeyedNodeRef node = FindKeyed(list, key);
  if (node.address() == 0) return -1;
  *out = uint32_t{node->extra};
  return 0;
}
VDK_GUEST_FUNCTION(kGetKeyedNodeValue, GetKeyedNodeValue);

void FreeScriptBlock(uint32_t block) {
  Enter(kFreeScriptBlock);
  // The heap is pushed and popped even for a null block, which keeps the pair balanced on both
  // paths.
  kPushScriptHeap();
  if (block != 0) FreeBlock(block);
  kPopScriptHeap();
}
VDK_GUEST_FUNCTION(kFreeScriptBlock, FreeScriptBlock);

// Sets the current and the saved extra word together. The result is 1 when the new value is 0, 0
// for other values and -1 for a null node.
int32_t ResetKeyedNodeValue(uint32_t node, uint32_t value) {
  Enter(kResetKeyedNodeValue);
  if (node == 0) return -1;
  const KeyedNodeRef p(node);
  p->saved_extra = value;
  p->extra = value;
  return value == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kResetKeyedNodeValue, ResetKeyedNodeValue);

// Returns the node's value word. A null node gives 0, which a caller cannot tell from a stored 0.
uint32_t GetKeyedNodeFlags(uint32_t node) {
  Enter(kGetKeyedNodeFlags);
  return node == 0 ? 0 : uint32_t{KeyedNodeRef(node)->value};
}
VDK_GUEST_FUNCTION(kGetKeyedNodeFlags, GetKeyedNodeFlags);

void DestroyKeyedList(uint32_t list) {
  Enter(kDestroyKeyedList);
  if (engine::game::kAlwaysTrue() == 0) return;
  kPushScriptHeap();
  if (list != 0) {
    // A list whose links loop (level data holds lists as memory images) frees each node once.
    std::unordered_set<uint32_t> freed;
    uint32_t node = KeyedListRef(list)->first;
    // The walk ends at a null link, at the walk limit, or at a node already in the freed set.
    for (uint32_t n = 0; node != 0 && n < kMaxKeyedListWalk && freed.insert(node).second; ++n) {
      // The link is read before the node is freed. If a node's next is itself, the set already
      // holds it, so the link is cut and the node is freed once.
      uint32_t next = KeyedNodeRef(node)->next;
      if (freed.contains(next)) {
        KeyedNodeRef(node)->next = 0;  // the loop's way back: its node is freed, unlink nothing there
        next = 0;
      }
      UnlinkKeyedNode(node);
      FreeScriptBlock(node);
      node = next;
    }
    // The header goes last because UnlinkKeyedNode writes to it through each node's owner.
    FreeBlock(list);
  }
  kPopScriptHeap();
}
VDK_GUEST_FUNCTION(kDestroyKeyedList, DestroyKeyedList);

// ---- Keyed value lists -------------------------------------------------------------------------

uint32_t CreateKeyedValueEntry(uint32_t key, uint32_t extra, uint32_t value) {
  Enter<"CreateKeyedValueEntry">();
  const uint32_t entry = AllocateScriptBlock(sizeof(KeyedListNode));
  if (entry != 0) {
    const KeyedNodeRef p(entry);
    // Zeroed links mark the entry as belonging to no list, which AppendKeyedNode relies on when it
    // unlinks first.
    p->next = 0;
    p->previous = 0;
    p->owner = 0;
    p->key = key;
    p->value = value;
    p->saved_value = value;
    p->extra = extra;
    p->saved_extra = extra;
  }
  return entry;
}

int32_t SetEntryValue(uint32_t entry, uint32_t value) {
  Enter<"SetEntryValue">();
  if (entry == 0) return -1;
  const KeyedNodeRef p(entry);
  p->value = value;
  p->saved_value = value;
  return value == 0 ? 1 : 0;
}

// Overwrites the entry with this key, both current and saved words, or appends a new one at the
// tail. A key of 0 is accepted here, though the getters and ModifyKeyedValue refuse it.
void SetKeyedValue(uint32_t list, uint32_t key, uint32_t extra, uint32_t value) {
  Enter(kSetKeyedValue);
  if (list == 0) return;
  const KeyedNodeRef found = FindKeyed(list, key);
  if (found.address() != 0) {
    found->value = value;
    found->saved_value = value;
    found->extra = extra;
    found->saved_extra = extra;
    return;
  }
  const uint32_t entry = CreateKeyedValueEntry(key, extra, value);
  // When the allocation is refused, the list stays unchanged and the caller gets no sign of it.
  if (entry != 0) AppendKeyedNode(KeyedListRef(list), KeyedNodeRef(entry));
}
VDK_GUEST_FUNCTION(kSetKeyedValue, SetKeyedValue);

void RemoveKeyedValue(uint32_t list, uint32_t key) {
  Enter(kRemoveKeyedValue);
  if (list == 0) return;
  const uint32_t entry = FindKeyedNode(list, key);
  if (entry == 0) return;
  // Unlinking must come before the free, because it reads the entry and updates the neighbours and
  // header that point to it.
  UnlinkKeyedNode(entry);
  FreeScriptBlock(entry);
}
VDK_GUEST_FUNCTION(kRemoveKeyedValue, RemoveKeyedValue);

// Changes the current value only, so saved_value keeps its earlier word. With a value of 5 and an
// operand of 3, operations 0 and 2 give 7, 1 and 3 give 3, 4 gives 4 and 5 gives 0.
int32_t ModifyKeyedValue(uint32_t list, uint32_t key, uint32_t operand, uint32_t operation) {
  Enter(kModifyKeyedValue);
  if (list == 0 || key == 0) return -1;
  const KeyedNodeRef entry = FindKeyed(list, key);
  if (entry.address() == 0) return -1;
  const uint32_t value = entry->value;
  switch (operation) {
    case 0:
    case 2:
      entry->value = value | operand;
      break;
    case 1:
    case 3:
      entry->value = operand;
      break;
    case 4:
      entry->value = value & ~operand;
      break;
    case 5:
      entry->value = 0;
      break;
    // An unknown operation leaves the value alone but still returns 0, the same as success.
    default:
      break;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kModifyKeyedValue, ModifyKeyedValue);

int32_t GetKeyedValue(uint32_t list, uint32_t key, vdk::GuestPtr<vdk::be_u32> out) {
  Enter(kGetKeyedValue);
  if (list == 0 || key == 0) return -1;
  const KeyedNodeRef entry = FindKeyed(list, key);
  if (entry.address() == 0) return -1;
  *out = uint32_t{entry->value};
  return 0;
}
VDK_GUEST_FUNCTION(kGetKeyedValue, GetKeyedValue);

// A null entry gives 0xFFFFFFFF here, whereas GetKeyedNodeFlags gives 0.
uint32_t GetEntryExtra(uint32_t entry) {
  Enter(kGetEntryExtra);
  return entry == 0 ? 0xFFFFFFFFu : uint32_t{KeyedNodeRef(entry)->extra};
}
VDK_GUEST_FUNCTION(kGetEntryExtra, GetEntryExtra);

}  // namespace tavo::script::vectors
