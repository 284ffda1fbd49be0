// The script variables: one list of typed, named values in a pool of their own. Scripts declare,
// set, read and delete them; saves keep those with the saved flag. The list lives in guest memory
// that scripts and save bodies fill, so every walk is bounded, every node, name and element is
// read only where guest memory is, an element index is checked against the variable's count, and
// only blocks inside the variables' pool are ever given back to it.
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/guest_memory.h>

#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/menus/script_variables_api.h"
#include "script/errors/errors_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::frontend::menus {
namespace {

namespace memory = engine::memory;
namespace interpreter = script::interpreter;
using VariablePtr = vdk::GuestPtr<ScriptVariable>;
using interpreter::ValueRef;

// The pool holds 131,072 bytes, so no list is longer than its nodes would fill.
inline constexpr uint32_t kMaxVariables = kVariablePoolBytes / sizeof(ScriptVariable);
// Names and texts are read up to this length.
inline constexpr uint32_t kMaxTextLength = 4096;
// Guest memory is committed in pages of at least this size.
inline constexpr uint32_t kTextPageBytes = 4096;
inline constexpr uint8_t kElementSize[kVariableTypeCount] = {0, 1, 2, 4, 4, 4, 4};
// The script value types a byte and a 16-bit element are read as (zero-extended).
inline constexpr uint32_t kByteValueType = 3;
inline constexpr uint32_t kHalfValueType = 5;
// A text stored into a variable whose name holds one of these is cut at its first backslash
// (the texts shown on a line of their own).
inline constexpr const char* kCutAtBackslashNames[] = {"Name", "name"};

bool Readable(uint32_t address, uint32_t size) {
  return GuestReadable(address, size);
}

// True at a text's first byte and at each page it enters: where its readability is checked.
bool NewPage(uint32_t address, uint32_t i) {
  return i == 0 || (address & (kTextPageBytes - 1)) == 0;
}

uint8_t ByteAt(uint32_t address) {
  return vdk::guest::At<vdk::be_u8>(address);
}

uint8_t Lower(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + ('a' - 'A')) : c;
}

int32_t TextLength(uint32_t text) {
  return GuestTextLength(text, kMaxTextLength);
}

bool NameContains(uint32_t name, const char* fragment) {
  const int32_t length = TextLength(name);
  for (int32_t start = 0; start < length; ++start) {
    int32_t k = 0;
    while (fragment[k] != 0 && start + k < length &&
           ByteAt(name + start + k) == static_cast<uint8_t>(fragment[k]))
      ++k;
    if (fragment[k] == 0) return true;
  }
  return false;
}

struct Found {
  VariablePtr variable;
  VariablePtr previous;  // the node before it on the walk, 0 at the head
};

using PoolSpan = VariablePoolSpan;

// Equal without regard to ASCII letter case; a text that is not in guest memory matches nothing.
// The searched name b was checked whole before the walk (the compare stops at its zero); the
// node's name a is not checked where it lies inside the pool.
bool NodeNameMatches(const PoolSpan& pool, uint32_t a, uint32_t b) {
  for (uint32_t i = 0; i < kMaxTextLength; ++i) {
    if (NewPage(a + i, i) && !pool.Holds(a + i, 1) && !Readable(a + i, 1)) return false;
    const uint8_t x = ByteAt(a + i);
    if (Lower(x) != Lower(ByteAt(b + i))) return false;
    if (x == 0) return true;
  }
  return false;
}

// The searched name lowered, with its zero, in 8-byte chunks (zero padded) and the mask of the
// last chunk's bytes that belong to it.
struct WantedName {
  std::string bytes;  // a whole number of chunks
  uint32_t chunks = 0;
  uint64_t last_mask = 0;
};

WantedName MakeWantedName(std::string lowered) {
  WantedName w;
  const size_t used = lowered.size() + 1;
  w.chunks = static_cast<uint32_t>((used + 7) / 8);
  w.bytes = std::move(lowered);
  w.bytes.resize(size_t{w.chunks} * 8, '\0');
  const size_t tail = used - size_t{w.chunks - 1} * 8;
  w.last_mask = tail == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * tail)) - 1;
  return w;
}

uint64_t LoadChunk(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// Lowers the ASCII capitals of eight bytes at once; every other byte stays.
uint64_t LowerChunk(uint64_t x) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t low = x & kLow7;
  const uint64_t at_least_a = low + 0x3F3F3F3F3F3F3F3Full;  // high bit: low >= 'A'
  const uint64_t above_z = low + 0x2525252525252525ull;     // high bit: low > 'Z'
  const uint64_t upper = (at_least_a ^ above_z) & ~x & kHigh;
  return x | (upper >> 2);
}

