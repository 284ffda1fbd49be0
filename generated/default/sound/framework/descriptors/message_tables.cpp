// Message tables: building, including, copying and looking up the messages a class answers, and
// the process-wide registry of the four standard tables.
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/own_entries.h>

#include "sound/framework/descriptors/message_tables_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/framework/undo_on_unwind_internal.h"

namespace tavo::sound::framework {

using vdk::GuestPtr;
using vdk::guest::At;
using vdk::guest::StackLocal;

namespace {

// The category is registered on the first message logged, so no start-up order between globals
// matters.
vdk::LogCategoryId SoundLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("sound");
  return id;
}

// The registry's tree: whole tables by value, copied and destroyed with them.
bool CopyRegistryElement(uint32_t element, uint32_t source);
void DestroyRegistryElement(uint32_t element);
// Elements hold a whole table with three maps of its own, so the tree needs the copy and destroy
// callbacks; copying bytes would leave two tables sharing the same nodes. The size covers the
// node's links and the element behind them.
constexpr SoundTreeDescriptor kMessageTableRegistryTree{
    SoundTreeKeyKind::kName, kSoundTreeKeyOffset + sizeof(MessageTableRegistryElement),
    CopyRegistryElement, DestroyRegistryElement};

// The standard tables in the order they are built and registered: the image's text naming the
// table (0: a text of our own) and the ids, in the order they are added.
struct StandardTable {
  uint32_t image_name;
  std::initializer_list<uint32_t> ids;
};
// The position is the table's index, which also picks its name slot: the fourth table has no image
// text, so its name is "SoundMessages3" in slot 3. Ids 20 and 21 belong to no table, although they
// get name slots.
constexpr std::array<StandardTable, kStandardMessageTableCount> kStandardTables{{
    {kMessageTableName0To4, {0, 1, 2, 3, 4}},
    {kMessageTableName5, {5}},
    {kMessageTableName6To23, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23}},
    {0, {24, 25, 26, 27, 28, 29}},
}};

// Name slots: one per table (used by the tables the image names no text for), then one per
// message id 0 to 29.
constexpr uint32_t kFirstMessageNameSlot = kStandardMessageTableCount;
// Message names take slots 4 to 33. The class descriptors place their texts from slot 34 on, so
// raising this number means moving those as well.
constexpr uint32_t kMessageNameSlots = 30;

uint32_t NameSlot(uint32_t slot) {
  return kSoundMessageNames + slot * kSoundMessageNameSlot;
}

// Writes our own standard names once (the block starts zero-filled).
void EnsureStandardNames() {
  // The name of message 0 in slot 4 stands for the whole block. The table names are written before
  // it, so once it is there they are too.
  if (At<vdk::be_u8>(NameSlot(kFirstMessageNameSlot)) != 0) return;
  for (uint32_t table = 0; table < kStandardMessageTableCount; ++table) {
    if (kStandardTables[table].image_name != 0) continue;
    vdk::guest::WriteString(NameSlot(table), "SoundMessages" + std::to_string(table),
                            kSoundMessageNameSlot);
  }
  for (uint32_t id = 0; id < kMessageNameSlots; ++id) {
    // Id 7, for example, puts "SoundMessage7" in slot 11.
    vdk::guest::WriteString(NameSlot(kFirstMessageNameSlot + id),
                            "SoundMessage" + std::to_string(id), kSoundMessageNameSlot);
  }
}

// The flag is shared by all callers, so one allocation failure is logged per process, naming
// whichever step failed first.
void LogAllocationFailureOnce(const char* what) {
  static std::atomic<bool> logged{false};
  // The exchange reads and sets the flag in one step, so two threads failing together still log
  // once.
  if (!logged.exchange(true)) {
    VDK_LOG_WARN(SoundLog(), "message table: no memory for {}; the table stays incomplete", what);
  }
}

