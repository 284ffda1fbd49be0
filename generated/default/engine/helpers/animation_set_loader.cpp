// The animation-set loader: a packed little-endian image of one animation set becomes elements
// of the thirteen kinds of the current element table, converted to big-endian, with the indices
// that point from one kind into another relocated by the first index this load took of that
// kind, and a bone-to-track map for every clip. Twelve section loaders run in order; the first
// that fails names its section by a code.
//
// The image comes from game data and mods. Its extent is the loaded data module or the C-runtime
// block that holds it: every section must lie inside it before anything of the section is taken,
// a track's bone number may not lie below the set's first bone, and a load that fails gives back
// every element it took. A clip without tracks maps every bone to no track (0xFFFFFFFF).
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_internal.h"
#include "engine/helpers/helpers_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"

namespace tavo::engine::helpers {

namespace {

using vdk::guest::Entry;

// Each section loader takes no arguments and returns 1 or 0. Its input, its place in the source
// and the current header come from the shared loader state, so a loader works only after
// LoadAnimationSet has set the cursor and the source end.
inline constexpr Entry<0x827CB148, uint32_t()> kLoadAnimSetHeader;
inline constexpr Entry<0x827CB2A0, uint32_t()> kLoadAnimSetKind1;
inline constexpr Entry<0x827CB398, uint32_t()> kLoadAnimSetKind2;
inline constexpr Entry<0x827CB478, uint32_t()> kLoadAnimSetKind3;
inline constexpr Entry<0x827CBED0, uint32_t()> kLoadAnimSetKind12;
inline constexpr Entry<0x827CB538, uint32_t()> kLoadAnimSetKind4;
inline constexpr Entry<0x827CB600, uint32_t()> kLoadAnimSetBones;
inline constexpr Entry<0x827CB798, uint32_t()> kLoadAnimSetClips;
inline constexpr Entry<0x827CB880, uint32_t()> kLoadAnimSetClipSlots;
inline constexpr Entry<0x827CB9C8, uint32_t()> kLoadAnimSetTracks;
inline constexpr Entry<0x827CBDA8, uint32_t()> kLoadAnimSetKind10;
inline constexpr Entry<0x827CBCC0, uint32_t()> kLoadAnimSetKind11;

inline constexpr uint16_t kNone = 0xFFFF;
inline constexpr uint32_t kNoTrack = 0xFFFFFFFFu;
// Reserve's failure value. It is compared as a full 32-bit number before an index is narrowed to
// 16 bits, where it would look like kNone.
inline constexpr uint32_t kTaken = 0xFFFFFFFFu;
inline constexpr uint32_t kHeaderSourceSize = 44;

using HeaderPtr = vdk::GuestPtr<AnimSetHeader>;
using ClipPtr = vdk::GuestPtr<AnimClip>;

// One state block serves every load, so a second load may not start while one is still running its
// sections.
AnimSetLoaderState& State() {
  return *kAnimSetLoaderState;
}
HeaderPtr Header() {
  return HeaderPtr(State().header);
}
uint32_t Cursor() {
  return State().cursor;
}
void Advance(uint32_t bytes) {
  State().cursor = Cursor() + bytes;
}
// The next bytes of the source lie inside its block.
bool Holds(uint64_t bytes) {
  // The cursor is compared with the end first, because end - cursor would wrap to a huge number if
  // an alignment step had moved past the end. Callers pass a 64-bit product so that a large count
  // times a size cannot wrap into a small one.
  const uint32_t cursor = Cursor();
  const uint32_t end = State().source_end;
  return cursor <= end && bytes <= end - cursor;
}
// Rounds the guest address itself up to a multiple of 4, not the offset from the start of the set:
// an address ending in 2 moves by 2, an aligned one stays.
void AlignCursor() {
  const uint32_t rest = Cursor() % 4;
  if (rest != 0) Advance(4 - rest);
}

// The field is read as big-endian, so the source bytes 34 12 arrive as 0x3412 and go back as
// 0x1234. A second swap of the same field would undo the first; each field must be converted
// exactly once.
void Swap16(uint32_t address) {
  vdk::be_u16& h = vdk::guest::At<vdk::be_u16>(address);
  const uint16_t v = h;
  h = static_cast<uint16_t>(v << 8 | v >> 8);
}
void Swap32(uint32_t address) {
  vdk::be_u32& w = vdk::guest::At<vdk::be_u32>(address);
  w = __builtin_bswap32(w);
}
// A little-endian 16-bit field of the source.
uint16_t Source16(uint32_t address) {
  const uint16_t v = vdk::guest::At<vdk::be_u16>(address);
  return static_cast<uint16_t>(v << 8 | v >> 8);
}
// The image numbers the elements of a kind from 0. With a first index of 120, image index 5
// becomes 125; the sum is kept to 16 bits.
uint16_t Relocated(uint16_t index, uint16_t first) {
  return static_cast<uint16_t>(index + first);
}
// For fields that may point at nothing: 0xFFFF stays 0xFFFF instead of becoming first - 1. It has
// to be tested before the addition.
uint16_t RelocatedOrNone(uint16_t index, uint16_t first) {
  return index == kNone ? kNone : Relocated(index, first);
}

uint32_t ElementAddress(uint32_t kind, uint32_t index) {
  // The base addresses are stored in reverse order of kind: kind 12 is at offset 0 and kind 0 at
  // offset 48.
  const uint32_t base = vdk::guest::At<vdk::be_u32>(objects::kElementArrayBases + 4 * (12 - kind));
  return base + index * objects::kElementSizes[kind];
}
uint32_t Reserve(uint32_t kind, uint32_t count) {
  // The allocator takes a 16-bit count, so a larger one would be cut: 0x10001 would reserve a
  // single element while the caller wrote 65537.
  if (count > 0xFFFF) return kTaken;
  return objects::kAllocateElements(static_cast<uint16_t>(kind), static_cast<uint16_t>(count));
}

// end_bone is exclusive: bones 10 up to 35 give 25. LoadAnimSetBones refuses a set whose end lies
// below its first bone, so the sections after it can use the difference without a wrap.
uint16_t BoneCount() {
  return static_cast<uint16_t>(Header()->end_bone - Header()->first_bone);
}

// A section copied whole: count elements of the kind's size, then each element's first halves
// 16-bit fields (after words 32-bit ones) converted. The first index goes to first_field.
bool LoadCopied(uint32_t kind, uint32_t count, uint32_t words, uint32_t halves,
                vdk::be_u16 AnimSetHeader::*first_field, uint32_t& first) {
  const uint32_t size = objects::kElementSizes[kind];
  // The source is checked before the reservation and the copy, so count * size below is known to
  // fit in 32 bits.
  if (!Holds(uint64_t{count} * size)) return false;
  first = Reserve(kind, count);
  if (first == kTaken) return false;
  (*Header()).*first_field = static_cast<uint16_t>(first);
  const uint32_t to = ElementAddress(kind, first);
  vdk::crt::Memcpy(to, Cursor(), count * size);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t element = to + i * size;
    // The 32-bit fields come first in the element and the 16-bit ones follow directly. With words
    // 0 and halves 4, the bytes 0 to 7 are converted; anything beyond the converted fields stays
    // as copied.
    for (uint32_t w = 0; w < words; ++w)
      Swap32(element + 4 * w);
    for (uint32_t h = 0; h < halves; ++h)
      Swap16(element + 4 * words + 2 * h);
  }
  // The next section begins where this one ends, so the cursor must move by the source size even
  // though the conversion was done in the copy.
  Advance(count * size);
  return true;
}

// Fills slots [from, to) of a clip's bone-to-track map.
void FillMap(uint32_t map, uint32_t from, uint32_t to, uint32_t track) {
  for (uint32_t slot = from; slot < to; ++slot)
    vdk::guest::At<vdk::be_u32>(map + 4 * slot) = track;
}

// The source of the set ends where the loaded module or C-runtime block that holds it ends.
uint32_t SourceEnd(uint32_t source) {
  // A module is looked up first because a set may lie in the middle of one. Otherwise the block's
  // size is added to source, which must then be the start of the block. With a size of 0 the end
  // equals the source, and the header section fails with code 1.
  const LoadedBlock module = FindLoadedBlock(source);
  if (module.found) return module.end;
  const uint32_t size = vdk::crt::MemSize(source);
  return size != 0 ? source + size : source;
}

}  // namespace

