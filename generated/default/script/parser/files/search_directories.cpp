// Search directories and the base directory.
#include "script/parser/files/search_directories.h"

#include <string>
#include <string_view>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/ctype.h>
#include <vdkruntime/crt/memory_string.h>

#include "script/parser/recovery/errors.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/listed_items.h"
#include "script/parser/tables/memory_blocks.h"
#include "script/parser/tables/text_match.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// A guest stack buffer for one normalized text. The text is the first member, so the buffer's own
// address serves as the text's address.
struct DirectoryBuffer {
  char text[kDirectoryTextSize];
};

std::string DirectoryText(std::string_view text) {
  return "directory \"" + std::string(text) + "\"";
}

std::string ReadGuestText(uint32_t text) {
  return vdk::guest::ReadString(text, vdk::crt::Strlen(text));
}

// The normalized form of a directory text: leading and trailing white space dropped (the first
// character is never dropped), and a backslash appended unless it ends with one.
std::string Normalized(std::string_view source) {
  size_t start = 0;
  while (start < source.size() && vdk::crt::IsSpace(static_cast<uint8_t>(source[start])))
    ++start;
  // What remains starts with a non-blank character or is empty. For example, "  maps\npc " becomes
  // "maps\npc\", and an empty or all-blank source becomes a lone backslash.
  std::string text(source.substr(start));
  while (text.size() > 1 && vdk::crt::IsSpace(static_cast<uint8_t>(text.back())))
    text.pop_back();
  if (text.empty() || text.back() != '\\') text.push_back('\\');
  return text;
}

// Writes the normalized source into a kDirectoryTextSize-byte destination; a result that does not
// fit is refused and the destination left as it was.
void NormalizeInto(std::string_view source, uint32_t destination) {
  const std::string text = Normalized(source);
  // The limit leaves one byte for the closing zero, and the appended backslash counts towards it.
  // The check comes before the write, so a refused text never touches the destination.
  if (text.size() >= kDirectoryTextSize) RaiseParse(kPathTooLong, DirectoryText(text));
  vdk::guest::WriteString(destination, text, kDirectoryTextSize);
}

uint32_t TextOf(GuestPtr<SearchDirectory> record) {
  return record.Field(&SearchDirectory::text).address();
}

}  // namespace

void NormalizeDirectoryText(uint32_t source, uint32_t destination) {
  vdk::guest::Enter<"NormalizeDirectoryText">();
  NormalizeInto(ReadGuestText(source), destination);
}

GuestPtr<SearchDirectory> AddSearchDirectory(uint32_t text) {
  vdk::guest::Enter<"AddSearchDirectory">();
  // The bounded length keeps the check from running past the field size when no zero is found, and
  // it limits the Strcpy below.
  if (vdk::crt::Strnlen(text, kDirectoryTextSize) >= kDirectoryTextSize) {
    RaiseParse(kPathTooLong, DirectoryText(vdk::guest::ReadString(text, kDirectoryTextSize)));
  }
  const GuestPtr<SearchDirectory> existing = FindSearchDirectory(text);
  // A duplicate keeps its place in the list and the letter case it was first stored with.
  if (existing) return existing;
  const GuestPtr<SlotList> list = kSearchDirectoryList;
  const GuestPtr<SearchDirectory> record(AddListedItem(list, sizeof(SearchDirectory)));
  vdk::crt::Strcpy(TextOf(record), text);
  return record;
}

GuestPtr<SearchDirectory> FindSearchDirectory(uint32_t text) {
  vdk::guest::Enter<"FindSearchDirectory">();
  GuestPtr<SearchDirectory> found;
  WalkLiveSlots(kSearchDirectoryList, [&](uint32_t, uint32_t item) {
    const GuestPtr<SearchDirectory> record(item);
    // Texts are compared as they stand, without normalizing: "maps" does not find a record stored
    // as "maps\", so callers normalize first.
    if (!NamesEqualIgnoringCase(TextOf(record), text)) return false;
    found = record;
    return true;
  });
  return found;
}

void RemoveSearchDirectory(GuestPtr<SearchDirectory> record) {
  vdk::guest::Enter<"RemoveSearchDirectory">();
  const GuestPtr<SlotList> list = kSearchDirectoryList;
  // The index is copied out because ReleaseSlot needs it after the record's memory has been freed.
  const uint32_t index = record->item.slot_index;
  // The slot must still point back at this record; otherwise nothing is freed and another record's
  // slot stays untouched.
  if (index >= list->count || SlotAt(list, index)->item != record.address()) return;
  SlotAt(list, index)->state = kSlotReleased;
  // The block the record names is selected before the free, while the record can still be read.
  SelectMemoryBlock(record->item.block);
  ParserFree(record.address());
  ReleaseSlot(list, index);
}

void SetBaseDirectory(uint32_t text) {
  vdk::guest::Enter<"SetBaseDirectory">();
  RunRecoverable([&] {
    if (text != 0) {
      NormalizeDirectoryText(text, kBaseDirectory);
    } else {
      // Address 0 gives a truly empty text, whereas an empty text at a valid address is normalized
      // to a lone backslash.
      vdk::guest::At<vdk::be_u8>(kBaseDirectory) = 0;
    }
  });
}

// The list is read once and cut into its pieces in host memory: the caller's text is never written,
// so it may be read-only and stays whole when a piece is refused.
void AddSearchDirectories(uint32_t list) {
  vdk::guest::Enter<"AddSearchDirectories">();
  RunRecoverable([&] {
    const std::string text = ReadGuestText(list);
    vdk::guest::StackLocal<DirectoryBuffer> buffer;
    size_t start = 0;
    for (;;) {
      const size_t end = text.find(';', start);
      // For the last piece end is npos, and substr cuts the oversized length to the rest of the
      // text. "a; b" adds "a\" and then "b\"; the empty piece after the semicolon in "a;" adds a
      // lone backslash.
      NormalizeInto(std::string_view(text).substr(start, end - start),
                    buffer.ptr().Field(&DirectoryBuffer::text).address());
      AddSearchDirectory(buffer.address());
      if (end == std::string::npos) return;
      start = end + 1;
    }
  });
}

void RemoveSearchDirectories(uint32_t pattern, uint8_t mode) {
  vdk::guest::Enter<"RemoveSearchDirectories">();
  RunRecoverable([&] {
    WalkLiveSlots(kSearchDirectoryList, [&](uint32_t, uint32_t item) {
      const GuestPtr<SearchDirectory> record(item);
      if (NameMatchSelects(TextOf(record), pattern, mode)) RemoveSearchDirectory(record);
      // False keeps the walk going after a removal, so every match is visited.
      return false;
    });
  });
}

GuestPtr<SearchDirectory> FindSearchDirectoryByText(uint32_t text) {
  vdk::guest::Enter<"FindSearchDirectoryByText">();
  vdk::guest::StackLocal<DirectoryBuffer> buffer;
  // False is the result when normalizing raises an error, for instance on a text that is too long;
  // the half-prepared buffer is then never looked up.
  const bool normalized = RunRecoverable(false, [&] {
    NormalizeDirectoryText(text, buffer.address());
    return true;
  });
  return normalized ? FindSearchDirectory(buffer.address()) : GuestPtr<SearchDirectory>();
}

}  // namespace tavo::script::parser
