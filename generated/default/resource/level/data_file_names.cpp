// The names of the data files: each kind's name builder, lower-casing, the suffix, the data
// folder and the full path, all in the shared path buffer. Names come from level data (level and
// sector names): a name that would not fit its 256-byte buffer is refused (0, nothing written)
// rather than run past it.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/logging.h>

#include "engine/game/game_api.h"
#include "engine/helpers/helpers_api.h"
#include "resource/level/level_api.h"
#include "resource/level/data_files_internal.h"

namespace tavo::resource::level {

namespace {

// The default root and the data folder's fixed part (the console image's texts; no description
// gives their addresses, so these are the program's own): paths are "game:\data\<name>".
constexpr std::string_view kDefaultRoot = "game:";
constexpr std::string_view kDataFolderPart = "data";

// A text at address that ends within capacity bytes (terminator included); false when it does
// not.
bool ReadBounded(uint32_t address, uint32_t capacity, std::string& text) {
  text = vdk::guest::ReadString(address, capacity);
  return text.size() < capacity;
}

void ReportTooLong(const char* what, const std::string& text) {
  VDK_LOG_ERROR(DataFilesLog(), "{} refused: \"{}...\" does not fit {} bytes", what,
                text.substr(0, 64), kPathBufferSize);
}

// Formats into the shared path buffer; its address, or 0 when the result would not fit.
uint32_t FormatIntoPathBuffer(uint32_t format, std::initializer_list<vdk::crt::VarArg> args) {
  vdk::guest::StackFrame frame(2 * kPathBufferSize);
  // Formatted aside first: a name argument may lie in the shared path buffer itself.
  const uint32_t scratch = frame.locals();
  const int32_t written = vdk::crt::Snprintf(scratch, 2 * kPathBufferSize, format, args);
  if (written < 0 || static_cast<uint32_t>(written) >= kPathBufferSize) {
    ReportTooLong("data file name", vdk::guest::ReadString(scratch, 2 * kPathBufferSize));
    return 0;
  }
  vdk::guest::WriteString(kSharedPathBuffer, vdk::guest::ReadString(scratch, kPathBufferSize),
                          kPathBufferSize);
  return kSharedPathBuffer;
}

}  // namespace

vdk::LogCategoryId DataFilesLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("level");
  return id;
}

uint32_t BuildFixedDataName(uint32_t /*argument*/) {
  vdk::guest::Enter<"BuildFixedDataName">();
  for (uint32_t i = 0; i < kFixedDataNameSize; ++i)
    vdk::guest::At<vdk::be_u8>(kSharedPathBuffer + i) =
        vdk::guest::At<vdk::be_u8>(kFixedDataName + i).get();
  return kSharedPathBuffer;
}

uint32_t BuildNameInOwnFolder(uint32_t name) {
  vdk::guest::Enter<"BuildNameInOwnFolder">();
  return FormatIntoPathBuffer(kTwoStringPathFormat, {name, name});
}

uint32_t BuildSingleFormatName(uint32_t name) {
  vdk::guest::Enter<"BuildSingleFormatName">();
  return FormatIntoPathBuffer(kSingleNameFormat, {name});
}

uint32_t BuildDoubleFormatName(uint32_t name) {
  vdk::guest::Enter<"BuildDoubleFormatName">();
  return FormatIntoPathBuffer(kDoubleNameFormat, {name, name});
}

uint32_t MakeDataName(uint32_t kind, uint32_t argument) {
  vdk::guest::Enter<"MakeDataName">();
  if (kind >= kDataKinds) return 0;
  const uint32_t builder = kDataNameBuilders[static_cast<int32_t>(kind)];
  if (builder == 0) return 0;
  const uint32_t name = vdk::guest::Call<uint32_t(uint32_t)>(builder, argument);
  if (name == 0) return 0;
  for (uint32_t i = 0; i < kPathBufferSize; ++i) {
    vdk::be_u8& c = vdk::guest::At<vdk::be_u8>(name + i);
    const uint8_t value = c;
    if (value == 0) break;
    if (value >= 'A' && value <= 'Z') c = static_cast<uint8_t>(value - 'A' + 'a');
  }
  return name;
}

