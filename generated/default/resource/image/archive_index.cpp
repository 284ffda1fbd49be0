// Archives: an index of folder names and entries (name, folder, offset, size, word key,
// checksum) before the entries' data, names optionally XORed with a byte key and the folder names
// summed against a stored byte. The archive keeps its C file open for the archive file streams.
// An index whose counts, name lengths, folder indices or data extents do not fit is refused whole.
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "resource/image/image_api.h"
#include "script/errors/errors_api.h"

namespace tavo::resource::image {

namespace {

namespace files = vdk::files;

// The fewest index bytes of one folder (its length word) and of one entry (five words and a
// length word).
constexpr uint64_t kMinFolderBytes = 4;
constexpr uint64_t kMinEntryBytes = 24;

using NameBuffer = vdk::guest::StackLocal<vdk::be_u8[kPathCapacity]>;

// The end of an entry's data lies where fseek reaches (a signed 32-bit offset).
constexpr uint64_t kMaxArchiveDataEnd = 0x7FFFFFFF;

uint32_t CopyName(uint32_t name) {
  const uint32_t size = vdk::crt::Strlen(name) + 1;
  const uint32_t block = AllocImageBuffer(size);
  if (block != 0) vdk::crt::Memcpy(block, name, size);
  return block;
}

void ReplaceName(vdk::be_u32& slot, uint32_t name) {
  if (slot != 0) FreeImageBuffer(slot);
  slot = CopyName(name);
}

// The index reader over the C file: each value read into a guest word of its own.
class IndexReader {
 public:
  explicit IndexReader(uint32_t file) : file_(file) {}
  uint32_t Word() {
    *word_ = 0;
    files::Fread(word_.address(), 4, 1, file_);
    return *word_;
  }
  uint8_t Byte() {
    *byte_ = 0;
    files::Fread(byte_.address(), 1, 1, file_);
    return *byte_;
  }
  // A stored name of length bytes, decoded with the key when scrambled; the sum of the decoded
  // bytes is added to sum when summed. False for a length that does not fit the buffer.
  bool Name(const NameBuffer& buffer, uint32_t length, bool scrambled, uint8_t key, bool summed,
            uint8_t& sum) {
    if (length > kMaxArchiveNameLength) return false;
    const uint32_t got = length == 0 ? 0 : files::Fread(buffer.address(), 1, length, file_);
    vdk::guest::At<vdk::be_u8>(buffer.address() + got) = 0;
    for (uint32_t i = 0; i < got && (scrambled || summed); ++i) {
      vdk::be_u8& c = vdk::guest::At<vdk::be_u8>(buffer.address() + i);
      if (scrambled) c = static_cast<uint8_t>(c ^ key);
      if (summed) sum = static_cast<uint8_t>(sum + c);
    }
    return true;
  }