void SwapHalfwordInPlace(uint32_t address) {
  vdk::guest::Enter(kSwapHalfwordInPlace);
  Swap16(address);
}
VDK_GUEST_FUNCTION(kSwapHalfwordInPlace, SwapHalfwordInPlace);

void SwapWordInPlace(uint32_t address) {
  vdk::guest::Enter(kSwapWordInPlace);
  Swap32(address);
}
VDK_GUEST_FUNCTION(kSwapWordInPlace, SwapWordInPlace);

uint32_t LoadAnimSetHeader() {
  vdk::guest::Enter(kLoadAnimSetHeader);
  if (!Holds(kHeaderSourceSize)) return 0;
  const uint32_t index = Reserve(0, 1);
  if (index == kTaken) return 0;
  const uint32_t header = ElementAddress(0, index);
  vdk::crt::Memcpy(header, Cursor(), kHeaderSourceSize);
  // The header is nine 16-bit fields at 0x00 to 0x10, one 32-bit field at 0x14 and nine more
  // 16-bit fields at 0x18 to 0x28. The halfwords at 0x12 and 0x2A are left as copied.
  for (uint32_t at = 0x00; at <= 0x10; at += 2)
    Swap16(header + at);
  Swap32(header + 0x14);
  for (uint32_t at = 0x18; at <= 0x28; at += 2)
    Swap16(header + at);
  // Header() reads this address, so no other section can run before it is set. The counts it holds
  // are already converted by now.
  State().header = header;
  Advance(kHeaderSourceSize);
  return 1;
}
VDK_GUEST_FUNCTION(kLoadAnimSetHeader, LoadAnimSetHeader);

