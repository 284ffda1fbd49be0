// Section records of a script file: a section's full name, its record made on the first
// reading of its opening line, found again by full name, and its end filled on the first
// reading of its closing line.
#include "script/parser/sections/file_sections.h"

#include <string>
#include <string_view>

#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>

#include "script/parser/file_tables_records.h"
#include "script/parser/lines/errors.h"
#include "script/parser/parser_records.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/host_texts.h"
#include "script/parser/tables/memory_blocks.h"
#include "script/parser/tables/text_match.h"

namespace tavo::script::parser {

namespace {

// Source line of the full-name bound this port adds.
constexpr uint32_t kLineNameBound = 380;

vdk::GuestPtr<SectionRecord> RecordAt(vdk::GuestPtr<SlotList> list, uint32_t index) {
  return vdk::GuestPtr<SectionRecord>(SlotAt(list, index)->item);
}

// A section's full name put together on the host: room for its longest form, the file name and
// the type word and qualifier with their separators.
class FullNameText {
 public:
  void Append(char c) { text_[size_++] = c; }
  void Append(uint32_t text, uint32_t capacity) {
    size_ += CopyGuestTextOut(text_ + size_, text, capacity);
  }
  std::string_view text() const { return {text_, size_}; }

 private:
  static_assert(kFileNameSize >= kSectionNameSize);
  char text_[kFileNameSize + 1 + kLineWordSize + 1 + kLineQualifierSize];
  size_t size_ = 0;
};

// A new text in the selected block holding the guest text of at most capacity - 1 characters.
uint32_t CopyText(uint32_t text, uint32_t capacity) {
  const std::string value = vdk::guest::ReadString(text, capacity - 1);
  const uint32_t copy = ParserAlloc(static_cast<uint32_t>(value.size()) + 1);
  vdk::guest::WriteString(copy, value, static_cast<uint32_t>(value.size()) + 1);
  return copy;
}

// The file and the sections-list slot of the record found or made last on this thread. A walk
// that reads a file again meets its opening lines in the order their records were made, so the
// record of the next one is usually in the following slot. Only a hint: what it points at is
// taken only when the bucket walk would answer the same.
struct RecordHint {
  uint32_t file = 0;
  uint32_t slot = 0;
};
thread_local RecordHint record_hint;

void RememberRecord(vdk::GuestPtr<ScriptFile> file, uint32_t slot) {
  record_hint = {file.address(), slot};
}

// The bucket walk's answer for a start line, found through the hint, or null to walk the bucket.
// A record is made only for a line beyond the file's high-water line, which only grows, so no two
// records of a file share a start line: the record after the hint, when it starts on the line and
// has the name, is the walk's answer once the walk reaches its node (no empty slot in use before
// it ends the walk early).
vdk::GuestPtr<SectionRecord> HintedRecord(vdk::GuestPtr<ScriptFile> file, uint32_t name,
                                          uint32_t line, vdk::GuestPtr<SlotList> bucket) {
  if (record_hint.file != file.address()) return {};
  const vdk::GuestPtr<SlotList> sections = file.Field(&ScriptFile::sections);
  const uint32_t index = record_hint.slot + 1;
  if (index == 0 || index >= sections->count) return {};
  const ListSlot listed = *SlotAt(sections, index);
  if (listed.state != kSlotInUse || listed.item == 0) return {};
  const vdk::GuestPtr<SectionRecord> record(listed.item);
  if (record->start_line != line || record->full_name == 0) return {};
  const uint32_t node_index = record->node_index;
  if (node_index >= bucket->count) return {};
  const vdk::GuestPtr<ListSlot> slots = bucket->slots.get();
  for (uint32_t i = 0; i < node_index; ++i) {
    const ListSlot slot = slots[static_cast<int32_t>(i)];
    if (slot.state != kSlotReleased && slot.item == 0) return {};
  }
  const ListSlot own = slots[static_cast<int32_t>(node_index)];
  if (own.state == kSlotReleased || own.item == 0) return {};
  if (vdk::GuestPtr<BucketNode>(own.item)->entry != record.address()) return {};
  if (!NamesEqualIgnoringCase(record->full_name, name)) return {};
  return record;
}

}  // namespace

vdk::GuestPtr<SectionRecord> BuildSectionPath(vdk::GuestPtr<ParseLevel> level, bool new_line) {
  vdk::guest::Enter<"BuildSectionPath">();
  const vdk::GuestPtr<ScriptFile> file = level->file;
  const vdk::GuestPtr<SlotList> sections = file.Field(&ScriptFile::sections);
  const uint32_t depth = level->section_depth;
  vdk::GuestPtr<SectionRecord> parent;
  FullNameText name;
  if (depth <= 1 || (new_line && sections->count == 0)) {
    name.Append(file.Field(&ScriptFile::stream).Field(&ScriptStream::name).address(),
                kFileNameSize);
  } else if (new_line) {
    for (uint32_t i = sections->count; i-- > 0;) {
      const vdk::GuestPtr<SectionRecord> record = RecordAt(sections, i);
      if (!record) continue;
      if (record->start_depth < depth || i == 0) {
        parent = record;
        break;
      }
    }
    if (parent) name.Append(parent->full_name, kSectionNameSize);
  } else {
    name.Append(level.Field(&ParseLevel::saved).Field(&LineParts::section_name).address(),
                kSectionNameSize);
  }
  const vdk::GuestPtr<LineParts> line = level.Field(&ParseLevel::line);
  name.Append(kSectionSeparator);
  name.Append(line.Field(&LineParts::word).address(), kLineWordSize);
  if (line->qualifier[0] != 0) {
    name.Append(kQualifierSeparator);
    name.Append(line.Field(&LineParts::qualifier).address(), kLineQualifierSize);
  }
  if (name.text().size() >= kSectionNameSize)
    RaiseAtLine(kSectionNameTooLong, kLineNameBound, name.text());
  WriteGuestText(line.Field(&LineParts::section_name).address(), name.text());
  return parent;
}

vdk::GuestPtr<SectionRecord> RegisterSection(vdk::GuestPtr<ParseLevel> level,
                                             vdk::GuestPtr<SectionRecord> parent) {
  vdk::guest::Enter<"RegisterSection">();
  const vdk::GuestPtr<ScriptFile> file = level->file;
  const RecordBlockScope block(file->item.block);
  SelectMemoryBlock(GetRecordMemoryBlock());
  const vdk::GuestPtr<SlotList> sections = file.Field(&ScriptFile::sections);
  const uint32_t index = AddListSlot(sections, true);
  const MemoryBlockId record_block = GetRecordMemoryBlock();
  SelectMemoryBlock(record_block);
  const vdk::GuestPtr<SectionRecord> record(ParserAlloc(sizeof(SectionRecord)));
  // Cleared before it is listed, so that a failed allocation further on leaves a record whose
  // texts are null rather than undefined.
  vdk::crt::Memset(record.address(), 0, sizeof(SectionRecord));
  const vdk::GuestPtr<LineParts> line = level.Field(&ParseLevel::line);
  record->slot_index = index;
  record->memory_block = record_block;
  for (uint32_t i = 0; i < kLineHeaderSize; ++i)
    record->header_field[i] = line->header[i];
  for (uint32_t i = 0; i < kLineArgumentsSize; ++i)
    record->arguments[i] = line->arguments[i];
  record->start_line = level->line_number;
  record->start_position = level->byte_position;
  record->start_depth = level->section_depth;
  record->flags = file->flags;
  record->parent = parent;
  const vdk::GuestPtr<ListSlot> slot = SlotAt(sections, index);
  slot->item = record.address();
  slot->state = kSlotInUse;

  const uint32_t name = line.Field(&LineParts::section_name).address();
  vdk::guest::StackLocal<vdk::be_u32> node_index;
  AddBucketNode(HashEntryName(name), file.Field(&ScriptFile::section_buckets), record.address(),
                node_index.ptr());
  record->node_index = *node_index;

  SelectMemoryBlock(record_block);
  record->full_name = CopyText(name, kSectionNameSize);
  record->type_text = CopyText(line.Field(&LineParts::word).address(), kLineWordSize);
  if (line->qualifier[0] != 0) {
    record->qualifier = CopyText(line.Field(&LineParts::qualifier).address(), kLineQualifierSize);
  }
  RememberRecord(file, index);
  return record;
}

vdk::GuestPtr<SectionRecord> FindSectionRecord(vdk::GuestPtr<ScriptFile> file, uint32_t name,
                                               uint32_t line, uint32_t skip) {
  vdk::guest::Enter<"FindSectionRecord">();
  const uint32_t bucket = HashEntryName(name);
  const vdk::GuestPtr<SlotList> list =
      file.Field(&ScriptFile::section_buckets).Field(&BucketArray::buckets).As<SlotList>() +
      static_cast<int32_t>(bucket);
  if (line != 0 && skip == 0) {
    const vdk::GuestPtr<SectionRecord> hinted = HintedRecord(file, name, line, list);
    if (hinted) {
      RememberRecord(file, hinted->slot_index);
      return hinted;
    }
  }
  vdk::GuestPtr<SectionRecord> found;
  WalkLiveSlots(list, [&](uint32_t, uint32_t item) {
    if (skip > 0) {
      --skip;
      return false;
    }
    const vdk::GuestPtr<SectionRecord> record(vdk::GuestPtr<BucketNode>(item)->entry);
    if (!record || (line != 0 && record->start_line != line)) return false;
    if (record->full_name != 0 && NamesEqualIgnoringCase(record->full_name, name)) {
      found = record;
      return true;
    }
    return false;
  });
  if (found) RememberRecord(file, found->slot_index);
  return found;
}

void CloseSectionRecord(vdk::GuestPtr<ParseLevel> level) {
  vdk::guest::Enter<"CloseSectionRecord">();
  const vdk::GuestPtr<SectionRecord> current = level->section;
  if (!current) return;
  const vdk::GuestPtr<ScriptFile> file = level->file;
  const vdk::GuestPtr<SlotList> sections = file.Field(&ScriptFile::sections);
  const uint32_t depth = level->section_depth;
  uint32_t i = current->slot_index;
  if (sections->count == 0) return;
  if (i >= sections->count) i = sections->count - 1;
  vdk::GuestPtr<SectionRecord> closed;
  for (;; --i) {
    const vdk::GuestPtr<SectionRecord> record = RecordAt(sections, i);
    if (record && (record->start_depth == depth || i == 0)) {
      closed = record;
      break;
    }
    if (i == 0) break;
  }
  if (!closed) return;
  closed->end_line = level->line_number;
  closed->end_position = level->byte_position;
  closed->end_depth = depth;
  level->section = closed;
}

}  // namespace tavo::script::parser
