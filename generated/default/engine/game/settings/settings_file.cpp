// The settings file readers: one line at a time by single-byte reads, then a section header and
// a key line of that section.
//
// A line ends at LF, CR LF or a lone CR, and that line end is never part of the stored line; a
// ';' starts a comment that runs to the line end. (Stripping a fixed two characters lost a
// value's last character on LF-only lines and after a comment.) The last line of a file is read
// even without a line end, and a read error ends the file once nothing of a line was read, so a
// failing handle cannot keep a caller reading empty lines.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/scan.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/handles.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/settings/settings_file_records.h"

namespace tavo::engine::game {
namespace {

constexpr uint32_t kErrorHandleEof = 38;

struct ByteCell {
  vdk::be_u8 byte;
  vdk::Pad<3> pad;
  vdk::be_u32 count;
};

enum class Read { kByte, kEnd, kError };

// Single-byte reads through one guest cell.
class ByteReader {
 public:
  explicit ByteReader(uint32_t handle) : handle_(handle) {}

  Read Next(uint8_t& byte) {
    cell_->count = 0;
    const uint32_t ok = vdk::files::ReadFile(
        handle_, vdk::guest::AddressOf(&cell_->byte), 1,
        vdk::GuestPtr<vdk::be_u32>{vdk::guest::AddressOf(&cell_->count)}, {});
    if (ok == 0) {
      return vdk::kernel::GetLastError() == kErrorHandleEof ? Read::kEnd : Read::kError;
    }
    if (cell_->count == 0u) return Read::kEnd;
    byte = cell_->byte;
    return Read::kByte;
  }

  // Puts back the byte just read (the one after a lone CR).
  void StepBack() {
    vdk::files::SetFilePointer(handle_, -1, {}, vdk::files::kFileCurrent);
  }