// Takes the container's address for its tree's, which holds while the tree is the container's
// first member.
GuestPtr<SoundTree> TreeOf(uint32_t container) {
  return GuestPtr<SoundTree>(container);
}

// Walks a tree in order, at most count + 1 steps (a looping structure ends the walk).
template <typename Visit>
void ForEachNode(GuestPtr<SoundTree> tree, Visit&& visit) {
  // A head of 0 means the map was never built or could not get its head node, so there is no end
  // node to compare with.
  if (tree->head == 0) return;
  const uint32_t end = SoundTreeEnd(tree);
  // Five nodes give six steps, and an intact tree reaches its end after five; the limit matters
  // when links form a loop.
  uint32_t steps = tree->count + 1;
  for (uint32_t node = SoundTreeBegin(tree); node != end && steps != 0; --steps) {
    // Fetched before the visit, so the walk does not depend on what the visitor does to the node.
    const uint32_t next = SoundTreeNext(node);
    visit(node);
    node = next;
  }
}

// An element-by-element copy of a container into raw memory, with the source's duplicates flag.
bool CopyContainer(uint32_t destination, uint32_t source, const SoundTreeDescriptor& descriptor) {
  // The destination must be raw memory, since constructing its tree overwrites the old head. When
  // the head cannot be built, the copy stops at once. A failed element does not stop it: the
  // remaining ones are still tried and the result is false, leaving a partial copy for the caller
  // to release or keep.
  const GuestPtr<SoundTree> from = TreeOf(source);
  const GuestPtr<SoundTree> to = TreeOf(destination);
  if (!SoundTreeConstruct(to, descriptor, from->flag != 0)) return false;
  At<vdk::be_u32>(destination + offsetof(SoundOrderedContainer, unused_12)) = 0;
  bool complete = true;
  ForEachNode(from, [&](uint32_t node) {
    if (!SoundTreeInsert(to, descriptor, SoundTreeElement(node)).inserted) complete = false;
  });
  return complete;
}

// Puts (name, table) under the name in a name map: a present name gets the new table.
void RecordTable(GuestPtr<SoundOrderedContainer> map, uint32_t name, uint32_t table) {
  // The element goes in with table 0 and the real address is written to whichever node the insert
  // returns. That one path serves both a new name and a present one, whose old table is replaced.
  StackLocal<MessageTableNameElement> element;
  element->name = name;
  element->table = 0;
  const SoundTreeInsertResult result = SoundTreeInsert(map.Field(&SoundOrderedContainer::tree),
                                                       kMessageTableNameMapTree, element.address());
  // The end node means that nothing was inserted and no equal name was found, so there is no
  // element to write to.
  if (result.node == SoundTreeEnd(map.Field(&SoundOrderedContainer::tree))) {
    LogAllocationFailureOnce("an included table's name");
    return;
  }
  At<MessageTableNameElement>(SoundTreeElement(result.node)).table = table;
}

// Adds the source's entries: those without a mark first, then the marked ones (ids present keep
// their entries).
void CopyEntries(GuestPtr<MessageTable> table, GuestPtr<MessageTable> source) {
  const GuestPtr<SoundTree> entries =
      source.Field(&MessageTable::entries).Field(&SoundOrderedContainer::tree);
  // Every entry is met in both passes and offered in just one of them. Since the insert keeps the
  // first entry of an id, a marked entry cannot displace an unmarked one.
  for (const bool marked : {false, true}) {
    ForEachNode(entries, [&](uint32_t node) {
      const uint32_t entry = SoundTreeElement(node) + offsetof(MessageEntryElement, entry);
      if ((At<MessageEntry>(entry).flag != 0) == marked) {
        MessageTableAddEntry(table, GuestPtr<MessageEntry>(entry));
      }
    });
  }
}