uint32_t LoadAnimSetKind1() {
  vdk::guest::Enter(kLoadAnimSetKind1);
  uint32_t first = 0;
  if (!LoadCopied(1, Header()->kind1_count, 3, 0, &AnimSetHeader::first_kind1, first)) return 0;
  // The header's own two indices into kind 1 can be relocated only now, when the first index of
  // the kind is known.
  Header()->kind1_index_a = Relocated(Header()->kind1_index_a, static_cast<uint16_t>(first));
  Header()->kind1_index_b = Relocated(Header()->kind1_index_b, static_cast<uint16_t>(first));
  return 1;
}
VDK_GUEST_FUNCTION(kLoadAnimSetKind1, LoadAnimSetKind1);

uint32_t LoadAnimSetKind2() {
  vdk::guest::Enter(kLoadAnimSetKind2);
  uint32_t first = 0;
  if (!LoadCopied(2, Header()->kind2_count, 0, 4, &AnimSetHeader::first_kind2, first)) return 0;
  Header()->kind2_index = Relocated(Header()->kind2_index, static_cast<uint16_t>(first));
  return 1;
}
VDK_GUEST_FUNCTION(kLoadAnimSetKind2, LoadAnimSetKind2);

uint32_t LoadAnimSetKind3() {
  vdk::guest::Enter(kLoadAnimSetKind3);
  uint32_t first = 0;
  return LoadCopied(3, Header()->kind3_count, 0, 2, &AnimSetHeader::first_kind3, first) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kLoadAnimSetKind3, LoadAnimSetKind3);

uint32_t LoadAnimSetKind12() {
  vdk::guest::Enter(kLoadAnimSetKind12);
  uint32_t first = 0;
  return LoadCopied(12, Header()->kind12_count, 0, 4, &AnimSetHeader::first_kind12, first) ? 1
                                                                                           : 0;
}
VDK_GUEST_FUNCTION(kLoadAnimSetKind12, LoadAnimSetKind12);

uint32_t LoadAnimSetKind4() {
  vdk::guest::Enter(kLoadAnimSetKind4);
  uint32_t first = 0;
  return LoadCopied(4, Header()->kind4_count, 0, 2, &AnimSetHeader::first_kind4, first) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kLoadAnimSetKind4, LoadAnimSetKind4);

