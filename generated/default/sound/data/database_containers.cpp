// The sound database's containers: resource entries, the table of contents on its own node
// pool, the map of preloaded objects, the entries grouped by file and the preload list.
#include <vdk/guest/guest.h>

#include "sound/data/database_containers_api.h"
#include "sound/framework/tree/node_pool_api.h"
#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/objects/sound_index_entry_api.h"

namespace tavo::sound::data {

namespace fw = framework;
using vdk::guest::At;

namespace {

// The table's tree and its pool share one record, and the node steps below receive only the tree's
// address. They find the pool by adding this offset, which holds because this code passes the
// table's own address as the tree's.
constexpr uint32_t kTablePoolOffset = offsetof(SoundResourceTable, pool);
// Nodes taken in one further chunk when an insertion finds the reserved ones used up.
constexpr uint32_t kTableGrowthNodes = 32;

SoundResourceEntry& Entry(uint32_t entry) {
  return At<SoundResourceEntry>(entry);
}

// A string whose text is more than the shared empty buffer.
bool HoldsText(const fw::SoundString& string) {
  const uint32_t text = string.text;
  // Null and the shared buffer are ruled out before the first byte is read. A separately stored
  // string that begins with a zero byte also counts as empty, so a copy of it that holds no text
  // is not taken for a failed allocation.
  return text != 0 && text != fw::SoundEmptyBuffer() && At<uint8_t>(text) != 0;
}

// True when the copy lacks something the source holds: an array or a text whose allocation
// failed.
bool CopyIncomplete(const SoundResourceEntry& copy, const SoundResourceEntry& source) {
  const SoundDataBlock& from = source.related_ids;
  const SoundDataBlock& to = copy.related_ids;
  // A missing range array matters only when the source counts at least one range; the id array is
  // judged by its pointer alone.
  if (from.ranges != 0 && from.range_count != 0 && to.ranges == 0) return true;
  if (from.ids != 0 && to.ids == 0) return true;
  if (HoldsText(source.name) && !HoldsText(copy.name)) return true;
  return HoldsText(source.extra_string) && !HoldsText(copy.extra_string);
}

// ---- Element steps of the three maps.

bool TableElementCopy(uint32_t element, uint32_t source) {
  // The key is plain data, so only the entry's copy can fail. It then leaves an initialised entry
  // behind the key, not half-copied arrays.
  At<fw::SoundId>(element) = At<fw::SoundId>(source);
  return SoundResourceEntryCopy(element + offsetof(SoundResourceTableElement, entry),
                                source + offsetof(SoundResourceTableElement, entry));
}
void TableElementDestroy(uint32_t element) {
  SoundResourceEntryDestroy(element + offsetof(SoundResourceTableElement, entry));
}

// The table's nodes come from its pool; past the reserved ones a further chunk is taken, so an
// insertion never writes beyond the storage it was given.
uint32_t TableAllocNode(uint32_t tree, uint32_t size) {
  // The second attempt runs only after a new chunk was obtained, and 0 means that chunk could not
  // be had. With 10 nodes reserved, the eleventh insertion takes a chunk of 32 and leaves 31 for
  // later ones.
  const uint32_t pool = tree + kTablePoolOffset;
  const uint32_t node = fw::SoundNodePoolAllocate(pool, kSoundResourceTableNodeSize, size);
  if (node != 0) return node;
  if (!fw::SoundNodePoolReserve(pool, kTableGrowthNodes, kSoundResourceTableNodeSize)) return 0;
  return fw::SoundNodePoolAllocate(pool, kSoundResourceTableNodeSize, size);
}
void TableFreeNode(uint32_t tree, uint32_t /*node*/) {
  // The pool is given the node size but not the node, so it cannot tell which one was dropped. The
  // chunks themselves go back through SoundResourceTableReleaseChunks.
  fw::SoundNodePoolFree(tree + kTablePoolOffset, kSoundResourceTableNodeSize);
}

bool ByPathElementCopy(uint32_t element, uint32_t source) {
  // Only the path's address is copied, not its characters, while the entry gets its own arrays and
  // strings. The text must therefore outlive the element; in a batch preload it is the text of the
  // table's entry.
  At<vdk::be_u32>(element) = At<vdk::be_u32>(source);
  return SoundResourceEntryCopy(element + offsetof(SoundEntriesByPathElement, entry),
                                source + offsetof(SoundEntriesByPathElement, entry));
}
void ByPathElementDestroy(uint32_t element) {
  SoundResourceEntryDestroy(element + offsetof(SoundEntriesByPathElement, entry));
}

vdk::GuestPtr<fw::SoundTree> Tree(uint32_t address) {
  return vdk::GuestPtr<fw::SoundTree>{address};
}

}  // namespace

// The node steps tie this order to the table's pool. A tree that is not followed by such a pool at
// kTablePoolOffset must not use it.
const fw::SoundTreeDescriptor kSoundResourceTableDescriptor{fw::SoundTreeKeyKind::kId64,
                                                            kSoundResourceTableNodeSize,
                                                            &TableElementCopy,
                                                            &TableElementDestroy,
                                                            &TableAllocNode,
                                                            &TableFreeNode};
namespace {
// The table's insertion that moves the element's words into the node instead of copying.
const fw::SoundTreeDescriptor kTableMoveDescriptor{fw::SoundTreeKeyKind::kId64,
                                                   kSoundResourceTableNodeSize,
                                                   nullptr,
                                                   &TableElementDestroy,
                                                   &TableAllocNode,
                                                   &TableFreeNode};
}  // namespace

const fw::SoundTreeDescriptor kSoundObjectMapDescriptor = fw::kSoundIdWordMap;
// No node steps are given here, so these nodes do not come from the table's pool.
const fw::SoundTreeDescriptor kSoundEntriesByPathDescriptor{
    fw::SoundTreeKeyKind::kName, kSoundEntriesByPathNodeSize, &ByPathElementCopy,
    &ByPathElementDestroy};

// ---- SoundResourceEntry.

bool SoundResourceEntryCopy(uint32_t entry, uint32_t source) {
  // The copy's success is judged by comparing the two entries afterwards. The destination may be
  // raw storage, as in SoundEntryListInsertBefore, so nothing it held before is released.
  objects::kSoundIndexEntryCopy(entry, source);
  if (!CopyIncomplete(Entry(entry), Entry(source))) return true;
  fw::ReportSoundAllocFailure("sound resource entry copy", 0);
  // Whatever was copied is released and the entry is set up afresh, so after a false result it
  // owns nothing and its storage can simply be freed.
  SoundResourceEntryDestroy(entry);
  objects::kSoundIndexEntryInit(entry);
  return false;
}

// Releases what the entry owns, not the entry's storage, and does not set it up again; a caller
// that keeps using it must initialise it, as SoundResourceEntryCopy does.
void SoundResourceEntryDestroy(uint32_t entry) {
  SoundResourceEntry& e = Entry(entry);
  fw::kSoundStringRelease(fw::SoundStringPtr{vdk::guest::AddressOf(&e.extra_string)});
  fw::kSoundStringRelease(fw::SoundStringPtr{vdk::guest::AddressOf(&e.name)});
  objects::kClearSoundDataBlock(vdk::guest::AddressOf(&e.related_ids));
}

void SoundResourceEntrySetFilePath(uint32_t entry, uint32_t characters) {
  // The file path is kept in extra_string, so CopyIncomplete also catches a copy that lost its
  // path.
  fw::kSoundStringAssign(fw::SoundStringPtr{vdk::guest::AddressOf(&Entry(entry).extra_string)},
                         characters);
}

uint32_t SoundResourceEntryMinimumBytes(uint32_t version) {
  // The type name's length, the id, offset, size and preload words.
  constexpr uint32_t kFixed = 4 + 8 + 4 + 4 + 4;
  // The fixed words come to 24 bytes, so version 1 needs at least 24, version 2 needs 32 and
  // version 3 needs 28. The minimum does not grow steadily with the version.
  if (version < 2) return kFixed;
  // The dependency block: its loose and group counts (old form) or its total (new form).
  return kFixed + (version < 3 ? 8 : 4);
}

// ---- SoundResourceTable.

bool SoundResourceTableConstruct(uint32_t table) {
  // The pool must be ready first, because the tree's header node comes from it.
  fw::SoundNodePoolInit(table + kTablePoolOffset, kSoundResourceTableNodeSize);
  return fw::SoundTreeConstruct(Tree(table), kSoundResourceTableDescriptor, false);
}

bool SoundResourceTableReserve(uint32_t table, uint32_t count) {
  // Optional before inserting, but it saves chunks: 100 new nodes on an exhausted pool would
  // otherwise take four chunks of 32. MergeSoundResourceTable counts the absent ids for this
  // purpose.
  return fw::SoundNodePoolReserve(table + kTablePoolOffset, count, kSoundResourceTableNodeSize);
}

fw::SoundTreeInsertResult SoundResourceTableInsert(uint32_t table, uint32_t entry) {
  // The element to copy from: the id and the entry's words as they are (the copy step makes the
  // stored entry's own arrays and strings).
  vdk::guest::StackLocal<SoundResourceTableElement> element;
  // The stack element shares the caller's arrays and strings and is dropped without a destroy
  // step, so the caller still owns its entry afterwards.
  element->key = Entry(entry).id;
  element->entry = Entry(entry);
  return fw::SoundTreeInsert(Tree(table), kSoundResourceTableDescriptor, element.address());
}

fw::SoundTreeInsertResult SoundResourceTableInsertTaking(uint32_t table, uint32_t entry) {
  vdk::guest::StackLocal<SoundResourceTableElement> element;
  element->key = Entry(entry).id;
  element->entry = Entry(entry);
  const fw::SoundTreeInsertResult result =
      fw::SoundTreeInsert(Tree(table), kTableMoveDescriptor, element.address());
  // The node now owns the arrays and strings, so the source is reset; destroying it later would
  // otherwise release them a second time. When nothing was inserted, for instance because the id
  // is already present, the source is untouched and still the caller's.
  if (result.inserted) objects::kSoundIndexEntryInit(entry);
  return result;
}

// Takes the address of an id, not its value. The end node carries no entry, so a miss is turned
// into 0 before any entry address is formed.
uint32_t SoundResourceTableFind(uint32_t table, uint32_t id) {
  const uint32_t node = fw::SoundTreeFind(Tree(table), kSoundResourceTableDescriptor, id);
  if (node == fw::SoundTreeEnd(Tree(table))) return 0;
  return SoundResourceTableEntryOf(node);
}

void SoundResourceTableClear(uint32_t table) {
  // The chunks stay with the pool; ClearSoundResourceTable releases them as a second step.
  fw::SoundTreeClear(Tree(table), kSoundResourceTableDescriptor);
}

void SoundResourceTableReleaseChunks(uint32_t table) {
  // The nodes live inside these chunks, so the tree must be cleared or destroyed before this call.
  fw::SoundNodePoolRelease(table + kTablePoolOffset, kSoundResourceTableNodeSize);
}

void DestroySoundResourceTable(uint32_t table) {
  // The tree goes first: its destroy step reads each entry to release its strings and arrays, and
  // those entries lie in the chunks freed next.
  fw::SoundTreeDestroy(Tree(table), kSoundResourceTableDescriptor);
  SoundResourceTableReleaseChunks(table);
}

// ---- SoundObjectMap.

bool SoundObjectMapConstruct(uint32_t map) {
  return fw::SoundTreeConstruct(Tree(map), kSoundObjectMapDescriptor, false);
}

// A miss gives the tree's end node, not 0, so callers compare with SoundTreeEnd as IsPreloaded
// does.
uint32_t SoundObjectMapFindNode(uint32_t map, uint32_t id) {
  return fw::SoundTreeFind(Tree(map), kSoundObjectMapDescriptor, id);
}

uint32_t SoundObjectMapFind(uint32_t map, uint32_t id) {
  const uint32_t node = SoundObjectMapFindNode(map, id);
  if (node == fw::SoundTreeEnd(Tree(map))) return 0;
  // An object recorded as 0 would look the same as a miss here; SoundObjectMapFindNode tells the
  // two apart.
  return At<vdk::be_u32>(SoundObjectMapObjectOf(node));
}

bool SoundObjectMapInsert(uint32_t map, uint32_t id, uint32_t object) {
  vdk::guest::StackLocal<SoundObjectMapElement> element;
  // The id is copied, so it may lie inside the object itself, as in a batch preload. When the
  // result is false the map does not hold the object and the caller must dispose of it.
  element->key = At<fw::SoundId>(id);
  element->object = object;
  return fw::SoundTreeInsert(Tree(map), kSoundObjectMapDescriptor, element.address()).inserted;
}

uint32_t SoundObjectMapErase(uint32_t map, uint32_t node) {
  return fw::SoundTreeErase(Tree(map), kSoundObjectMapDescriptor, node);
}

void SoundObjectMapClear(uint32_t map) {
  fw::SoundTreeClear(Tree(map), kSoundObjectMapDescriptor);
}

void SoundObjectMapDestroy(uint32_t map) {
  fw::SoundTreeDestroy(Tree(map), kSoundObjectMapDescriptor);
}

// ---- SoundEntriesByPath.

bool SoundEntriesByPathConstruct(uint32_t map, bool duplicates_allowed) {
  // A batch preload allows duplicates because several resources can share one file; a unique map
  // would keep just one entry per path.
  return fw::SoundTreeConstruct(Tree(map), kSoundEntriesByPathDescriptor, duplicates_allowed);
}

uint32_t SoundEntriesByPathInsert(uint32_t map, uint32_t path, uint32_t entry) {
  vdk::guest::StackLocal<SoundEntriesByPathElement> element;
  element->path = path;
  element->entry = Entry(entry);
  // Only the node is returned; whether the element was newly inserted is not passed on.
  return fw::SoundTreeInsert(Tree(map), kSoundEntriesByPathDescriptor, element.address()).node;
}

void SoundEntriesByPathDestroy(uint32_t map) {
  fw::SoundTreeDestroy(Tree(map), kSoundEntriesByPathDescriptor);
}

// ---- SoundEntryList.

namespace {

SoundEntryListNode& ListNode(uint32_t node) {
  return At<SoundEntryListNode>(node);
}

}  // namespace

bool SoundEntryListConstruct(uint32_t list) {
  SoundEntryList& l = At<SoundEntryList>(list);
  l.count = 0;
  // The head is a full-size node used as a marker, and its entry part is never set up or
  // destroyed. If it cannot be had, the list stays at head 0 and count 0, which the other list
  // functions accept.
  const uint32_t head = fw::kSoundAlloc(sizeof(SoundEntryListNode));
  l.head = head;
  if (head == 0) {
    fw::ReportSoundAllocFailure("sound entry list", sizeof(SoundEntryListNode));
    return false;
  }
  // An empty list is the head linked to itself, which spares insertion and erasure any special
  // case at the ends.
  ListNode(head).next = head;
  ListNode(head).previous = head;
  return true;
}

uint32_t SoundEntryListBegin(uint32_t list) {
  const uint32_t head = At<SoundEntryList>(list).head;
  // For an empty list this is the head itself, which is also the end position.
  return head == 0 ? 0 : static_cast<uint32_t>(ListNode(head).next);
}

uint32_t SoundEntryListInsertBefore(uint32_t list, uint32_t node, uint32_t entry) {
  SoundEntryList& l = At<SoundEntryList>(list);
  // Inserting before the head appends. The test for 0 also covers SoundEntryListPushFront on a
  // list without a head, where Begin gives 0.
  if (l.head == 0 || node == 0) return 0;
  const uint32_t added = fw::kSoundAlloc(sizeof(SoundEntryListNode));
  if (added == 0) {
    fw::ReportSoundAllocFailure("sound entry list node", sizeof(SoundEntryListNode));
    return 0;
  }
  // The copy is made before any link changes, so a failure leaves the list as it was.
  if (!SoundResourceEntryCopy(SoundEntryListEntryOf(added), entry)) {
    fw::kSoundFree(added);
    return 0;
  }
  // Read before the node's back link is overwritten. In an empty list both neighbours are the
  // head, so the four writes leave head and new node pointing at each other.
  const uint32_t previous = ListNode(node).previous;
  ListNode(added).next = node;
  ListNode(added).previous = previous;
  ListNode(node).previous = added;
  ListNode(previous).next = added;
  l.count = l.count + 1;
  return added;
}

uint32_t SoundEntryListPushFront(uint32_t list, uint32_t entry) {
  return SoundEntryListInsertBefore(list, SoundEntryListBegin(list), entry);
}

uint32_t SoundEntryListErase(uint32_t list, uint32_t node) {
  SoundEntryList& l = At<SoundEntryList>(list);
  // The head is refused and returned unchanged, so erasing at the end position does nothing.
  if (node == 0 || node == l.head) return node;
  // Both neighbours are read before the node is freed; the next one is returned so that a loop can
  // go on, and it is the head after the last node.
  const uint32_t next = ListNode(node).next;
  const uint32_t previous = ListNode(node).previous;
  ListNode(previous).next = next;
  ListNode(next).previous = previous;
  SoundResourceEntryDestroy(SoundEntryListEntryOf(node));
  fw::kSoundFree(node);
  l.count = l.count - 1;
  return next;
}

// With three nodes and the head as last, three erases arrive at the head. If last is never met,
// erasing the head keeps returning the head and the step limit ends the loop.
uint32_t SoundEntryListEraseRange(uint32_t list, uint32_t first, uint32_t last) {
  // Every erase lowers the count, so at most count steps can find a node to erase.
  for (uint32_t steps = At<SoundEntryList>(list).count; first != last && steps != 0; --steps)
    first = SoundEntryListErase(list, first);
  return last;
}

void SoundEntryListDestroy(uint32_t list) {
  SoundEntryList& l = At<SoundEntryList>(list);
  const uint32_t head = l.head;
  if (head != 0) {
    SoundEntryListEraseRange(list, ListNode(head).next, head);
    // The head needs its own free, since SoundEntryListErase refuses it.
    fw::kSoundFree(head);
  }
  // With the head at 0 a second destroy frees nothing, and insertions return 0 until the list is
  // constructed again.
  l.head = 0;
  l.count = 0;
}

}  // namespace tavo::sound::data