// The element filed under the key (a 32-bit id or a name's address), or 0.
uint32_t FindElement(GuestPtr<SoundTree> tree, const SoundTreeDescriptor& descriptor,
                     uint32_t key_word) {
  // Finding and comparing with the end both need a head node, so a map without one is treated as
  // empty.
  if (tree->head == 0) return 0;
  // The tree takes its key by guest address, so the word has to sit in guest memory rather than in
  // a host variable.
  StackLocal<vdk::be_u32> key;
  *key = key_word;
  const uint32_t node = SoundTreeFind(tree, descriptor, key.address());
  return node == SoundTreeEnd(tree) ? 0 : SoundTreeElement(node);
}

// Looks a name up in a name map: the recorded table, or 0.
uint32_t FindInNameMap(GuestPtr<SoundOrderedContainer> map, uint32_t name) {
  // A name recorded with table 0 gives the same answer as a name that is absent.
  const uint32_t element =
      FindElement(map.Field(&SoundOrderedContainer::tree), kMessageTableNameMapTree, name);
  return element == 0 ? 0 : uint32_t{At<MessageTableNameElement>(element).table};
}

// Copies into raw memory. The &= does not short-circuit, so all three maps are attempted even
// after one fails, and a caller releasing a partial copy does not meet a map that was passed over.
// The name is copied as an address, so both tables share one text.
bool CopyTableInto(GuestPtr<MessageTable> destination, GuestPtr<MessageTable> source) {
  const uint32_t to = destination.address();
  const uint32_t from = source.address();
  bool complete = MessageEntryMapCopyConstruct(to + offsetof(MessageTable, entries),
                                               from + offsetof(MessageTable, entries));
  complete &= MessageTableNameMapCopyConstruct(to + offsetof(MessageTable, includes),
                                               from + offsetof(MessageTable, includes));
  complete &= MessageTableNameMapCopyConstruct(to + offsetof(MessageTable, nested_includes),
                                               from + offsetof(MessageTable, nested_includes));
  destination->name = uint32_t{source->name};
  return complete;
}

bool CopyRegistryElement(uint32_t element, uint32_t source) {
  // The first word is the key, the address of the table's name; the text itself is not duplicated.
  At<vdk::be_u32>(element) = uint32_t{At<vdk::be_u32>(source)};
  const uint32_t table = element + offsetof(MessageTableRegistryElement, table);
  if (CopyTableInto(
          GuestPtr<MessageTable>(table),
          GuestPtr<MessageTable>(source + offsetof(MessageTableRegistryElement, table)))) {
    return true;
  }
  kSoundClassInfoTablesDestroy(table);  // a partial copy is not registered
  return false;
}

void DestroyRegistryElement(uint32_t element) {
  RegistryEntryDestruct(element);
}

}  // namespace

// ---- Entries

void MessageEntryConstruct(GuestPtr<MessageEntry> entry, uint32_t id, uint32_t name, uint8_t flag) {
  // The name is kept as a guest address, so its text must live as long as any entry or copy of an
  // entry that refers to it.
  vdk::guest::Enter<"MessageEntryConstruct">();
  entry->id = id;
  entry->name = name;
  entry->flag = flag;
}

void MessageEntryCopy(GuestPtr<MessageEntry> destination, GuestPtr<MessageEntry> source) {
  vdk::guest::Enter<"MessageEntryCopy">();
  destination->id = uint32_t{source->id};
  destination->name = uint32_t{source->name};
  destination->flag = uint8_t{source->flag};
}

// ---- Tables