// A node's name lying in the pool (its chunks all inside it) compared as host bytes, a chunk at
// a time; bytes past the name's zero are masked off.
bool PooledNameMatches(uint32_t a, const WantedName& w) {
  const uint8_t* bytes = vdk::guest::HostOf(a);
  const uint8_t* wanted = reinterpret_cast<const uint8_t*>(w.bytes.data());
  const uint32_t last = w.chunks - 1;
  for (uint32_t k = 0; k < last; ++k)
    if (LowerChunk(LoadChunk(bytes + 8 * k)) != LoadChunk(wanted + 8 * k)) return false;
  return ((LowerChunk(LoadChunk(bytes + 8 * last)) ^ LoadChunk(wanted + 8 * last)) & w.last_mask) ==
         0;
}

Found Find(uint32_t name) {
  if (name == 0) return {};
  const int32_t length = TextLength(name);
  if (length < 0) return {};
  std::string lowered = vdk::guest::ReadString(name, static_cast<size_t>(length));
  for (char& c : lowered) c = static_cast<char>(Lower(static_cast<uint8_t>(c)));
  const WantedName wanted = MakeWantedName(std::move(lowered));
  const uint32_t wanted_bytes = wanted.chunks * 8;
  const PoolSpan pool = CurrentVariablePool();
  VariablePtr previous;
  uint32_t node = kScriptVariables->head;
  for (uint32_t i = 0; i < kMaxVariables; ++i) {
    if (!pool.Holds(node, sizeof(ScriptVariable)) && !Readable(node, sizeof(ScriptVariable)))
      break;
    const VariablePtr variable(node);
    const uint32_t own = variable->name;
    const bool same = pool.Holds(own, wanted_bytes) ? PooledNameMatches(own, wanted)
                                                    : NodeNameMatches(pool, own, name);
    if (same) return {variable, previous};
    previous = variable;
    node = variable->next;
  }
  return {};
}

// The node before the variable on the list's walk (0 at the head or when it is not on the list).
Found Locate(uint32_t variable) {
  const PoolSpan pool = CurrentVariablePool();
  VariablePtr previous;
  uint32_t node = kScriptVariables->head;
  for (uint32_t i = 0; i < kMaxVariables && pool.Readable(node, sizeof(ScriptVariable)); ++i) {
    if (node == variable) return {VariablePtr(node), previous};
    previous = VariablePtr(node);
    node = previous->next;
  }
  return {VariablePtr(variable), VariablePtr()};
}

// Unlinks the variable through the walk that found it (never through its own back link, which
// the list's data could forge). The successor's back link is rewritten only when it names this
// variable: a forged next link may name any guest memory.
void Unlink(const PoolSpan& pool, const Found& found, bool on_list) {
  const VariablePtr variable = found.variable;
  const uint32_t next = variable->next;
  if (on_list) {
    if (found.previous)
      found.previous->next = next;
    else if (kScriptVariables->head == variable.address())
      kScriptVariables->head = next;
    if (pool.Readable(next, sizeof(ScriptVariable)) && VariablePtr(next)->prev == variable.address())
      VariablePtr(next)->prev = found.previous.address();
    if (kScriptVariables->tail == variable.address())
      kScriptVariables->tail = found.previous.address();
    if (kScriptVariables->count != 0) kScriptVariables->count = kScriptVariables->count - 1;
  }
  variable->next = 0;
  variable->prev = 0;
  variable->list = 0;
}

void DeleteFound(const PoolSpan& pool, const Found& found);

bool OnList(const Found& found) {
  return found.previous || kScriptVariables->head == found.variable.address();
}

// After the variable left the list: a list that linked back on itself may still name it from a
// node past it; that link is cut and the list ends there (its tail), so none names a freed node.
void CutLinksTo(const PoolSpan& pool, uint32_t variable) {
  uint32_t node = kScriptVariables->head;
  for (uint32_t i = 0; i < kMaxVariables && pool.Readable(node, sizeof(ScriptVariable)); ++i) {
    const VariablePtr walked(node);
    node = walked->next;
    if (node == variable) {
      walked->next = 0;
      kScriptVariables->tail = walked.address();  // the walk's last node
      node = 0;
    }
    if (walked->prev == variable) walked->prev = 0;
  }
  if (kScriptVariables->tail == variable) kScriptVariables->tail = 0;
}

// A deletion found by a name search, which the list's own loop may have led past the variable.
void DeleteFoundByName(const PoolSpan& pool, const Found& found) {
  const uint32_t variable = found.variable.address();
  DeleteFound(pool, found);
  CutLinksTo(pool, variable);
}

// Links the node (its other fields set) at the list's tail.
void LinkAtTail(const PoolSpan& pool, VariablePtr node) {
  ScriptVariableList& list = *kScriptVariables;
  node->next = 0;
  node->list = kScriptVariables.address();
  node->prev = list.tail;
  if (list.head == 0 || !pool.Readable(list.tail, sizeof(ScriptVariable)))
    list.head = node.address();
  else
    VariablePtr(list.tail)->next = node.address();
  list.tail = node.address();
  list.count = list.count + 1;
}