// Builds one kind 5 element for each bone from a 16-byte source record. The sections of kinds 1,
// 2, 3 and 12 must have run, since their first indices are added here.
uint32_t LoadAnimSetBones() {
  vdk::guest::Enter(kLoadAnimSetBones);
  const HeaderPtr header = Header();
  if (header->end_bone < header->first_bone) return 0;
  const uint32_t count = BoneCount();
  if (!Holds(16 * uint64_t{count})) return 0;
  const uint32_t first = Reserve(5, count);
  if (first == kTaken) return 0;
  header->first_bone_element = static_cast<uint16_t>(first);
  const uint16_t first1 = header->first_kind1;
  const uint16_t first2 = header->first_kind2;
  const uint16_t first3 = header->first_kind3;
  const uint16_t first12 = header->first_kind12;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t source = Cursor();
    // The fields are converted in the source itself, so the reads through field below need no
    // swap. Eight halfwords are converted and seven are stored.
    for (uint32_t f = 0; f < 8; ++f)
      Swap16(source + 2 * f);
    const vdk::GuestPtr<vdk::be_u16> field(source);
    const vdk::GuestPtr<vdk::be_u16> bone(ElementAddress(5, first + i));
    // The first two fields may be 0xFFFF for no element and keep that value; fields 3 and 5 are
    // relocated without such a test.
    bone[0] = RelocatedOrNone(field[0], first2);
    bone[1] = RelocatedOrNone(field[1], first1);
    bone[2] = field[2].get();
    bone[3] = Relocated(field[3], first3);
    bone[4] = field[4].get();
    bone[5] = Relocated(field[5], first12);
    bone[6] = field[6].get();
    Advance(16);
  }
  return 1;
}
VDK_GUEST_FUNCTION(kLoadAnimSetBones, LoadAnimSetBones);

uint32_t LoadAnimSetClips() {
  vdk::guest::Enter(kLoadAnimSetClips);
  const HeaderPtr header = Header();
  const uint32_t count = header->clip_count;
  if (!Holds(8 * uint64_t{count})) return 0;
  const uint32_t first = Reserve(6, count);
  if (first == kTaken) return 0;
  header->first_clip = static_cast<uint16_t>(first);
  const uint16_t first1 = header->first_kind1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t source = Cursor();
    const ClipPtr clip(ElementAddress(6, first + i));
    // Source16 converts while reading and leaves the source as it was. The record is 8 bytes, of
    // which the first 6 are used. The clip's slot, map and track indices are filled in by the next
    // two sections.
    clip->track_count = Source16(source);
    clip->word_2 = Source16(source + 2);
    clip->kind1_index = Relocated(Source16(source + 4), first1);
    Advance(8);
  }
  return 1;
}
VDK_GUEST_FUNCTION(kLoadAnimSetClips, LoadAnimSetClips);