bool MessageTableConstruct(GuestPtr<MessageTable> table, uint32_t name) {
  // Builds three empty maps over raw memory; calling it on a live table would lose that table's
  // nodes. All three are attempted even after a failure, and the name is set either way. A map
  // that failed is left for the head checks in the lookups and walks to treat as empty.
  vdk::guest::Enter<"MessageTableConstruct">();
  bool complete = true;
  for (const auto member :
       {&MessageTable::entries, &MessageTable::includes, &MessageTable::nested_includes}) {
    const GuestPtr<SoundOrderedContainer> map = table.Field(member);
    map->unused_12 = 0;
    // Entries are keyed by numeric id, both include maps by name, so the descriptor must follow
    // the member. The false below makes keys unique in all three.
    const SoundTreeDescriptor& descriptor =
        member == &MessageTable::entries ? kMessageEntryMapTree : kMessageTableNameMapTree;
    complete &= SoundTreeConstruct(map.Field(&SoundOrderedContainer::tree), descriptor, false);
  }
  table->name = name;
  if (!complete) LogAllocationFailureOnce("a map head");
  return complete;
}

// Returns true when the id is new. A present id keeps its entry and gives false, as does a table
// without a head node.
bool MessageTableAddEntry(GuestPtr<MessageTable> table, GuestPtr<MessageEntry> entry) {
  vdk::guest::Enter<"MessageTableAddEntry">();
  const GuestPtr<SoundTree> entries =
      table.Field(&MessageTable::entries).Field(&SoundOrderedContainer::tree);
  if (entries->head == 0) return false;
  StackLocal<MessageEntryElement> element;
  // The id is stored twice, as the tree's key and inside the entry, so that a lookup can hand out
  // a complete entry.
  element->id = uint32_t{entry->id};
  MessageEntryCopy(element.ptr().Field(&MessageEntryElement::entry), entry);
  const SoundTreeInsertResult result =
      SoundTreeInsert(entries, kMessageEntryMapTree, element.address());
  // Two cases come back as not inserted. Adding id 5 a second time returns the node already there,
  // which is normal and stays quiet; the end node means that memory ran out.
  if (!result.inserted && result.node == SoundTreeEnd(entries)) {
    LogAllocationFailureOnce("a message");
  }
  return result.inserted;
}

// The temporary entry lives on the guest stack and is copied into the map. The result is dropped,
// so repeating an id silently keeps the first name and flag.
void MessageTableAddMessage(GuestPtr<MessageTable> table, uint32_t id, uint32_t name,
                            uint8_t flag) {
  vdk::guest::Enter(kMessageTableAddMessage);
  StackLocal<MessageEntry> entry;
  MessageEntryConstruct(entry.ptr(), id, name, flag);
  MessageTableAddEntry(table, entry.ptr());
}
VDK_GUEST_FUNCTION(kMessageTableAddMessage, MessageTableAddMessage);

// Merges the source as it is now: messages added to it later do not arrive. If A includes B, and B
// had already included C, A gets the messages of both, B in its includes and C in its nested
// includes. The source's own nested includes are not read, so names reach two levels deep while
// messages come from the full set.
void MessageTableInclude(GuestPtr<MessageTable> table, GuestPtr<MessageTable> source) {
  vdk::guest::Enter(kMessageTableInclude);
  if (source.address() == 0) {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
      VDK_LOG_WARN(SoundLog(), "message table {:08X}: no table to include", table.address());
    }
    return;
  }
  CopyEntries(table, source);
  // The table is recorded by address, not copied, so the source must stay in place while this
  // table is used.
  RecordTable(table.Field(&MessageTable::includes), source->name, source.address());
  ForEachNode(source.Field(&MessageTable::includes).Field(&SoundOrderedContainer::tree),
              [&](uint32_t node) {
                const uint32_t included = At<MessageTableNameElement>(SoundTreeElement(node)).table;
                if (included == 0) return;
                // The name is read from the included table itself, not from the map's key, so that
                // table must still exist at this point.
                RecordTable(table.Field(&MessageTable::nested_includes),
                            GuestPtr<MessageTable>(included)->name, included);
              });
}
VDK_GUEST_FUNCTION(kMessageTableInclude, MessageTableInclude);

bool MessageEntryMapCopyConstruct(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"MessageEntryMapCopyConstruct">();
  return CopyContainer(destination, source, kMessageEntryMapTree);
}