uint8_t TypeOf(VariablePtr variable) {
  return variable->flags & kVariableTypeMask;
}

// The cell of element index: the value word itself for a single value, else one of the
// elements (0 when the storage is not in guest memory).
uint32_t ElementCell(const PoolSpan& pool, VariablePtr variable, uint32_t index) {
  const uint8_t type = TypeOf(variable);
  if (variable->count == 1) return variable.Field(&ScriptVariable::value).address();
  const uint32_t size = kElementSize[type];
  const uint32_t cell = variable->value + index * size;
  return pool.Readable(cell, size) ? cell : 0;
}

// A new pool copy of the text with its zero, the bytes cut at the first backslash when asked; 0
// when the text is not readable or the pool is full.
uint32_t CopyText(const PoolSpan& pool, uint32_t text, bool cut_at_backslash) {
  int32_t length = TextLength(text);
  if (length < 0) return 0;
  if (cut_at_backslash) {
    for (int32_t i = 0; i < length; ++i) {
      if (ByteAt(text + i) == '\\') {
        length = i;
        break;
      }
    }
  }
  const uint32_t copy = AllocVariableStorage(pool, static_cast<uint32_t>(length) + 1);
  if (copy == 0) return 0;
  vdk::crt::Memcpy(copy, text, static_cast<uint32_t>(length));
  vdk::guest::At<vdk::be_u8>(copy + length) = 0;
  return copy;
}

// Copies the text into the text the value names (type 36's localized text), never past the
// room that text already holds: its storage is a text of the text tables that this routine
// cannot see.
void CopyTextInto(uint32_t text, ValueRef out) {
  const uint32_t into = interpreter::kGetValueText(out.address());
  const int32_t room = into != 0 ? TextLength(into) : -1;
  const int32_t length = TextLength(text);
  if (room < 0 || length < 0) return;
  const int32_t copied = length < room ? length : room;
  for (int32_t i = 0; i < copied; ++i)
    vdk::guest::At<vdk::be_u8>(into + i) = ByteAt(text + i);
  vdk::guest::At<vdk::be_u8>(into + copied) = 0;
}

void FreeElementBlock(const PoolSpan& pool, uint32_t cell) {
  if (cell == 0) return;
  vdk::be_u32& word = vdk::guest::At<vdk::be_u32>(cell);
  FreeVariableStorage(pool, word);
  word = 0;
}

}  // namespace

bool GuestReadable(uint32_t address, uint32_t size) {
  return address != 0 &&
         vdk::memory::IsGuestRangeCommittedFast(vdk::guest::Base(), address, size);
}

VariablePoolSpan CurrentVariablePool() {
  const ScriptVariableGlobals& globals = *kScriptVariableGlobals;
  if (globals.heap_id_taken == 0) return {};
  const vdk::GuestPtr<memory::PoolRecord> records = memory::HeapRecords(globals.heap_id);
  if (!records || records->start == memory::kUnusedPool) return {};
  return {records->start, records->last};
}

int32_t PooledTextLength(const VariablePoolSpan& pool, uint32_t text, uint32_t bound) {
  if (bound != 0 && pool.Holds(text, 1)) {
    const uint32_t in_pool = pool.last - text;  // bytes after the first, up to the pool's end
    const uint32_t run = in_pool < bound - 1 ? in_pool + 1 : bound;
    const uint8_t* bytes = vdk::guest::HostOf(text);
    if (const void* zero = std::memchr(bytes, 0, run))
      return static_cast<int32_t>(static_cast<const uint8_t*>(zero) - bytes);
    if (run == bound) return -1;
  }
  return GuestTextLength(text, bound);
}

// Page by page: each page the text enters is checked once, then searched for the zero as host
// bytes, never past the page's end or the bound.
int32_t GuestTextLength(uint32_t text, uint32_t bound) {
  uint32_t i = 0;
  while (i < bound) {
    const uint32_t at = text + i;
    if (!Readable(at, 1)) return -1;
    const uint32_t page_left = kTextPageBytes - (at & (kTextPageBytes - 1));
    const uint32_t run = page_left < bound - i ? page_left : bound - i;
    const uint8_t* bytes = vdk::guest::HostOf(at);
    const void* zero = std::memchr(bytes, 0, run);
    if (zero != nullptr)
      return static_cast<int32_t>(i + static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - bytes));
    i += run;
  }
  return -1;
}

uint32_t VariableElementSize(uint32_t type) {
  return type < kVariableTypeCount ? kElementSize[type] : 0;
}

// ---- The pool