 private:
  uint32_t handle_;
  vdk::guest::StackLocal<ByteCell> cell_;
};

// After a CR: a following LF belongs to the same line end.
void FinishCarriageReturn(ByteReader& reader) {
  uint8_t next = 0;
  if (reader.Next(next) == Read::kByte && next != '\n') reader.StepBack();
}

std::string TextAt(uint32_t address, size_t max_length) {
  return address != 0 ? vdk::guest::ReadString(address, max_length) : std::string();
}

std::string SectionHeader(uint32_t open, uint32_t section, uint32_t close) {
  return TextAt(open, 16) + TextAt(section, kProfileLineChars) + TextAt(close, 16);
}

// Where a key line's value starts: after the key and one separator character (nothing when the
// line is shorter).
std::string_view ValueOf(std::string_view line, size_t key_length) {
  return key_length + 1 <= line.size() ? line.substr(key_length + 1) : std::string_view();
}

// A stored line as text: up to its first zero byte, as the guest reads the stored line.
std::string_view AsText(const std::string& line) {
  return std::string_view(line.data(), std::min(line.size(), line.find('\0')));
}

// The open file's lines from its header line on; the value of the key's line of that section.
enum class Lookup { kNoSection, kNoKey, kFound };
struct LookupResult {
  Lookup outcome = Lookup::kNoSection;
  std::string value;
};

LookupResult FindKey(uint32_t handle, const std::string& header, const std::string& key) {
  LookupResult result;
  for (;;) {
    const std::optional<std::string> line = ReadProfileLineText(handle);
    if (!line) return result;
    if (AsText(*line) == header) break;
  }
  result.outcome = Lookup::kNoKey;
  for (;;) {
    const std::optional<std::string> line = ReadProfileLineText(handle);
    if (!line) return result;
    const std::string_view text = AsText(*line);
    if (!text.empty() && text[0] == '[') return result;
    if (text.find(key) != std::string_view::npos) {
      result.outcome = Lookup::kFound;
      result.value = std::string(ValueOf(text, key.size()));
      return result;
    }
  }
}

// Copies at most size - 1 characters and the terminator (nothing for a size of 0).
void CopyBounded(uint32_t out, std::string_view text, uint32_t size) {
  vdk::guest::WriteString(out, text, size);
}

}  // namespace

std::optional<std::string> ReadProfileLineText(uint32_t handle) {
  ByteReader reader(handle);
  std::string line;
  bool consumed = false;
  uint8_t byte = 0;
  for (;;) {
    const Read read = reader.Next(byte);
    if (read != Read::kByte) {
      if (!consumed) return std::nullopt;
      return line;
    }
    consumed = true;
    if (byte == ';') {
      // The comment runs to the line end, which still ends the line.
      Read in_comment;
      while ((in_comment = reader.Next(byte)) == Read::kByte && byte != '\n' && byte != '\r') {
      }
      if (in_comment != Read::kByte) return line;
    }
    if (byte == '\n') return line;
    if (byte == '\r') {
      FinishCarriageReturn(reader);
      return line;
    }
    if (line.size() < kProfileLineChars) line.push_back(static_cast<char>(byte));
  }
}

uint32_t ReadProfileLine(uint32_t handle, uint32_t out) {
  vdk::guest::Enter(kReadProfileLine);
  const std::optional<std::string> line = ReadProfileLineText(handle);
  if (!line) return 1;
  vdk::guest::WriteString(out, *line, kProfileLineChars + 1);
  return 0;
}
VDK_GUEST_FUNCTION(kReadProfileLine, ReadProfileLine);

int32_t GetProfileInt(uint32_t section, uint32_t key, int32_t default_value, uint32_t path) {
  vdk::guest::Enter(kGetProfileInt);
  const std::string header = SectionHeader(kIntSectionOpen, section, kIntSectionClose);
  const uint32_t handle = vdk::files::CreateFileA(
      path, vdk::files::kGenericRead, vdk::files::kFileShareRead, 0, vdk::files::kOpenExisting,
      vdk::files::kFileAttributeNormal, 0);
  if (handle == vdk::kernel::kInvalidHandleValue) return default_value;
  const LookupResult found = FindKey(handle, header, TextAt(key, kProfileLineChars));
  int32_t value = default_value;
  if (found.outcome == Lookup::kFound) {
    struct ScanCells {
      vdk::be_s32 value;
      vdk::be_u8 text[kProfileLineChars + 1];
    };
    vdk::guest::StackLocal<ScanCells> cells;
    cells->value = default_value;
    const uint32_t text = vdk::guest::AddressOf(&cells->text);
    vdk::guest::WriteString(text, found.value, kProfileLineChars + 1);
    vdk::crt::Sscanf(text, kProfileIntFormat, {vdk::guest::AddressOf(&cells->value)});
    value = cells->value;
  }
  vdk::kernel::CloseHandle(handle);
  return value;
}
VDK_GUEST_FUNCTION(kGetProfileInt, GetProfileInt);

void GetProfileString(uint32_t section, uint32_t key, uint32_t default_text, uint32_t out,
                      uint32_t size, uint32_t path) {
  vdk::guest::Enter(kGetProfileString);
  const std::string header = SectionHeader(kStringSectionOpen, section, kStringSectionClose);
  if (size > kProfileStringMaxSize - 1) size = kProfileStringMaxSize;
  vdk::crt::Memset(out, 0, size);
  const uint32_t handle =
      vdk::files::CreateFileA(path, vdk::files::kGenericRead, 0, 0, vdk::files::kOpenAlways, 0, 0);
  if (handle == vdk::kernel::kInvalidHandleValue) {
    CopyBounded(out, TextAt(default_text, size), size);
    return;
  }
  const LookupResult found = FindKey(handle, header, TextAt(key, kProfileLineChars));
  switch (found.outcome) {
    case Lookup::kNoSection:
      break;  // the output stays empty
    case Lookup::kNoKey:
      CopyBounded(out, TextAt(default_text, size), size);
      break;
    case Lookup::kFound:
      CopyBounded(out, found.value, size);
      break;
  }
  vdk::kernel::CloseHandle(handle);
}
VDK_GUEST_FUNCTION(kGetProfileString, GetProfileString);

void CopyDrivePrefix(uint32_t out) {
  vdk::guest::Enter(kCopyDrivePrefix);
  vdk::crt::Memcpy(out, kDrivePrefix, kDrivePrefixBytes);
}
VDK_GUEST_FUNCTION(kCopyDrivePrefix, CopyDrivePrefix);

}  // namespace tavo::engine::game
