// The compiled script's header: defaults, equality, the entry name index and the event table.
#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/script/cursor/cursor_api.h"
#include "sound/script/compiled_script/script_header_api.h"
#include "sound/script/instance/script_instance_records.h"

namespace tavo::sound::script {
namespace {

using vdk::GuestPtr;
namespace fw = framework;

// Name index: key the name text's address, value the entry index.
constexpr fw::SoundTreeDescriptor kNameIndex{fw::SoundTreeKeyKind::kName, 24};

// One element of the name index. Only the address of the name is stored, not its characters, so an
// element stays usable only as long as the string pool it points into stays in place.
struct NameIndexElement {
  vdk::be_u32 name;
  vdk::be_u32 index;
};
VDK_RECORD_SIZE(NameIndexElement, 8);

// The texts scripts compile their event entries under.
constexpr const char* kEventNames[] = {"OnFinish",  "OnTrigger", "OnPause",   "OnResume",
                                       "IsPlaying", "OnEvent6",  "OnEvent12", "OnEvent22"};
// The two arrays are paired by position: a slot found in kNamedScriptEvents picks the text in
// kEventNames, so an event added to one needs its name at the same place in the other.
static_assert(std::size(kEventNames) == std::size(kNamedScriptEvents));

// Turns an event number into its position among the named events, or -1 for an event without a
// name. The result indexes the name texts, not the header's event entries, which go by event
// number.
int NamedEventSlot(uint32_t event) {
  for (size_t i = 0; i < std::size(kNamedScriptEvents); ++i) {
    if (kNamedScriptEvents[i] == event) return static_cast<int>(i);
  }
  return -1;
}

// Writes the event names and the words naming them into the placed block (the same bytes every
// time).
void PlantEventNames() {
  for (size_t i = 0; i < std::size(kEventNames); ++i) {
    // Slot 2, "OnPause", gets its text at kScriptEventNameTexts + 2 * kScriptEventNameSize and its
    // naming word at kScriptEventNameWords + 8.
    const uint32_t text = kScriptEventNameTexts + kScriptEventNameSize * static_cast<uint32_t>(i);
    vdk::guest::WriteString(text, kEventNames[i], kScriptEventNameSize);
    vdk::guest::At<vdk::be_u32>(kScriptEventNameWords + 4 * static_cast<uint32_t>(i)) = text;
  }
}

// From word 8 on come eight offset and size pairs, each starting as kSectionAbsent and 0. An
// offset of 0 would not do as the default, because ScriptSectionPresent takes every offset but
// kSectionAbsent as present.
constexpr uint32_t kDefaultWords[kScriptHeaderWords] = {24,
                                                        8,
                                                        0,
                                                        0,
                                                        0,
                                                        0,
                                                        0,
                                                        0,
                                                        kSectionAbsent,
                                                        0,
                                                        kSectionAbsent,
                                                        0,
                                                        kSectionAbsent,
                                                        0,
                                                        kSectionAbsent,
                                                        0,
                                                        kSectionAbsent,
                                                        0,
                                                        kSectionAbsent,
                                                        0,
                                                        kSectionAbsent,
                                                        0,
                                                        kSectionAbsent,
                                                        0,
                                                        0};

// Views the header as consecutive big-endian 32-bit words, so word 8 lies 32 bytes in. The index
// is not checked; callers stay below kScriptHeaderWords.
GuestPtr<vdk::be_u32> HeaderWord(GuestPtr<SoundScriptHeader> header, uint32_t word) {
  return GuestPtr<vdk::be_u32>(header.address() + 4 * word);
}

}  // namespace

bool SoundScriptHeaderConstruct(GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"SoundScriptHeaderConstruct">();
  // A failure here does not stop the construction: the words and event entries still get their
  // defaults, and the caller learns of it from the result.
  const bool made =
      fw::SoundTreeConstruct(header.Field(&SoundScriptHeader::name_index), kNameIndex, false);
  SoundScriptHeaderInit(header);
  // -1 marks an event without an entry, since 0 is the index of the first entry record.
  for (uint32_t e = 0; e < kScriptEventCount; ++e)
    header->event_entries[e] = -1;
  return made;
}

void SoundScriptHeaderDestruct(GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"SoundScriptHeaderDestruct">();
  fw::SoundTreeDestroy(header.Field(&SoundScriptHeader::name_index), kNameIndex);
}

void SoundScriptHeaderInit(GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"SoundScriptHeaderInit">();
  for (uint32_t w = 0; w < kScriptHeaderWords; ++w)
    *HeaderWord(header, w) = kDefaultWords[w];
}

bool SoundScriptHeaderEquals(GuestPtr<SoundScriptHeader> a, GuestPtr<SoundScriptHeader> b) {
  vdk::guest::Enter<"SoundScriptHeaderEquals">();
  // The last header word is left out, so headers that differ only there are equal. The name index
  // is not consulted either.
  for (uint32_t w = 0; w < kScriptHeaderWords - 1; ++w) {
    if (static_cast<uint32_t>(*HeaderWord(a, w)) != static_cast<uint32_t>(*HeaderWord(b, w))) {
      return false;
    }
  }
  return true;
}

// The range check comes first, so a section number that is too large never reaches the array. A
// section of size 0 still counts as present.
bool ScriptSectionPresent(GuestPtr<SoundScriptHeader> header, uint32_t section) {
  return section < kScriptSectionCount && header->sections[section].offset != kSectionAbsent;
}

bool ScriptSectionInside(GuestPtr<SoundScriptHeader> header, uint32_t section, uint32_t data_size) {
  if (!ScriptSectionPresent(header, section)) return false;
  const uint32_t offset = header->sections[section].offset;
  const uint32_t size = header->sections[section].size;
  // Subtracting avoids a sum that could wrap. With data_size 100, offset 40 and size 0xFFFFFFF0,
  // offset + size would wrap to 24 and pass, whereas the size is compared with 60 here and
  // refused.
  return offset <= data_size && size <= data_size - offset;
}

// The block records share the entry section and follow the entry records, so their count is
// derived from the bytes left over, with a partial record at the end dropped. The section is not
// checked against the data block here.
uint32_t ScriptBlockCount(GuestPtr<SoundScriptHeader> header) {
  if (header->has_block_table == 0 || !ScriptSectionPresent(header, kSectionEntries)) return 0;
  // The product is taken in 64 bits because a large entry_count could wrap in 32 and make too many
  // blocks appear to fit.
  const uint64_t records = uint64_t{header->entry_count} * sizeof(ScriptEntryRecord);
  const uint32_t size = header->sections[kSectionEntries].size;
  if (records > size) return 0;
  return static_cast<uint32_t>((size - records) / sizeof(CodeBlockRecord));
}

// Works in two passes: first the names of the entry records go into the index, then each event
// looks up its name there. Without an entry section it returns at once and leaves the event
// entries as they were. It does not empty the index first; ForgetScriptEventTable does that.
void BuildScriptEventTable(GuestPtr<SoundScriptHeader> header, uint32_t data, uint32_t data_size) {
  vdk::guest::Enter<"BuildScriptEventTable">();
  if (!ScriptSectionPresent(header, kSectionEntries)) return;
  PlantEventNames();
  const GuestPtr<fw::SoundTree> index = header.Field(&SoundScriptHeader::name_index);

  // Only records inside section 4 and names ending inside the string pool count; the section
  // bounds themselves are the loader's to check against the data block.
  const uint32_t entries = header->sections[kSectionEntries].offset;
  const uint32_t entries_size = ScriptSectionInside(header, kSectionEntries, data_size)
                                    ? static_cast<uint32_t>(header->sections[kSectionEntries].size)
                                    : 0;
  const bool has_pool = ScriptSectionInside(header, kSectionStringPool, data_size);
  const uint32_t pool = data + header->sections[kSectionStringPool].offset;
  const uint32_t pool_size = has_pool ? static_cast<uint32_t>(header->sections[0].size) : 0;
  const uint32_t declared = header->entry_count;
  const uint32_t fitting = entries_size / sizeof(ScriptEntryRecord);
  // Records declared past the section are not there to read: the walk stops at the last one
  // that fits (a count from the stream may be near 2^32).
  const uint32_t count = declared < fitting ? declared : fitting;
  if (declared > fitting) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(),
                      "SoundScript: {} entry records declared, {} fit in their section; the rest "
                      "are not indexed",
                      declared, fitting);
  }
  vdk::guest::StackLocal<NameIndexElement> element;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t name_offset = static_cast<uint32_t>(
        vdk::guest::At<ScriptEntryRecord>(data + entries + 16 * i).name_offset);
    const uint32_t name = TextInArea(pool, pool_size, name_offset);
    if (name == 0) {
      VDK_LOG_WARN_ONCE(fw::SoundLog(),
                        "SoundScript: entry {} has no name inside the string pool; not indexed", i);
      continue;
    }
    element->name = name;
    // The record's own number is kept, so skipped records leave gaps: if record 1 has no name,
    // record 2 is still indexed as 2.
    element->index = i;
    fw::SoundTreeInsert(index, kNameIndex, element.address());
  }

  vdk::guest::StackLocal<vdk::be_u32> key;
  // Every event is written, named or not, so no value from an earlier build remains after this
  // loop.
  for (uint32_t e = 0; e < kScriptEventCount; ++e) {
    int32_t found = -1;
    const int slot = NamedEventSlot(e);
    if (slot >= 0) {
      *key = ScriptEventNameAddress(e);
      const uint32_t node = fw::SoundTreeFind(index, kNameIndex, key.address());
      if (node != fw::SoundTreeEnd(index)) {
        found = static_cast<int32_t>(
            static_cast<uint32_t>(GuestPtr<NameIndexElement>(fw::SoundTreeElement(node))->index));
      }
    }
    header->event_entries[e] = found;
  }
}