bool MessageTableNameMapCopyConstruct(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"MessageTableNameMapCopyConstruct">();
  return CopyContainer(destination, source, kMessageTableNameMapTree);
}

// The name half of the pair is a mere address and owns nothing, so releasing the table is all
// there is to do.
void RegistryEntryDestruct(uint32_t pair) {
  vdk::guest::Enter<"RegistryEntryDestruct">();
  kSoundClassInfoTablesDestroy(pair + offsetof(MessageTableRegistryElement, table));
}

GuestPtr<MessageTable> MessageTableAssign(GuestPtr<MessageTable> destination,
                                          GuestPtr<MessageTable> source) {
  vdk::guest::Enter<"MessageTableAssign">();
  // Without this, assigning a table to itself would clear the entries before they could be copied.
  if (destination.address() == source.address()) return destination;
  const auto tree_of = [](GuestPtr<MessageTable> table, auto member) {
    return table.Field(member).Field(&SoundOrderedContainer::tree);
  };
  // Clearing comes first because CopyEntries keeps ids that are present; old entries would
  // otherwise win over the source's.
  SoundTreeClear(tree_of(destination, &MessageTable::entries), kMessageEntryMapTree);
  SoundTreeClear(tree_of(destination, &MessageTable::includes), kMessageTableNameMapTree);
  CopyEntries(destination, source);
  destination->name = uint32_t{source->name};
  const GuestPtr<SoundTree> includes = tree_of(destination, &MessageTable::includes);
  // CopyEntries gets this check from MessageTableAddEntry, but the inserts below go straight to
  // the tree and need their own.
  if (includes->head != 0) {
    ForEachNode(tree_of(source, &MessageTable::includes), [&](uint32_t node) {
      SoundTreeInsert(includes, kMessageTableNameMapTree, SoundTreeElement(node));
    });
  }
  return destination;
}

// Finds the messages of included tables too, since including copied their entries into this map.
// The result points into the map's node, so it is valid while that entry stays in the table; an
// unknown id gives 0.
GuestPtr<MessageEntry> MessageTableFindMessage(GuestPtr<MessageTable> table, uint32_t id) {
  vdk::guest::Enter<"MessageTableFindMessage">();
  const uint32_t element =
      FindElement(table.Field(&MessageTable::entries).Field(&SoundOrderedContainer::tree),
                  kMessageEntryMapTree, id);
  return GuestPtr<MessageEntry>(element == 0 ? 0 : element + offsetof(MessageEntryElement, entry));
}

// Tries the table's own name, then the direct includes, then the nested ones, so the nearest match
// wins; no match gives 0.
GuestPtr<MessageTable> MessageTableFindTable(GuestPtr<MessageTable> table, uint32_t name) {
  vdk::guest::Enter<"MessageTableFindTable">();
  StackLocal<vdk::be_u32> key;
  *key = name;
  const uint32_t own = table.Field(&MessageTable::name).address();
  // Neither name sorting before the other means that the texts are equal, even when they lie at
  // different addresses.
  if (!SoundTreeKeyLess(SoundTreeKeyKind::kName, key.address(), own) &&
      !SoundTreeKeyLess(SoundTreeKeyKind::kName, own, key.address())) {
    return table;
  }
  uint32_t found = FindInNameMap(table.Field(&MessageTable::includes), name);
  if (found == 0) found = FindInNameMap(table.Field(&MessageTable::nested_includes), name);
  return GuestPtr<MessageTable>(found);
}

// Appends table addresses in the maps' order to a list the caller has already constructed; what it
// held stays. With deep set, a table included both directly and through another one appears twice.
void MessageTableCollectIncluded(GuestPtr<MessageTable> table, uint32_t list, bool deep) {
  vdk::guest::Enter<"MessageTableCollectIncluded">();
  const auto append = [&](auto member) {
    ForEachNode(table.Field(member).Field(&SoundOrderedContainer::tree), [&](uint32_t node) {
      SoundListPushBack(GuestPtr<SoundList>(list),
                        At<MessageTableNameElement>(SoundTreeElement(node)).table);
    });
  };
  append(&MessageTable::includes);
  if (deep) append(&MessageTable::nested_includes);
}