void InitScriptVariables() {
  vdk::guest::Enter(kInitScriptVariables);
  ScriptVariableGlobals& globals = *kScriptVariableGlobals;
  if (globals.heap_id_taken == 0) {
    globals.heap_id = script::errors::kInitErrorRecords();
    globals.heap_id_taken = 1;
  }
  const uint8_t heap = globals.heap_id;
  // A second start-up (a reboot of the engine) makes the pool anew rather than losing the old one.
  memory::DestroyHeap(heap);
  memory::CreateHeap(heap, 1);
  memory::CreatePool(0, heap, memory::HeapRecords(heap), kVariablePoolBytes,
                     kVariablePoolAlignment, 0);
  kScriptVariables->head = 0;
  kScriptVariables->tail = 0;
  kScriptVariables->count = 0;
  for (uint32_t t = 0; t < kVariableTypeCount; ++t) globals.element_size[t] = kElementSize[t];
}
VDK_GUEST_FUNCTION(kInitScriptVariables, InitScriptVariables);

// Every variable dies with the pool: the list is emptied with it, so that nothing is left naming
// the freed blocks.
void ReleaseScriptVariablePool() {
  vdk::guest::Enter(kReleaseScriptVariablePool);
  const ScriptVariableGlobals& globals = *kScriptVariableGlobals;
  if (globals.heap_id_taken == 0) return;
  memory::DestroyPool(0, globals.heap_id, memory::HeapRecords(globals.heap_id));
  kScriptVariables->head = 0;
  kScriptVariables->tail = 0;
  kScriptVariables->count = 0;
}
VDK_GUEST_FUNCTION(kReleaseScriptVariablePool, ReleaseScriptVariablePool);

VariablePoolRun::VariablePoolRun() : pool_(CurrentVariablePool()) {
  const ScriptVariableGlobals& globals = *kScriptVariableGlobals;
  if (globals.heap_id_taken == 0) return;
  memory::SetAllocSlot(globals.heap_id, 0, kVariableSlot);
  run_.emplace(globals.heap_id, 0);
  pool_.run = &*run_;
}

uint32_t AllocVariableStorage(const VariablePoolSpan& pool, uint32_t bytes) {
  vdk::guest::Enter<"AllocVariableStorage">();
  const ScriptVariableGlobals& globals = *kScriptVariableGlobals;
  if (globals.heap_id_taken == 0 || bytes == 0) return 0;
  uint32_t block = 0;
  if (pool.run != nullptr) {
    block = pool.run->Alloc(bytes);  // slot 0 was selected when the run began
  } else {
    memory::SetAllocSlot(globals.heap_id, 0, kVariableSlot);
    block = memory::SlotAlloc(bytes, kVariableSlot);
  }
  if (block == 0) return 0;
  if (pool.Holds(block, bytes))
    std::memset(vdk::guest::HostOf(block), 0, bytes);  // the pool is committed whole
  else
    vdk::crt::Memset(block, 0, bytes);
  return block;
}

uint32_t AllocVariableStorage(uint32_t bytes) {
  return AllocVariableStorage(VariablePoolSpan{}, bytes);
}

void FreeVariableStorage(const VariablePoolSpan& pool, uint32_t address) {
  vdk::guest::Enter<"FreeVariableStorage">();
  if (address == 0 || !pool.Holds(address, 1)) return;
  if (pool.run != nullptr) {
    pool.run->Free(address);
    return;
  }
  memory::SetAllocSlot(kScriptVariableGlobals->heap_id, 0, kVariableSlot);
  memory::SlotFree(address, kVariableSlot);
}

void FreeVariableStorage(uint32_t address) {
  if (address != 0) FreeVariableStorage(CurrentVariablePool(), address);
}

// ---- Types

uint32_t VarTypeForValueType(uint32_t value_type) {
  vdk::guest::Enter(kVarTypeForValueType);
  switch (value_type) {
    case 1:
    case 2:
    case 3:
      return kVariableByte;
    case 4:
    case 5:
      return kVariableHalf;
    case 6:
    case 7:
      return kVariableWord;
    case 8:
      return kVariableFloat;
    case interpreter::kVectorValue:
      return kVariableVector;
    case interpreter::kTextValue:
    case interpreter::kTextIdValue:
      return kVariableText;
    default:
      return 0;
  }
}
VDK_GUEST_FUNCTION(kVarTypeForValueType, VarTypeForValueType);

uint32_t ValueFitsVarType(uint32_t var_type, uint32_t value_type) {
  return VarTypeForValueType(value_type) == var_type ? 1 : 0;
}

uint8_t IsSavedVariable(uint32_t variable) {
  return VariablePtr(variable)->flags & kVariableSavedBit;
}

