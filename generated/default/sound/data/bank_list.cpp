// Bank list files: the bank data file read whole into memory and attached to the global
// database, the listing's ids collected into one set and its definitions handed to the script
// system's named values, and the commit of the collected ids to a bank.
//
// The listing is outside input (mods replace it): every field is read only where the line has
// it, names that do not fit the name buffer define nothing, and paths that do not fit their
// buffers are refused instead of being cut.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/logging.h>

#include "engine/objects/objects_sound_api.h"
#include "sound/api/sound_api.h"
#include "sound/data/bank_api.h"
#include "sound/data/bank_list_api.h"
#include "sound/data/bank_registry_api.h"
#include "sound/data/sound_bank_api.h"
#include "sound/data/sound_database_api.h"
#include "sound/data/sound_database_records.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/streams/file_cache_api.h"
#include "sound/streams/file_stream_api.h"
#include "sound/streams/memory_stream_api.h"
#include "sound/streams/memory_stream_records.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/text_line_reader_api.h"

namespace tavo::sound::data {

namespace fw = framework;
namespace st = streams;

const fw::SoundTreeDescriptor kSoundListIdSetOrder{
    .key_kind = fw::SoundTreeKeyKind::kId64SecondWordFirst,
    .node_size = fw::kSoundTreeKeyOffset + sizeof(fw::SoundId),
};

namespace {

using Locals = SoundBankListLocals;

// ---- Paths

// The zero-terminated guest text at the address when it has fewer than `capacity` characters.
std::optional<std::string> BoundedText(uint32_t address, uint32_t capacity) {
  if (address == 0) return std::string();
  std::string text = vdk::guest::ReadString(address, capacity);
  if (text.size() >= capacity) return std::nullopt;
  return text;
}

// Writes the joined text with its terminator into the buffer; false (the buffer untouched) when
// it does not fit.
bool JoinInto(uint32_t buffer, uint32_t capacity, std::string_view first, std::string_view second,
              std::string_view third) {
  const size_t length = first.size() + second.size() + third.size();
  if (length >= capacity) return false;
  std::string joined;
  joined.reserve(length);
  joined.append(first).append(second).append(third);
  vdk::guest::WriteString(buffer, joined, capacity);
  return true;
}

void ReportRefusedPath(std::string_view what, std::string_view list_name) {
  VDK_LOG_WARN(fw::SoundLog(),
               "bank list {}: its {} path does not fit {} bytes; the list is not loaded",
               list_name.substr(0, 64), what, kSoundListPathSize);
}

// ---- The data file

void AttachToDatabase(uint32_t stream) {
  vdk::GuestPtr<SoundDatabase>(GlobalSoundDatabase())->attached_stream = stream;
}

void DeleteListDataStream() {
  const uint32_t stream = *kSoundListDataStream;
  if (stream != 0) st::StreamDelete(stream, 1);
}

// Reads the open data file whole into a new block and attaches a memory stream over it to the
// global database, replacing the in-memory data of an earlier load.
void LoadDataFileIntoMemory(uint32_t file) {
  st::StreamSeek(file, 0, st::kStreamOriginEnd);
  const int32_t end = st::StreamTell(file);
  st::StreamSeek(file, 0, st::kStreamOriginStart);
  const uint32_t length = end > 0 ? static_cast<uint32_t>(end) : 0;

  fw::kSoundFree(*kSoundListDataBuffer);
  const uint32_t buffer = fw::kSoundAlloc(length);
  *kSoundListDataBuffer = buffer;
  if (buffer == 0) {
    fw::ReportSoundAllocFailure("LoadSoundBankList", length);
    AttachToDatabase(0);
    return;
  }
  // The stream covers what the read delivered, so a file that shrank under the read is never
  // read past the bytes that arrived.
  const uint32_t delivered = st::StreamRead(file, buffer, 1, length);

  DeleteListDataStream();
  const uint32_t block = fw::kSoundAlloc(sizeof(st::SoundMemoryStream));
  if (block == 0) {
    fw::ReportSoundAllocFailure("LoadSoundBankList", sizeof(st::SoundMemoryStream));
  } else {
    st::kSoundMemoryStreamConstruct(block, buffer, delivered < length ? delivered : length, 1);
  }
  *kSoundListDataStream = block;
  AttachToDatabase(block);
}

// ---- The listing

// The text from `start` up to the next space or the end of the line.
std::string_view Word(std::string_view line, size_t start) {
  if (start >= line.size()) return {};
  const std::string_view rest = line.substr(start);
  return rest.substr(0, rest.find(' '));
}

// The number a value text reads as with the listing's scan format (a hexadecimal field: an
// optional sign, an optional "0x", the digits, wrapping at 32 bits); -1 when it reads nothing.
int32_t ScanListValue(std::string_view text) {
  size_t k = 0;
  bool negative = false;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  bool digits = false;
  if (k + 1 < text.size() && text[k] == '0' && (text[k + 1] == 'x' || text[k + 1] == 'X')) {
    digits = true;  // the 0 in front of the x is a digit already
    k += 2;
  }
  uint32_t value = 0;
  for (; k < text.size(); ++k) {
    const uint8_t c = static_cast<uint8_t>(text[k]);
    const bool is_digit =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!is_digit) break;
    value = value * 16 + SoundHexDigitValue(c);
    digits = true;
  }
  if (!digits) return -1;
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// Defines the name (with one suffix character when suffix is not 0) with the value, unless the
// value is -1. The name is written into the guest name buffer, whose 256 bytes hold the text and
// its terminator.
void DefineNamedValue(uint32_t name_buffer, std::string_view name, char suffix, int32_t value) {
  if (value == -1) return;
  std::string text(name);
  if (suffix != 0) text.push_back(suffix);
  if (text.size() >= kSoundListTextSize) return;
  vdk::guest::WriteString(name_buffer, text, kSoundListTextSize);
  engine::objects::kRegisterSubtitleEntry(name_buffer, static_cast<uint32_t>(value));
}

void DefineArray(uint32_t name_buffer, std::string_view line, std::string_view name,
                 size_t value_start) {
  // The name and one suffix character must fit the name buffer with the terminator.
  if (name.size() + 1 >= kSoundListTextSize) return;
  for (uint32_t i = 0;; ++i) {
    const size_t at = value_start + size_t{kSoundListElementStride} * i;
    if (at == 0 || at >= line.size() || line[at - 1] != ' ') return;
    if (line.compare(at, 2, "0x") != 0) return;
    // Suffix characters count up from the start character; the list ends before one would wrap
    // to the terminator.
    const uint32_t suffix = static_cast<uint8_t>(kSoundListArraySuffixStart) + i;
    if (suffix > 0xFF) return;
    const int32_t value = ScanListValue(line.substr(at, kSoundListElementLength));
    DefineNamedValue(name_buffer, name, static_cast<char>(suffix), value);
  }
}

void ParseDefinition(uint32_t name_buffer, std::string_view line) {
  const size_t define = line.find(kSoundListDefineMarker);
  if (define == std::string_view::npos) return;
  const std::string_view name = Word(line, define + kSoundListNameOffset);
  if (name.size() >= kSoundListTextSize) return;
  const size_t marker = line.find(kSoundListValueMarker);
  if (marker == std::string_view::npos) return;
  const size_t value_start = marker + kSoundListValueOffset;
  if (name.substr(0, kSoundListArrayPrefixLength) == kSoundListArrayPrefix) {
    DefineArray(name_buffer, line, name, value_start);
    return;
  }
  const std::string_view value = Word(line, value_start);
  if (value.size() >= kSoundListTextSize) return;
  DefineNamedValue(name_buffer, name, 0, ScanListValue(value));
}

void CollectId(vdk::GuestPtr<fw::SoundId> id, std::string_view line) {
  // A line too short for both fields carries no id (its fields would lie past its end).
  if (line.size() < kSoundListMinIdLine) return;
  id->high = ParseSoundListHex(line.substr(kSoundListIdHighOffset, kSoundListIdDigits));
  id->low = ParseSoundListHex(line.substr(kSoundListIdLowOffset, kSoundListIdDigits));
  fw::SoundTreeInsert(GetSoundListIdSet(), kSoundListIdSetOrder, id.address());
}

void TreatLine(vdk::GuestPtr<Locals> locals, std::string_view line) {
  CollectId(locals.Field(&Locals::id), line);
  ParseDefinition(locals.Field(&Locals::name).address(), line);
}

// ---- The commit

// Opens every stream file a number of times and gives the handles back, so the open-file cache
// keeps them for the stream starts that follow.
void WarmStreamFileHandles(std::string_view data_path, uint32_t path_buffer) {
  for (const char* suffix : kSoundStreamFileSuffixes) {
    if (!JoinInto(path_buffer, kSoundListPathSize, data_path, suffix, {})) continue;
    st::CachedFilePtr opened[kSoundStreamFileWarmCount];
    for (auto& file : opened)
      file = st::kSoundFileCacheOpen(path_buffer, kSoundStreamFileMode);
    for (auto& file : opened) {
      if (file.address() != 0) st::kSoundFileCacheRelease(file);
    }
  }
}

}  // namespace

uint32_t GetSoundDataPath() {
  vdk::guest::Enter<"GetSoundDataPath">();
  return kSoundDataPath;
}

vdk::GuestPtr<fw::SoundTree> GetSoundListIdSet() {
  vdk::guest::Enter<"GetSoundListIdSet">();
  if ((*kSoundListIdSetGuard & 1) == 0) {
    *kSoundListIdSetGuard = *kSoundListIdSetGuard | 1;
    fw::SoundTreeConstruct(kSoundListIdSet, kSoundListIdSetOrder, false);
    vdk::crt::Atexit(kSoundListIdSetAtExit.kAddress);
  }
  return kSoundListIdSet;
}

void SoundListIdSetAtExit() {
  vdk::guest::Enter(kSoundListIdSetAtExit);
  fw::SoundTreeDestroy(kSoundListIdSet, kSoundListIdSetOrder);
}
VDK_GUEST_FUNCTION(kSoundListIdSetAtExit, SoundListIdSetAtExit);

uint32_t SoundHexDigitValue(uint8_t character) {
  vdk::guest::Enter<"SoundHexDigitValue">();
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  return 0;
}

uint32_t ParseSoundListHex(std::string_view text) {
  vdk::guest::Enter<"ParseSoundListHex">();
  uint32_t value = 0;
  for (size_t k = 0; k < kSoundListIdDigits; ++k) {
    value = value * 16 + (k < text.size() ? SoundHexDigitValue(static_cast<uint8_t>(text[k])) : 0);
  }
  return value;
}

uint32_t SoundListIdLess(vdk::GuestPtr<fw::SoundId> first, vdk::GuestPtr<fw::SoundId> second) {
  vdk::guest::Enter<"SoundListIdLess">();
  return fw::SoundTreeKeyLess(fw::SoundTreeKeyKind::kId64SecondWordFirst, first.address(),
                              second.address())
             ? 1
             : 0;
}

void ParseSoundListLine(std::string_view line) {
  vdk::guest::Enter<"ParseSoundListLine">();
  vdk::guest::StackLocal<Locals> locals;
  TreatLine(locals.ptr(), line);
}

uint32_t LoadSoundBankList(uint32_t name) {
  vdk::guest::Enter(api::kLoadSoundBankList);
  const std::optional<std::string> list_name = BoundedText(name, kSoundListPathSize);
  const std::optional<std::string> data_path = BoundedText(kSoundDataPath, kSoundDataPathSize);
  vdk::guest::StackLocal<Locals> locals;
  const uint32_t data_file_path = locals.ptr().Field(&Locals::data_path).address();
  const uint32_t list_path = locals.ptr().Field(&Locals::list_path).address();
  if (!list_name || !data_path ||
      !JoinInto(data_file_path, kSoundListPathSize, *data_path, *list_name, kSoundListDataSuffix)) {
    ReportRefusedPath("data file", list_name ? *list_name : "(unterminated name)");
    return 0;
  }
  if (!JoinInto(list_path, kSoundListPathSize, *data_path, *list_name, kSoundListTextSuffix)) {
    ReportRefusedPath("listing", *list_name);
    return 0;
  }

  const uint32_t file = locals.ptr().Field(&Locals::data_file).address();
  st::kSoundFileStreamConstruct(file, 0, 0, 0, 1);
  if (st::SoundFileStreamOpen(file, data_file_path) != 0) LoadDataFileIntoMemory(file);

  const uint32_t reader = locals.ptr().Field(&Locals::reader).address();
  const uint32_t line = locals.ptr().Field(&Locals::line).address();
  st::kSoundTextFileReaderConstruct(reader, list_path);
  st::GuestStdStringInit(line);

  uint32_t result = 0;
  if (LoadSoundDatabase(GlobalSoundDatabase(), data_file_path) != 0) {
    while (st::kSoundTextFileReaderReadLine(reader, line) != 0) {
      result = 1;
      TreatLine(locals.ptr(), st::ReadGuestStdString(line));
    }
  }

  st::GuestStdStringRelease(line);
  st::SoundTextFileReaderDestroy(reader);
  st::kSoundFileStreamDestruct(file + st::kSoundFileStreamBasePart);
  st::kSoundStreamBaseDestruct(file + st::kSoundFileStreamBasePart);
  return result;
}

namespace {
// The registered face: the game's callers never read the result.
void LoadSoundBankListEntry(uint32_t name) {
  LoadSoundBankList(name);
}
}  // namespace
VDK_GUEST_FUNCTION(api::kLoadSoundBankList, LoadSoundBankListEntry);

void CommitSoundBankList(uint32_t bank_name) {
  vdk::guest::Enter<"CommitSoundBankList">();
  const vdk::GuestPtr<fw::SoundTree> ids = GetSoundListIdSet();
  const vdk::GuestPtr<SoundBank> bank =
      SoundBankRegistryGetOrCreate(GetSoundBankRegistry(), bank_name);
  if (bank.address() != 0) {
    const uint32_t end = fw::SoundTreeEnd(ids);
    // The walk is bounded by the count, so links broken under it end it instead of looping.
    uint32_t node = fw::SoundTreeBegin(ids);
    for (uint32_t left = ids->count; node != end && left != 0; --left) {
      SoundBankAcquireObject(bank, vdk::GuestPtr<fw::SoundId>(fw::SoundTreeElement(node)));
      node = fw::SoundTreeNext(node);
    }
    fw::SoundTreeClear(ids, kSoundListIdSetOrder);
  }

  fw::kSoundFree(*kSoundListDataBuffer);
  *kSoundListDataBuffer = 0;
  DeleteListDataStream();
  *kSoundListDataStream = 0;
  AttachToDatabase(0);

  const std::optional<std::string> data_path = BoundedText(kSoundDataPath, kSoundDataPathSize);
  if (!data_path) return;
  vdk::guest::StackLocal<Locals> locals;
  WarmStreamFileHandles(*data_path, locals.ptr().Field(&Locals::data_path).address());
}

}  // namespace tavo::sound::data