// Overwrites raw memory. The destination is returned even when memory ran out, so a caller cannot
// tell from the result that the copy is incomplete.
GuestPtr<MessageTable> MessageTableCopyConstruct(GuestPtr<MessageTable> destination,
                                                 GuestPtr<MessageTable> source) {
  vdk::guest::Enter<"MessageTableCopyConstruct">();
  if (!CopyTableInto(destination, source)) LogAllocationFailureOnce("a table copy");
  return destination;
}

// ---- The registry

uint32_t StandardMessageTableName(uint32_t index) {
  // An index of 4 or more gives 0. The image's own texts are returned without touching the name
  // block; index 3 is the one that needs it written.
  if (index >= kStandardMessageTableCount) return 0;
  if (kStandardTables[index].image_name != 0) return kStandardTables[index].image_name;
  EnsureStandardNames();
  return NameSlot(index);
}

uint32_t StandardMessageName(uint32_t id) {
  EnsureStandardNames();
  // Id 29 gives slot 33, the last one; id 30 and above give 0.
  return id < kMessageNameSlots ? NameSlot(kFirstMessageNameSlot + id) : 0;
}

namespace {

// Clears a table's map heads, so that releasing a table whose construction or copy an exception
// left part way skips the maps never built.
void ClearMapHeads(GuestPtr<MessageTable> table) {
  for (const auto member :
       {&MessageTable::entries, &MessageTable::includes, &MessageTable::nested_includes}) {
    table.Field(member)->tree.head = 0;
  }
}

}  // namespace

// The table is copied twice: into a pair on the guest stack, then by the tree's copy callback into
// the new node. The caller therefore keeps its table and may release it afterwards.
void RegisterMessageTable(GuestPtr<MessageTableRegistry> registry, GuestPtr<MessageTable> table) {
  vdk::guest::Enter<"RegisterMessageTable">();
  const GuestPtr<SoundTree> tables =
      registry.Field(&MessageTableRegistry::tables).Field(&SoundOrderedContainer::tree);
  StackLocal<MessageTableRegistryElement> pair;
  pair->name = uint32_t{table->name};
  const GuestPtr<MessageTable> copy = pair.ptr().Field(&MessageTableRegistryElement::table);
  // The heads must be zero before the undo is armed, because an exception during the copy would
  // otherwise release maps from leftover stack contents.
  ClearMapHeads(copy);
  UndoOnUnwind release_copy([copy] { kSoundClassInfoTablesDestroy(copy.address()); });
  if (CopyTableInto(copy, table)) {
    // A name registered before returns its existing node, so the first table stays and nothing is
    // logged; the end node means that the insert failed.
    if (SoundTreeInsert(tables, kMessageTableRegistryTree, pair.address()).node ==
        SoundTreeEnd(tables)) {
      LogAllocationFailureOnce("a registered table");
    }
  } else {
    LogAllocationFailureOnce("a registered table");
  }
  // Disarmed ahead of the explicit release, so the stack copy is not released a second time when
  // the scope ends.
  release_copy.Disarm();
  kSoundClassInfoTablesDestroy(copy.address());
}