// The index holds addresses into the script's data, so it has to be emptied before that data goes
// away. The event entries are reset even when the tree has no head and the clearing is skipped.
void ForgetScriptEventTable(GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"ForgetScriptEventTable">();
  const GuestPtr<fw::SoundTree> index = header.Field(&SoundScriptHeader::name_index);
  if (index->head != 0) fw::SoundTreeClear(index, kNameIndex);
  for (uint32_t e = 0; e < kScriptEventCount; ++e)
    header->event_entries[e] = -1;
}

// An event number out of range gives the same -1 as an event without an entry.
int32_t GetScriptEventEntry(GuestPtr<SoundScriptHeader> header, uint32_t event) {
  vdk::guest::Enter<"GetScriptEventEntry">();
  return event < kScriptEventCount ? static_cast<int32_t>(header->event_entries[event]) : -1;
}

uint32_t ScriptEventNameAddress(uint32_t event) {
  const int slot = NamedEventSlot(event);
  if (slot < 0) return 0;
  // Planting before returning means the text is there even if no event table has been built yet.
  PlantEventNames();
  return kScriptEventNameTexts + kScriptEventNameSize * static_cast<uint32_t>(slot);
}

// The name's address serves as the tag, so all events without a name share the tag 0.
uint32_t ScriptEventTag(uint32_t event) {
  return ScriptEventNameAddress(event);
}

}  // namespace tavo::sound::script