// Gives every clip its own run of clip_slot_count kind 7 entries and a kind 8 map with one word
// per bone. The map is only reserved here; LoadAnimSetTracks fills it, so this section must come
// first.
uint32_t LoadAnimSetClipSlots() {
  vdk::guest::Enter(kLoadAnimSetClipSlots);
  const HeaderPtr header = Header();
  const uint32_t clips = header->clip_count;
  const uint32_t entries = header->clip_slot_count;
  if (!Holds(2 * uint64_t{entries} * clips)) return 0;
  const uint16_t first4 = header->first_kind4;
  const uint32_t bones = BoneCount();
  for (uint32_t c = 0; c < clips; ++c) {
    const ClipPtr clip(ElementAddress(6, header->first_clip + c));
    const uint32_t first = Reserve(7, entries);
    // Clips handled before this one keep their reservations for the moment; LoadAnimationSet puts
    // the pools back for the whole load.
    if (first == kTaken) return 0;
    clip->first_slot = static_cast<uint16_t>(first);
    for (uint32_t i = 0; i < entries; ++i) {
      Swap16(Cursor());
      const uint16_t value = vdk::guest::At<vdk::be_u16>(Cursor());
      vdk::guest::At<vdk::be_u16>(ElementAddress(7, first + i)) = RelocatedOrNone(value, first4);
      Advance(2);
    }
    const uint32_t map = Reserve(8, bones);
    if (map == kTaken) return 0;
    clip->first_map = map;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kLoadAnimSetClipSlots, LoadAnimSetClipSlots);

uint32_t LoadAnimSetTracks() {
  vdk::guest::Enter(kLoadAnimSetTracks);
  const HeaderPtr header = Header();
  const uint32_t clips = header->clip_count;
  const uint16_t first_bone = header->first_bone;
  const uint16_t end_bone = header->end_bone;
  const uint32_t bones = BoneCount();
  // Every clip's tracks lie in the source and name no bone below the first.
  uint64_t total = 0;
  for (uint32_t c = 0; c < clips; ++c)
    total += ClipPtr(ElementAddress(6, header->first_clip + c))->track_count;
  if (!Holds(14 * total)) return 0;
  for (uint64_t t = 0; t < total; ++t) {
    // This pass runs before the loop below swaps any track in place, so the bone number is still
    // little-endian. The check keeps bone - first_bone from wrapping when map slots are computed.
    // The offset fits in 32 bits because Holds has accepted 14 * total.
    if (Source16(Cursor() + static_cast<uint32_t>(14 * t)) < first_bone) return 0;
  }
  const uint16_t first1 = header->first_kind1;
  const uint16_t first2 = header->first_kind2;
  for (uint32_t c = 0; c < clips; ++c) {
    const ClipPtr clip(ElementAddress(6, header->first_clip + c));
    const uint32_t n = clip->track_count;
    const uint32_t first = Reserve(9, n);
    if (first == kTaken) return 0;
    // This is an index into the whole table, and so are the values written to the map; they are
    // not relative to the clip.
    clip->first_track = first;
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t source = Cursor();
      for (uint32_t f = 0; f < 7; ++f)
        Swap16(source + 2 * f);
      const vdk::GuestPtr<vdk::be_u16> field(source);
      const vdk::GuestPtr<vdk::be_u16> track(ElementAddress(9, first + k));
      track[0] = field[0].get();
      track[1] = field[1].get();
      track[2] = Relocated(field[2], first2);
      track[3] = Relocated(field[3], first2);
      track[4] = Relocated(field[4], first1);
      track[5] = Relocated(field[5], first1);
      track[6] = field[6].get();
      Advance(14);
    }
    const uint32_t map = ElementAddress(8, clip->first_map);
    // Without this case the last FillMap would store first - 1, a track that does not belong to
    // this clip.
    if (n == 0) {
      FillMap(map, 0, bones, kNoTrack);
      continue;
    }
    // Each slot takes the track with the greatest bone number not above the slot's bone.
    uint32_t slot = 0;
    // With bones 10 to 19, tracks at bones 10, 13 and 17 and first 100, slots 0 to 2 get 100,
    // slots 3 to 6 get 101 and the call after the loop gives slots 7 to 9 track 102. The first
    // track's own bone number is not read: it covers everything before the second. Of two tracks
    // with the same bone, the later one gets the slots.
    for (uint32_t k = 1; k < n; ++k) {
      const uint16_t bone = vdk::guest::At<vdk::be_u16>(ElementAddress(9, first + k));
      // Clamping to end_bone keeps the end within the map's bone count, so a track beyond the last
      // bone cannot make FillMap write past the map.
      const uint32_t end = static_cast<uint16_t>((bone < end_bone ? bone : end_bone) - first_bone);
      FillMap(map, slot, end, first + k - 1);
      slot = end;
    }
    FillMap(map, slot, bones, first + n - 1);
  }
  return 1;
}
VDK_GUEST_FUNCTION(kLoadAnimSetTracks, LoadAnimSetTracks);