// Constructs the registry over raw memory, then builds each standard table on the guest stack,
// registers it and releases it. The registry ends up with copies of its own, so nothing in it
// points at the stack tables.
void BuildMessageTableRegistry(GuestPtr<MessageTableRegistry> registry) {
  vdk::guest::Enter<"BuildMessageTableRegistry">();
  const GuestPtr<SoundOrderedContainer> tables = registry.Field(&MessageTableRegistry::tables);
  tables->unused_12 = 0;
  if (!SoundTreeConstruct(tables.Field(&SoundOrderedContainer::tree), kMessageTableRegistryTree,
                          false)) {
    LogAllocationFailureOnce("the registry");
  }
  for (uint32_t index = 0; index < kStandardMessageTableCount; ++index) {
    StackLocal<MessageTable> table;
    ClearMapHeads(table.ptr());
    // Covers an exception anywhere from constructing the table to registering it; the cleared
    // heads above make this valid even before the first map exists.
    UndoOnUnwind release_temporary([&table] { kSoundClassInfoTablesDestroy(table.address()); });
    MessageTableConstruct(table.ptr(), StandardMessageTableName(index));
    for (const uint32_t id : kStandardTables[index].ids) {
      // Standard messages go in with flag 0, so CopyEntries takes them in its first pass.
      MessageTableAddMessage(table.ptr(), id, StandardMessageName(id), 0);
    }
    RegisterMessageTable(registry, table.ptr());
    release_temporary.Disarm();
    kSoundClassInfoTablesDestroy(table.address());
  }
}

namespace {

inline constexpr vdk::guest::Entry<vdk::own::kSoundFrameworkExitRoutines.Address(0), void()>
    kDestroyMessageTableRegistryAtExit;

// Serves two callers: the C runtime at exit, and the undo of a build that an exception cut short.
// Destroying the tree releases the tables stored in its nodes through the descriptor's destroy
// callback.
void DestroyMessageTableRegistryAtExit() {
  vdk::guest::Enter(kDestroyMessageTableRegistryAtExit);
  SoundTreeDestroy(kMessageTableRegistry.Field(&MessageTableRegistry::tables)
                       .Field(&SoundOrderedContainer::tree),
                   kMessageTableRegistryTree);
}
VDK_GUEST_FUNCTION(kDestroyMessageTableRegistryAtExit, DestroyMessageTableRegistryAtExit);

}  // namespace

GuestPtr<MessageTableRegistry> GetMessageTableRegistry() {
  vdk::guest::Enter(kGetMessageTableRegistry);
  const uint32_t guard = kMessageTableRegistry->guard;
  if ((guard & 1) == 0) {
    // Set before the build, so a call made during it gets the registry in its current state
    // instead of starting a second build.
    kMessageTableRegistry->guard = guard | 1;
    // A build an exception leaves releases what it built and clears bit 0, so that the next
    // call builds again.
    UndoOnUnwind undo([] {
      DestroyMessageTableRegistryAtExit();
      // The guard is read again and bit 0 alone is cleared, so its other bits keep their present
      // values.
      kMessageTableRegistry->guard = kMessageTableRegistry->guard & ~uint32_t{1};
    });
    BuildMessageTableRegistry(kMessageTableRegistry);
    undo.Disarm();
    // Listed after a completed build, so an attempt that failed and was undone does not leave an
    // exit routine behind.
    vdk::crt::Atexit(kDestroyMessageTableRegistryAtExit.kAddress);
  }
  return kMessageTableRegistry;
}
VDK_GUEST_FUNCTION(kGetMessageTableRegistry, GetMessageTableRegistry);

// Returns the registry's own copy, inside its tree node, or 0 for an unknown name. The address can
// be kept, as MessageTableInclude does, until the exit routine destroys the tree.
GuestPtr<MessageTable> FindRegisteredMessageTable(GuestPtr<MessageTableRegistry> registry,
                                                  uint32_t name) {
  vdk::guest::Enter(kFindRegisteredMessageTable);
  const uint32_t element =
      FindElement(registry.Field(&MessageTableRegistry::tables).Field(&SoundOrderedContainer::tree),
                  kMessageTableRegistryTree, name);
  return GuestPtr<MessageTable>(
      element == 0 ? 0 : element + offsetof(MessageTableRegistryElement, table));
}
VDK_GUEST_FUNCTION(kFindRegisteredMessageTable, FindRegisteredMessageTable);

}  // namespace tavo::sound::framework