// The declaration letters: S/D kept or not, O/N saved or not, and the first of C W L F V T the
// type (byte, 16-bit, 32-bit, float, vector, text; byte when none is there).
void ParseVariableDeclaration(uint32_t letters, uint32_t type_out, uint32_t kept_out,
                              uint32_t saved_out) {
  vdk::guest::Enter(kParseVariableDeclaration);
  const int32_t length = letters != 0 ? TextLength(letters) : 0;
  auto has = [&](char upper) {
    for (int32_t i = 0; i < length; ++i)
      if (Lower(ByteAt(letters + i)) == Lower(static_cast<uint8_t>(upper))) return true;
    return false;
  };
  uint8_t kept = 0;
  uint8_t saved = 0;
  uint32_t type = kVariableByte;
  if (has('S')) kept = 1;
  if (has('O')) saved = 1;
  constexpr char kTypeLetters[] = {'C', 'W', 'L', 'F', 'V', 'T'};
  for (uint32_t k = 0; k < sizeof(kTypeLetters); ++k) {
    if (has(kTypeLetters[k])) {
      type = k + 1;
      break;
    }
  }
  vdk::guest::At<vdk::be_u32>(type_out) = type;
  vdk::guest::At<vdk::be_u8>(kept_out) = kept;
  vdk::guest::At<vdk::be_u8>(saved_out) = saved;
}
VDK_GUEST_FUNCTION(kParseVariableDeclaration, ParseVariableDeclaration);

// ---- The list

uint32_t FindScriptVariable(uint32_t name) {
  vdk::guest::Enter(kFindScriptVariable);
  return Find(name).variable.address();
}
VDK_GUEST_FUNCTION(kFindScriptVariable, FindScriptVariable);

uint32_t ScriptVariableExists(uint32_t name) {
  return Find(name).variable ? 1u : 0u;
}