uint32_t LoadAnimSetKind10() {
  vdk::guest::Enter(kLoadAnimSetKind10);
  // Track records are 14 bytes long, so an odd number of them can leave the cursor 2 bytes off a
  // word boundary.
  AlignCursor();
  const HeaderPtr header = Header();
  const uint32_t count = header->kind10_count;
  if (!Holds(8 * uint64_t{count})) return 0;
  const uint32_t first = Reserve(10, count);
  if (first == kTaken) return 0;
  header->first_kind10 = static_cast<uint16_t>(first);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t source = Cursor();
    const uint32_t element = ElementAddress(10, first + i);
    // The element has a leading word that the source lacks. It is zeroed and the four source
    // halfwords go behind it at offset 4, which is why LoadCopied does not serve this kind.
    vdk::guest::At<vdk::be_u32>(element) = 0;
    for (uint32_t f = 0; f < 4; ++f)
      vdk::guest::At<vdk::be_u16>(element + 4 + 2 * f) = Source16(source + 2 * f);
    Advance(8);
  }
  return 1;
}
VDK_GUEST_FUNCTION(kLoadAnimSetKind10, LoadAnimSetKind10);

uint32_t LoadAnimSetKind11() {
  vdk::guest::Enter(kLoadAnimSetKind11);
  AlignCursor();
  uint32_t first = 0;
  return LoadCopied(11, Header()->kind11_count, 0, 2, &AnimSetHeader::first_kind11, first) ? 1
                                                                                           : 0;
}
VDK_GUEST_FUNCTION(kLoadAnimSetKind11, LoadAnimSetKind11);

int32_t LoadAnimationSet(uint32_t source, vdk::GuestPtr<vdk::be_u32> error) {
  vdk::guest::Enter(kLoadAnimationSet);
  // A section loader with the number reported through error when it returns 0.
  struct Section {
    uint32_t (*load)();
    uint32_t code;
  };
  // The order is one of dependence, not of code: kind 12 reports 13 but runs fifth because bones
  // need its first index. Clips need kind 1, clip slots need kind 4 and the clips, and tracks need
  // the maps reserved with the clip slots.
  static constexpr Section kSections[] = {
      {LoadAnimSetHeader, 1},  {LoadAnimSetKind1, 2},      {LoadAnimSetKind2, 3},
      {LoadAnimSetKind3, 4},   {LoadAnimSetKind12, 13},    {LoadAnimSetKind4, 5},
      {LoadAnimSetBones, 6},   {LoadAnimSetClips, 7},      {LoadAnimSetClipSlots, 8},
      {LoadAnimSetTracks, 9},  {LoadAnimSetKind10, 11},    {LoadAnimSetKind11, 12},
  };
  // What the pools of the current table held before, to give back on a failure.
  const uint32_t table = *objects::kCurrentElementTable;
  // The pool records are indexed by table and then by kind, so they are saved and restored only
  // when the table number is in range.
  const bool known_table = table < objects::kElementTables;
  const vdk::GuestPtr<objects::ElementPoolRecord> records =
      objects::kElementPoolTable + static_cast<int32_t>(table * objects::kElementKinds);
  uint32_t saved[objects::kElementKinds][2] = {};
  if (known_table) {
    for (uint32_t k = 0; k < objects::kElementKinds; ++k) {
      saved[k][0] = records[static_cast<int32_t>(k)].last_first;
      saved[k][1] = records[static_cast<int32_t>(k)].next;
    }
  }
  State().cursor = source;
  State().source_end = SourceEnd(source);
  for (const Section& section : kSections) {
    if (section.load() != 0) continue;
    if (known_table) {
      for (uint32_t k = 0; k < objects::kElementKinds; ++k) {
        // Restoring these two fields for all kinds gives back whatever the sections reserved,
        // however far the load came. The bytes already written to the elements are not cleared.
        records[static_cast<int32_t>(k)].last_first = saved[k][0];
        records[static_cast<int32_t>(k)].next = saved[k][1];
      }
    }
    *error = section.code;
    // The caller's error word is written only on this path; a successful load leaves it unchanged.
    return -1;
  }
  // Kind 0 is reserved once in a load, by the header section. Keeping the result to 16 bits makes
  // it 0 to 65535, so it cannot be mistaken for -1.
  return static_cast<uint16_t>(records[0].last_first.get());
}
VDK_GUEST_FUNCTION(kLoadAnimationSet, LoadAnimationSet);

}  // namespace tavo::engine::helpers