 private:
  uint32_t file_;
  vdk::guest::StackLocal<vdk::be_u32> word_;
  vdk::guest::StackLocal<vdk::be_u8> byte_;
};

void RaiseFolderSumError(uint32_t path) {
  script::errors::kClearError(0);
  script::errors::kRaiseError(kArchiveErrorThreshold, *kImageErrorModule, 0, kErrorArchiveFolderSum,
                              0xFFFFFFFF, 255, 255, path);
}

// The index bytes left after the counts: each count must fit them.
uint64_t BytesLeft(uint32_t file) {
  const int32_t here = files::Ftell(file);
  if (here < 0 || files::Fseek(file, 0, files::kSeekEnd) != 0) return 0;
  const int32_t end = files::Ftell(file);
  files::Fseek(file, here, files::kSeekSet);
  return end > here ? static_cast<uint64_t>(end - here) : 0;
}

// Reads the index after the counts; false when it is refused.
bool ReadIndex(ArchivePtr archive, IndexReader& reader, uint32_t member_offset, uint32_t path) {
  archive->scrambled = reader.Byte();
  archive->checksummed = reader.Byte();
  archive->name_key = reader.Byte();
  const bool scrambled = archive->scrambled != 0;
  const bool summed = archive->checksummed != 0;
  const uint8_t key = archive->name_key;
  const NameBuffer name;
  uint8_t sum = 0;
  for (uint32_t i = 0; i < archive->folder_count; ++i) {
    if (!reader.Name(name, reader.Word(), scrambled, key, summed, sum)) return false;
    SetArchiveFolder(archive, i, name.address());
  }
  archive->folder_sum = reader.Byte();
  if (archive->folder_sum != sum) RaiseFolderSumError(path);
  uint8_t unused_sum = 0;
  for (uint32_t j = 0; j < archive->entry_count; ++j) {
    ArchiveEntry& entry = ArchiveEntryAt(archive, j);
    const uint32_t folder = reader.Word();
    if (folder != kNoFolder && folder >= archive->folder_count) return false;
    entry.folder = folder;
    if (!reader.Name(name, reader.Word(), scrambled, key, false, unused_sum)) return false;
    SetArchiveEntryName(archive, j, name.address());
    entry.key = reader.Word();
    entry.checksum = reader.Word();
    const uint64_t offset = uint64_t{reader.Word()} + member_offset;
    const uint32_t size = reader.Word();
    // The data must lie where a C file can seek: its end within the first 2 GB.
    if (offset + size > kMaxArchiveDataEnd) return false;
    entry.offset = static_cast<uint32_t>(offset);
    entry.size = size;
  }
  return true;
}

}  // namespace

uint32_t OpenArchive(uint32_t path) {
  vdk::guest::Enter<"OpenArchive">();
  const vdk::guest::StackLocal<vdk::be_u32> member_offset;
  const uint32_t file = OpenContainerMember(path, member_offset.ptr());
  if (file == 0) return 0;
  IndexReader reader(file);
  const uint32_t folder_count = reader.Word();
  const uint32_t entry_count = reader.Word();
  const bool counts_fit =
      folder_count <= kMaxArchiveFolders && entry_count <= kMaxArchiveEntries &&
      folder_count * kMinFolderBytes + entry_count * kMinEntryBytes <= BytesLeft(file);
  const ArchivePtr archive(counts_fit ? CreateArchive(folder_count, entry_count) : 0);
  if (!archive) {
    files::Fclose(file);
    return 0;
  }
  archive->file = file;
  if (!ReadIndex(archive, reader, *member_offset, path)) {
    FreeArchive(archive);
    files::Fclose(file);
    return 0;
  }
  return archive.address();
}

void CloseArchive(vdk::GuestPtr<vdk::be_u32> archive_ref) {
  vdk::guest::Enter<"CloseArchive">();
  const ArchivePtr archive(*archive_ref);
  if (!archive) return;
  files::Fclose(archive->file);
  FreeArchive(archive);
  *archive_ref = 0;
}

uint32_t CreateArchive(uint32_t folder_count, uint32_t entry_count) {
  vdk::guest::Enter<"CreateArchive">();
  if (folder_count > kMaxArchiveFolders || entry_count > kMaxArchiveEntries) return 0;
  const ArchivePtr archive(AllocImageBuffer(sizeof(Archive)));
  if (!archive) return 0;
  vdk::crt::Memset(archive.address(), 0, sizeof(Archive));
  archive->folder_count = folder_count;
  archive->entry_count = entry_count;
  // The tables start cleared, so that an index refused half-way frees only the names it set.
  if (folder_count != 0) {
    archive->folders = AllocImageBuffer(folder_count * 4);
    if (archive->folders != 0) vdk::crt::Memset(archive->folders, 0, folder_count * 4);
  }
  if (entry_count != 0) {
    archive->entries = vdk::GuestPtr<ArchiveEntry>(AllocImageBuffer(entry_count * 24));
    if (archive->entries)
      vdk::crt::Memset(vdk::GuestPtr<ArchiveEntry>(archive->entries).address(), 0,
                       entry_count * 24);
  }
  if ((folder_count != 0 && archive->folders == 0) || (entry_count != 0 && !archive->entries)) {
    FreeArchive(archive);
    return 0;
  }
  return archive.address();
}

void FreeArchive(ArchivePtr archive) {
  vdk::guest::Enter<"FreeArchive">();
  if (!archive) return;
  if (const uint32_t folders = archive->folders; folders != 0) {
    for (uint32_t i = 0; i < archive->folder_count; ++i) {
      const uint32_t name = vdk::guest::At<vdk::be_u32>(folders + 4 * i);
      if (name != 0) FreeImageBuffer(name);
    }
    FreeImageBuffer(folders);
  }
  if (const vdk::GuestPtr<ArchiveEntry> entries = archive->entries; entries) {
    for (uint32_t j = 0; j < archive->entry_count; ++j) {
      const uint32_t name = entries[static_cast<int32_t>(j)].name;
      if (name != 0) FreeImageBuffer(name);
    }
    FreeImageBuffer(entries.address());
  }
  FreeImageBuffer(archive.address());
}

uint32_t SetArchiveFolder(ArchivePtr archive, uint32_t index, uint32_t name) {
  vdk::guest::Enter<"SetArchiveFolder">();
  if (index >= archive->folder_count) return 0;
  ReplaceName(vdk::guest::At<vdk::be_u32>(archive->folders + 4 * index), name);
  return 1;
}

uint32_t SetArchiveEntryName(ArchivePtr archive, uint32_t index, uint32_t name) {
  vdk::guest::Enter<"SetArchiveEntryName">();
  if (index >= archive->entry_count) return 0;
  ReplaceName(ArchiveEntryAt(archive, index).name, name);
  return 1;
}

uint32_t SetArchiveEntryPath(ArchivePtr archive, uint32_t index, uint32_t path) {
  vdk::guest::Enter<"SetArchiveEntryPath">();
  if (index >= archive->entry_count) return 0;
  ArchiveEntry& entry = ArchiveEntryAt(archive, index);
  const uint32_t last = vdk::crt::Strrchr(path, '\\');
  if (last == 0) {
    ReplaceName(entry.name, path);
    entry.folder = kNoFolder;
    return 1;
  }
  const std::string text = vdk::guest::ReadString(path, last - path);
  for (uint32_t i = 0; i < archive->folder_count; ++i) {
    const uint32_t folder = vdk::guest::At<vdk::be_u32>(archive->folders + 4 * i);
    if (folder != 0 && vdk::guest::ReadString(folder, kPathCapacity) == text &&
        vdk::crt::Strlen(folder) == text.size()) {
      ReplaceName(entry.name, last + 1);
      entry.folder = i;
      return 1;
    }
  }
  return 0;
}

void BuildArchiveEntryPath(uint32_t out, ArchivePtr archive, uint32_t index) {
  vdk::guest::Enter<"BuildArchiveEntryPath">();
  vdk::guest::At<vdk::be_u8>(out) = 0;
  if (index >= archive->entry_count) return;
  const ArchiveEntry& entry = ArchiveEntryAt(archive, index);
  const uint32_t name = entry.name;
  if (name == 0) return;
  int32_t written;
  if (entry.folder == kNoFolder) {
    written = vdk::crt::Snprintf(out, kPathCapacity, kPathFormatName, {name});
  } else if (entry.folder < archive->folder_count) {
    const uint32_t folder = vdk::guest::At<vdk::be_u32>(archive->folders + 4 * entry.folder);
    if (folder == 0) return;
    written = vdk::crt::Snprintf(out, kPathCapacity, kPathFormatFolderName, {folder, name});
  } else {
    return;
  }
  // A path longer than the buffer is no path of this archive.
  if (written < 0 || static_cast<uint32_t>(written) >= kPathCapacity)
    vdk::guest::At<vdk::be_u8>(out) = 0;
}

uint32_t ArchiveContains(ArchivePtr archive, uint32_t path, uint32_t result) {
  vdk::guest::Enter<"ArchiveContains">();
  if (!archive || path == 0) return 0;
  const uint32_t length = vdk::crt::Strlen(path);
  if (length == 0 || length >= kPathCapacity) return 0;
  const NameBuffer copy;
  vdk::crt::Memcpy(copy.address(), path, length + 1);
  ConvertSlashes(copy.address(), 0);
  const NameBuffer candidate;
  bool found = false;
  if (vdk::guest::At<vdk::be_u8>(path + length - 1) == '.') {
    found = vdk::crt::Strcmp(copy.address(), kCurrentFolderName) == 0;
    for (uint32_t i = 0; !found && i < archive->folder_count; ++i) {
      const uint32_t folder = vdk::guest::At<vdk::be_u32>(archive->folders + 4 * i);
      if (folder == 0) continue;
      const int32_t written =
          vdk::crt::Snprintf(candidate.address(), kPathCapacity, kArchiveFolderFormat, {folder});
      found = written >= 0 && static_cast<uint32_t>(written) < kPathCapacity &&
              vdk::crt::Strcmp(candidate.address(), copy.address()) == 0;
    }
  } else {
    for (uint32_t j = 0; !found && j < archive->entry_count; ++j) {
      BuildArchiveEntryPath(candidate.address(), archive, j);
      found = vdk::guest::At<vdk::be_u8>(candidate.address()) != 0 &&
              vdk::crt::Strcmp(candidate.address(), copy.address()) == 0;
    }
  }
  return found && result != 0 ? vdk::crt::Strlen(result) : 0;
}

}  // namespace tavo::resource::image