// A declaration that the pool cannot hold (node, name or storage) leaves no variable: nothing is
// written through a node that was not given.
namespace {

// The hash of a name's lowered bytes up to its zero (at most kMaxTextLength bytes, read only where
// guest memory is); false when the name cannot be read whole.
bool LoweredNameHash(const PoolSpan& pool, uint32_t name, uint64_t& hash) {
  hash = 0xCBF29CE484222325ull;
  for (uint32_t i = 0; i < kMaxTextLength; ++i) {
    if (NewPage(name + i, i) && !pool.Holds(name + i, 1) && !Readable(name + i, 1)) return false;
    const uint8_t c = ByteAt(name + i);
    if (c == 0) return true;
    hash = (hash ^ Lower(c)) * 0x100000001B3ull;
  }
  return false;
}

// Drops a node declared since the set-aside from its list; false when it was not one of them.
bool EraseNewNode(SetAsideVariables& aside, uint32_t node) {
  std::vector<uint32_t>& nodes = aside.new_nodes;
  for (size_t i = nodes.size(); i-- > 0;) {
    if (nodes[i] == node) {
      nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

}  // namespace

void ListedVariableNames::Build() {
  bits_ = {};
  everything_ = false;
  const PoolSpan pool = CurrentVariablePool();
  pool_ = pool;
  uint32_t node = kScriptVariables->head;
  for (uint32_t i = 0; i < kMaxVariables; ++i) {
    if (!pool.Holds(node, sizeof(ScriptVariable)) && !Readable(node, sizeof(ScriptVariable)))
      break;
    const VariablePtr variable(node);
    Add(variable->name);
    node = variable->next;
  }
}

ListedVariableNames::NameHash ListedVariableNames::HashOf(uint32_t name) const {
  NameHash hash;
  hash.whole = LoweredNameHash(pool_, name, hash.value);
  return hash;
}

void ListedVariableNames::Add(const NameHash& hash) {
  if (!hash.whole) {
    everything_ = true;
    return;
  }
  for (const uint64_t bit : {hash.value & 0xFFF, (hash.value >> 32) & 0xFFF})
    bits_[bit / 64] |= uint64_t{1} << (bit % 64);
}

bool ListedVariableNames::MayBeListed(const NameHash& hash) const {
  if (everything_ || !hash.whole) return true;
  for (const uint64_t bit : {hash.value & 0xFFF, (hash.value >> 32) & 0xFFF})
    if ((bits_[bit / 64] & (uint64_t{1} << (bit % 64))) == 0) return false;
  return true;
}

void ListedVariableNames::Add(uint32_t name) {
  Add(HashOf(name));
}

bool ListedVariableNames::MayBeListed(uint32_t name) const {
  return MayBeListed(HashOf(name));
}

uint32_t DeclareScriptVariableNode(uint32_t name, uint32_t type, uint32_t count, uint8_t kept,
                                   uint8_t saved, ListedVariableNames* listed,
                                   SetAsideVariables* aside, const VariablePoolRun* run) {
  vdk::guest::Enter<"DeclareScriptVariableNode">();
  const PoolSpan pool = run != nullptr ? run->pool() : CurrentVariablePool();
  // The name is copied first: it may be the old variable's own name, which the deletion frees.
  const uint32_t copy = CopyText(pool, name, false);
  if (copy == 0) return 0;
  // The copy is the new variable's own block: its hash holds until it is added below.
  const ListedVariableNames::NameHash hash =
      listed != nullptr ? listed->HashOf(copy) : ListedVariableNames::NameHash{};
  if (listed == nullptr || listed->MayBeListed(hash)) {
    const Found old = Find(copy);
    if (old.variable) {
      if (aside != nullptr && !EraseNewNode(*aside, old.variable.address())) {
        // Kept off the list until the caller frees it or puts it back.
        Unlink(pool, old, OnList(old) && old.variable->list != 0);
        CutLinksTo(pool, old.variable.address());
        aside->old_nodes.push_back(old.variable.address());
      } else {
        DeleteFoundByName(pool, old);
      }
    }
  }
  const uint8_t element_type = static_cast<uint8_t>(type & kVariableTypeMask);
  const uint8_t elements = static_cast<uint8_t>(count);
  const uint32_t bytes = elements == 1 ? 0u : uint32_t{VariableElementSize(element_type)} * elements;
  const VariablePtr node(AllocVariableStorage(pool, sizeof(ScriptVariable)));
  const uint32_t storage = node && bytes != 0 ? AllocVariableStorage(pool, bytes) : 0;
  if (!node || (bytes != 0 && storage == 0)) {
    FreeVariableStorage(pool, node.address());
    FreeVariableStorage(pool, copy);
    return 0;
  }
  node->name = copy;
  node->value = storage;
  node->flags = static_cast<uint8_t>(element_type | (kept != 0 ? kVariableKept : 0) |
                                     (saved != 0 ? kVariableSaved : 0));
  node->count = elements;
  LinkAtTail(pool, node);
  if (listed != nullptr) listed->Add(hash);
  if (aside != nullptr) aside->new_nodes.push_back(node.address());
  return node.address();
}

void DeclareScriptVariable(uint32_t name, uint32_t type, uint32_t count, uint8_t kept,
                           uint8_t saved) {
  vdk::guest::Enter(kDeclareScriptVariable);
  DeclareScriptVariableNode(name, type, count, kept, saved);
}
VDK_GUEST_FUNCTION(kDeclareScriptVariable, DeclareScriptVariable);

namespace {

// Unlinks the variable found on the walk and frees its value, elements, name and node.
void DeleteFound(const PoolSpan& pool, const Found& found) {
  const uint32_t variable = found.variable.address();
  Unlink(pool, found, OnList(found) && found.variable->list != 0);
  const VariablePtr node(variable);
  const uint8_t type = TypeOf(node);
  const bool by_address = type == kVariableVector || type == kVariableText;
  if (node->count == 1) {
    if (by_address) FreeElementBlock(pool, node.Field(&ScriptVariable::value).address());
  } else if (type >= kVariableByte && type <= kVariableText) {
    if (by_address) {
      for (uint32_t i = 0; i < node->count; ++i) FreeElementBlock(pool, ElementCell(pool, node, i));
    }
    FreeVariableStorage(pool, node->value);
  }
  node->value = 0;
  FreeVariableStorage(pool, node->name);
  node->name = 0;
  FreeVariableStorage(pool, variable);
}

}  // namespace

void DeleteScriptVariable(uint32_t variable) {
  vdk::guest::Enter<"DeleteScriptVariable">();
  if (!Readable(variable, sizeof(ScriptVariable))) return;
  DeleteFound(CurrentVariablePool(), Locate(variable));
}

void DeleteScriptVariableByName(uint32_t name) {
  vdk::guest::Enter(kDeleteScriptVariableByName);
  const Found found = Find(name);
  if (found.variable) DeleteFoundByName(CurrentVariablePool(), found);
}
VDK_GUEST_FUNCTION(kDeleteScriptVariableByName, DeleteScriptVariableByName);

void DeleteUnkeptVariable(uint32_t name) {
  vdk::guest::Enter(kDeleteUnkeptVariable);
  const Found found = Find(name);
  if (found.variable && (found.variable->flags & kVariableKept) == 0)
    DeleteFoundByName(CurrentVariablePool(), found);
}
VDK_GUEST_FUNCTION(kDeleteUnkeptVariable, DeleteUnkeptVariable);

namespace {

// The nodes a walk has passed: an open-addressing table of their addresses (0 marks an empty
// slot; node 0 is never walked), doubled when half full.
class WalkedNodes {
 public:
  bool Contains(uint32_t node) const {
    if (node == 0) return false;
    for (size_t i = Slot(node);; i = (i + 1) & mask_) {
      if (slots_[i] == node) return true;
      if (slots_[i] == 0) return false;
    }
  }
  void Insert(uint32_t node) {
    if (node == 0 || Contains(node)) return;
    if (2 * (used_ + 1) > slots_.size()) Grow();
    Place(node);
    ++used_;
  }

 private:
  size_t Slot(uint32_t node) const { return ((node >> 3) * 0x9E3779B1u >> 7) & mask_; }
  void Place(uint32_t node) {
    size_t i = Slot(node);
    while (slots_[i] != 0) i = (i + 1) & mask_;
    slots_[i] = node;
  }
  void Grow() {
    const std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(old.size() * 2, 0);
    mask_ = slots_.size() - 1;
    for (const uint32_t n : old)
      if (n != 0) Place(n);
  }
  std::vector<uint32_t> slots_ = std::vector<uint32_t>(256, 0);
  size_t mask_ = 255;
  size_t used_ = 0;
};

// Takes (deletes, or sets aside), from head to tail, each variable the test picks (the successor
// read first). A link back to a node already walked ends the list there: it is cut before the
// node is taken, so that no node is freed twice and no link is left naming a freed node.
template <typename Pick, typename Take>
void TakeEach(Pick pick, Take take) {
  const VariablePoolRun run;
  const PoolSpan& pool = run.pool();
  VariablePtr previous;
  WalkedNodes walked;
  uint32_t node = kScriptVariables->head;
  for (uint32_t i = 0; i < kMaxVariables && pool.Readable(node, sizeof(ScriptVariable)); ++i) {
    walked.Insert(node);
    uint32_t next = VariablePtr(node)->next;
    if (walked.Contains(next)) {
      VariablePtr(node)->next = 0;
      next = 0;
    }
    if (pick(VariablePtr(node)))
      take(pool, Found{VariablePtr(node), previous});
    else
      previous = VariablePtr(node);
    node = next;
  }
}

template <typename Pick>
void DeleteEach(Pick pick) {
  TakeEach(pick, [](const PoolSpan& pool, const Found& found) { DeleteFound(pool, found); });
}

}  // namespace

void DeleteUnkeptVariables() {
  vdk::guest::Enter<"DeleteUnkeptVariables">();
  DeleteEach([](VariablePtr v) { return (v->flags & kVariableKept) == 0; });
}

void SetAsideSavedVariables(SetAsideVariables& aside) {
  vdk::guest::Enter<"SetAsideSavedVariables">();
  aside.order.clear();
  aside.old_nodes.clear();
  aside.new_nodes.clear();
  // The list's order, up to where it links back (where the walk below cuts it).
  std::unordered_set<uint32_t> walked;
  uint32_t node = kScriptVariables->head;
  for (uint32_t i = 0; i < kMaxVariables && Readable(node, sizeof(ScriptVariable)); ++i) {
    if (!walked.insert(node).second) break;
    aside.order.push_back(node);
    node = VariablePtr(node)->next;
  }
  // The clearing walk, with the picked nodes kept instead of freed.
  TakeEach([](VariablePtr v) { return (v->flags & kVariableSavedBit) != 0; },
           [&aside](const PoolSpan& pool, const Found& found) {
             Unlink(pool, found, true);
             aside.old_nodes.push_back(found.variable.address());
           });
}

void PutBackSetAsideVariables(SetAsideVariables& aside) {
  vdk::guest::Enter<"PutBackSetAsideVariables">();
  const PoolSpan pool = CurrentVariablePool();
  for (const uint32_t node : aside.new_nodes)
    if (Readable(node, sizeof(ScriptVariable))) DeleteFoundByName(pool, Locate(node));
  // The nodes now on the list and the old ones, linked again in their order before the load.
  std::vector<uint32_t> listed;
  std::unordered_set<uint32_t> members(aside.old_nodes.begin(), aside.old_nodes.end());
  uint32_t node = kScriptVariables->head;
  for (uint32_t i = 0; i < kMaxVariables && Readable(node, sizeof(ScriptVariable)); ++i) {
    if (!members.insert(node).second) break;
    listed.push_back(node);
    node = VariablePtr(node)->next;
  }
  std::vector<uint32_t> relinked;
  for (const uint32_t node_in_order : aside.order)
    if (members.erase(node_in_order) != 0) relinked.push_back(node_in_order);
  for (const uint32_t rest : listed)
    if (members.erase(rest) != 0) relinked.push_back(rest);
  for (const uint32_t rest : aside.old_nodes)
    if (members.erase(rest) != 0) relinked.push_back(rest);
  ScriptVariableList& list = *kScriptVariables;
  list.head = 0;
  list.tail = 0;
  list.count = 0;
  for (const uint32_t relink : relinked) LinkAtTail(pool, VariablePtr(relink));
  aside.order.clear();
  aside.new_nodes.clear();
  aside.old_nodes.clear();
}

void FreeSetAsideVariables(SetAsideVariables& aside) {
  vdk::guest::Enter<"FreeSetAsideVariables">();
  const VariablePoolRun run;
  for (const uint32_t node : aside.old_nodes)
    DeleteFound(run.pool(), {VariablePtr(node), VariablePtr()});
  aside.order.clear();
  aside.new_nodes.clear();
  aside.old_nodes.clear();
}

void DeleteSavedVariables() {
  vdk::guest::Enter<"DeleteSavedVariables">();
  DeleteEach([](VariablePtr v) { return (v->flags & kVariableSavedBit) != 0; });
}

void ClearProgressAndVariables() {
  vdk::guest::Enter<"ClearProgressAndVariables">();
  vdk::crt::Memset(kProgressRecord.address(), 0, kSavedProgressBytes);
  DeleteEach([](VariablePtr) { return true; });
}

// ---- Values

void SetScriptVariableElement(uint32_t name, uint32_t index, uint32_t value) {
  vdk::guest::Enter(kSetScriptVariableElement);
  const VariablePtr variable = Find(name).variable;
  if (!variable) return;
  const ValueRef in(value);
  const uint8_t type = TypeOf(variable);
  if (ValueFitsVarType(type, in->type) == 0 || index >= variable->count) return;
  const PoolSpan pool = CurrentVariablePool();
  const uint32_t cell = ElementCell(pool, variable, index);
  if (cell == 0) return;
  const uint32_t word = in->word[0];
  switch (type) {
    case kVariableByte:
      vdk::guest::At<vdk::be_u8>(cell) = static_cast<uint8_t>(word);
      return;
    case kVariableHalf:
      vdk::guest::At<vdk::be_u16>(cell) = static_cast<uint16_t>(word);
      return;
    case kVariableWord:
    case kVariableFloat:
      vdk::guest::At<vdk::be_u32>(cell) = word;
      return;
    case kVariableVector: {
      FreeElementBlock(pool, cell);
      const uint32_t vector = AllocVariableStorage(pool, kVectorBytes);
      if (vector == 0) return;
      for (uint32_t k = 0; k < 3; ++k) vdk::guest::At<vdk::be_u32>(vector + 4 * k) = in->word[k];
      vdk::guest::At<vdk::be_u32>(cell) = vector;
      return;
    }
    case kVariableText: {
      const uint32_t text = interpreter::kGetValueText(value);
      bool cut = false;
      for (const char* fragment : kCutAtBackslashNames) cut = cut || NameContains(variable->name, fragment);
      const uint32_t copy = text != 0 ? CopyText(pool, text, cut) : 0;
      FreeElementBlock(pool, cell);
      vdk::guest::At<vdk::be_u32>(cell) = copy;
      return;
    }
    default:
      return;
  }
}
VDK_GUEST_FUNCTION(kSetScriptVariableElement, SetScriptVariableElement);

void SetScriptVariable(uint32_t name, uint32_t value) {
  vdk::guest::Enter(kSetScriptVariable);
  SetScriptVariableElement(name, 0, value);
}
VDK_GUEST_FUNCTION(kSetScriptVariable, SetScriptVariable);

void GetScriptVariableElement(uint32_t name, uint32_t index, uint32_t value) {
  vdk::guest::Enter<"GetScriptVariableElement">();
  const VariablePtr variable = Find(name).variable;
  if (!variable || index >= variable->count) return;
  const uint8_t type = TypeOf(variable);
  if (type < kVariableByte || type > kVariableText) return;
  const uint32_t cell = ElementCell(CurrentVariablePool(), variable, index);
  if (cell == 0) return;
  const ValueRef out(value);
  switch (type) {
    case kVariableByte:
      out->word[0] = ByteAt(cell);
      out->type = kByteValueType;
      return;
    case kVariableHalf:
      out->word[0] = uint16_t{vdk::guest::At<vdk::be_u16>(cell)};
      out->type = kHalfValueType;
      return;
    case kVariableWord:
      out->word[0] = vdk::guest::At<vdk::be_u32>(cell);
      out->type = interpreter::kIntegerValue;
      return;
    case kVariableFloat:
      out->word[0] = vdk::guest::At<vdk::be_u32>(cell);
      out->type = interpreter::kFloatValue;
      return;
    case kVariableVector: {
      const uint32_t vector = vdk::guest::At<vdk::be_u32>(cell);
      if (!Readable(vector, kVectorBytes)) return;
      for (uint32_t k = 0; k < 3; ++k) out->word[k] = vdk::guest::At<vdk::be_u32>(vector + 4 * k);
      out->type = interpreter::kVectorValue;
      return;
    }
    case kVariableText: {
      const uint32_t text = vdk::guest::At<vdk::be_u32>(cell);
      if (out->type == interpreter::kTextIdValue && text != 0) CopyTextInto(text, out);
      return;
    }
    default:
      return;
  }
}

void GetScriptVariable(uint32_t name, uint32_t value) {
  GetScriptVariableElement(name, 0, value);
}

void DeclareKeptVariable(uint32_t name, uint32_t value) {
  vdk::guest::Enter<"DeclareKeptVariable">();
  DeclareScriptVariable(name, VarTypeForValueType(ValueRef(value)->type), 1, 1, 0);
  SetScriptVariable(name, value);
}

void DeclareSavedVariable(uint32_t name, uint32_t value) {
  vdk::guest::Enter<"DeclareSavedVariable">();
  DeclareScriptVariable(name, VarTypeForValueType(ValueRef(value)->type), 1, 1, 1);
  SetScriptVariable(name, value);
}

}  // namespace tavo::frontend::menus