uint32_t AppendDataFileSuffix(uint32_t name) {
  vdk::guest::Enter<"AppendDataFileSuffix">();
  if (engine::game::TestLaunchOption(2) == 0) return name;
  std::string text;
  std::string suffix;
  if (!ReadBounded(name, kPathBufferSize, text) ||
      !ReadBounded(kDataFileSuffix, kPathBufferSize, suffix) ||
      text.size() + suffix.size() >= kPathBufferSize) {
    ReportTooLong("data file name with its suffix", text);
    return 0;
  }
  vdk::guest::WriteString(name + static_cast<uint32_t>(text.size()), suffix,
                          static_cast<uint32_t>(suffix.size()) + 1);
  return name;
}

uint32_t GetDataFolder() {
  vdk::guest::Enter<"GetDataFolder">();
  std::string root(kDefaultRoot);
  if (*kUseDataRootPath != 0 && !ReadBounded(kGetDataPathBuffer(), kPathBufferSize, root))
    root = kDefaultRoot;
  std::string folder = root + "\\" + std::string(kDataFolderPart) + "\\";
  if (folder.size() >= kPathBufferSize) folder = std::string(kDefaultRoot) + "\\data\\";
  vdk::guest::WriteString(kDataFolderBuffer, folder, kPathBufferSize);
  return kDataFolderBuffer;
}

uint32_t PrefixDataFolder(uint32_t name) {
  vdk::guest::Enter<"PrefixDataFolder">();
  // The name is read first: it usually lies in the shared path buffer itself.
  std::string text;
  if (!ReadBounded(name, kPathBufferSize, text)) {
    ReportTooLong("data file name", text);
    return 0;
  }
  const std::string path = vdk::guest::ReadString(GetDataFolder(), kPathBufferSize) + text;
  if (path.size() >= kPathBufferSize) {
    ReportTooLong("data file path", path);
    return 0;
  }
  vdk::guest::WriteString(kSharedPathBuffer, path, kPathBufferSize);
  return kSharedPathBuffer;
}

uint32_t BuildDataFileName(uint32_t kind, uint32_t argument) {
  vdk::guest::Enter(kBuildDataFileName);
  uint32_t name = MakeDataName(kind, argument);
  if (name != 0) name = AppendDataFileSuffix(name);
  return name != 0 ? PrefixDataFolder(name) : 0;
}
VDK_GUEST_FUNCTION(kBuildDataFileName, BuildDataFileName);

uint32_t DataFileSlot(uint32_t kind) {
  if (kind == kLevelFileKind) return engine::game::kGetAltChannelMode() == 2 ? 2 : 3;
  return kind;
}

uint32_t LoadDataFileOfKind(uint32_t kind, uint32_t argument) {
  vdk::guest::Enter<"LoadDataFileOfKind">();
  const uint32_t path = BuildDataFileName(kind, argument);
  if (path == 0) return 0;
  const uint32_t slot = DataFileSlot(kind);
  if (kind == kGameDataKind)
    vdk::guest::WriteString(kGameDataPath, vdk::guest::ReadString(path, kPathBufferSize),
                            kPathBufferSize);
  return engine::helpers::LoadFileToBlockSlot(path, slot);
}

uint32_t FormatSoundSetName(uint32_t value) {
  vdk::guest::Enter<"FormatSoundSetName">();
  vdk::crt::Snprintf(kSoundSetNameBuffer, kSoundSetNameSize, kSoundSetNameFormat,
                     {static_cast<int32_t>(value & 0xFF)});
  return kSoundSetNameBuffer;
}

uint32_t FormatNumberedName(uint32_t number) {
  vdk::guest::Enter<"FormatNumberedName">();
  // The first character is the image's own prefix and stays.
  const uint32_t buffer = kNumberedNameBuffer;
  vdk::crt::Snprintf(buffer + 1, kNumberedNameSize - 1, kSoundSetNameFormat,
                     {static_cast<int32_t>(number & 0xFF)});
  return buffer;
}

}  // namespace tavo::resource::level
