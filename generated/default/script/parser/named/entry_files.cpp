// Named-entry files: a table saved as its entries' names and records, and loaded back into a
// table by adding the entries whose names it does not hold. Records are read with their length,
// terminator and bucket numbers checked, so that a damaged file cannot reach past the buckets or
// past a name copy.
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "script/parser/named/entries.h"
#include "script/parser/named/entry_build.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/memory_blocks.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// The longest part of a file name shown in an error's location.
constexpr size_t kShownNameLength = 256;

std::string FileLocation(uint32_t file_name) {
  return "named entry file " + vdk::guest::ReadString(file_name, kShownNameLength);
}

// A stream opened with a mode ("rb", "wb") and closed when the scope ends, also when an error
// unwinds through it.
class OpenFile {
 public:
  OpenFile(uint32_t file_name, const char (&mode)[3]) {
    vdk::guest::StackLocal<vdk::be_u32> mode_text;  // the mode's two letters and a zero
    vdk::guest::WriteString(mode_text.address(), mode, sizeof(vdk::be_u32));
    stream_ = vdk::files::Fopen(file_name, mode_text.address());
  }
  ~OpenFile() noexcept(false) {
    if (stream_ != 0) vdk::files::Fclose(stream_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  uint32_t stream() const { return stream_; }
  // Exactly size bytes read into buffer (size 0 counts as a failed read, as nothing is read).
  bool Read(uint32_t buffer, uint32_t size) const {
    return size != 0 && vdk::files::Fread(buffer, 1, size, stream_) == size;
  }
  void Write(uint32_t buffer, uint32_t size) const { vdk::files::Fwrite(buffer, 1, size, stream_); }
  // Bytes from the position to the end of the file.
  uint32_t Remaining() const {
    const int32_t here = vdk::files::Ftell(stream_);
    vdk::files::Fseek(stream_, 0, vdk::files::kSeekEnd);
    const int32_t end = vdk::files::Ftell(stream_);
    vdk::files::Fseek(stream_, here, vdk::files::kSeekSet);
    return here >= 0 && end > here ? static_cast<uint32_t>(end - here) : 0;
  }

 private:
  uint32_t stream_ = 0;
};

void CallEntryCallback(uint32_t callback, NamedEntryPtr entry) {
  if (callback != 0) vdk::guest::Call<void(uint32_t)>(callback, entry.address());
}

// Frees a name copy read from the file (in the named-entry block).
void FreeNameCopy(uint32_t name) {
  if (name == 0) return;
  SelectMemoryBlock(GetNamedEntryMemoryBlock());
  ParserFree(name);
}

// Refuses a record the table cannot hold: the name copy is freed first.
[[noreturn]] void RefuseRecord(uint32_t code, uint32_t file_name, uint32_t name,
                               std::string context) {
  FreeNameCopy(name);
  RaiseParse(code, FileLocation(file_name), context);
}

}  // namespace

void WriteNamedEntryFile(uint32_t file_name, NamedEntryTablePtr table, uint32_t callback) {
  vdk::guest::Enter<"WriteNamedEntryFile">();
  CompactNamedEntryTable(table);
  const GuestPtr<SlotList> entries = table.Field(&NamedEntryTable::entries);
  if (entries->count == 0) return;
  const OpenFile file(file_name, "wb");
  if (file.stream() == 0) RaiseParse(kCannotOpenFile, FileLocation(file_name));
  vdk::guest::StackLocal<vdk::be_u32> length;
  vdk::guest::StackLocal<NamedEntry> part;
  vdk::guest::StackLocal<vdk::be_u8> empty_name;  // for an entry a callback left without name
  WalkLiveSlots(entries, [&](uint32_t, uint32_t item) {
    const NamedEntryPtr entry(item);
    CallEntryCallback(callback, entry);
    const uint32_t name = entry->name != 0 ? uint32_t{entry->name} : empty_name.address();
    *length = vdk::crt::Strlen(name) + 1;
    file.Write(length.address(), sizeof(vdk::be_u32));
    file.Write(name, *length);
    // The record as it is, but for the writer's name pointer and the bytes after the block.
    vdk::crt::Memcpy(part.address(), item, sizeof(NamedEntry));
    part->name = 0;
    vdk::crt::Memset(part.ptr().Field(&NamedEntry::unused_5).address(), 0, 3);
    file.Write(part.address(), sizeof(NamedEntry));
    return false;
  });
}

void ReadNamedEntryFile(uint32_t file_name, NamedEntryTablePtr table, uint32_t callback) {
  vdk::guest::Enter<"ReadNamedEntryFile">();
  const OpenFile file(file_name, "rb");
  if (file.stream() == 0) return;
  vdk::guest::StackLocal<vdk::be_u32> length;
  vdk::guest::StackLocal<NamedEntry> part;
  while (vdk::files::Feof(file.stream()) == 0) {
    // A failed read is the end of the file (which ends the loop) or a read error, which ends it
    // too rather than failing for ever.
    if (!file.Read(length.address(), sizeof(vdk::be_u32))) break;
    const uint32_t name_size = *length;
    if (name_size == 0) continue;  // no name and no entry part: the next word is a length
    // A record reaching past the end of the file is cut: dropped, as its reads would fail,
    // without a name copy of the length it claims.
    if (name_size > file.Remaining() || file.Remaining() - name_size < sizeof(NamedEntry)) break;
    SelectMemoryBlock(GetNamedEntryMemoryBlock());
    const uint32_t name = ParserAlloc(name_size);
    if (!file.Read(name, name_size) || !file.Read(part.address(), sizeof(NamedEntry))) {
      FreeNameCopy(name);
      break;
    }
    if (*vdk::guest::HostOf(name + name_size - 1) != 0) {
      RefuseRecord(kUnterminatedEntryName, file_name, name,
                   "the name of " + std::to_string(name_size) + " bytes has no terminating zero");
    }
    const uint32_t name_bucket = part->name_bucket;
    const bool value_hashed = part->value_hashed == kValueHashed;
    const uint32_t value_bucket = part->value_bucket;
    if (name_bucket >= kBucketCount || (value_hashed && value_bucket >= kBucketCount)) {
      RefuseRecord(kBadBucketNumber, file_name, name,
                   "entry " + vdk::guest::ReadString(name, kShownNameLength) + ": name bucket " +
                       std::to_string(name_bucket) + ", value bucket " +
                       std::to_string(value_bucket));
    }
    if (LookUpNamedEntry(table, name)) {
      FreeNameCopy(name);
      continue;
    }
    const MemoryBlockId block = GetNamedEntryMemoryBlock();
    const RecordBlockScope record_block(block);
    NamedEntryBuild build(table);
    build.HoldName(name, block);
    const NamedEntryPtr entry = build.Run([&] {
      const NamedEntryPtr made = build.Allocate();
      const uint32_t index = made->item.slot_index;
      vdk::crt::Memcpy(made.address(), part.address(), sizeof(NamedEntry));
      made->item.slot_index = index;
      // The entry and its name copy were allocated in the named-entry block: the release by
      // block must find it there, whatever block the writer's entry had.
      made->item.block = block;
      // Only a value-hashed entry is in a value bucket.
      made->value_bucket = kNoValueBucket;
      build.SetName(name);
      if (value_hashed) build.LinkValue(value_bucket);
      return build.LinkName(name_bucket);
    });
    CallEntryCallback(callback, entry);
  }
}

void SaveNamedEntryTable(uint32_t file_name, NamedEntryTablePtr table) {
  vdk::guest::Enter<"SaveNamedEntryTable">();
  RunRecoverable([&] { WriteNamedEntryFile(file_name, table, 0); });
}

void SaveNamedEntryTableWithCallback(uint32_t file_name, NamedEntryTablePtr table,
                                     uint32_t callback) {
  vdk::guest::Enter<"SaveNamedEntryTableWithCallback">();
  RunRecoverable([&] { WriteNamedEntryFile(file_name, table, callback); });
}

void LoadNamedEntryTable(uint32_t file_name, NamedEntryTablePtr table) {
  vdk::guest::Enter<"LoadNamedEntryTable">();
  RunRecoverable([&] { ReadNamedEntryFile(file_name, table, 0); });
}

void LoadNamedEntryTableWithCallback(uint32_t file_name, NamedEntryTablePtr table,
                                     uint32_t callback) {
  vdk::guest::Enter<"LoadNamedEntryTableWithCallback">();
  RunRecoverable([&] { ReadNamedEntryFile(file_name, table, callback); });
}

}  // namespace tavo::script::parser
