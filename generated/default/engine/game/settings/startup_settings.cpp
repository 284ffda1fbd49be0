// The values module initialisation and the boot routines read from the start-up settings file,
// the start level the launch string's level option names, and the volume name.
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/scan.h>
#include <vdkruntime/files/exports_files.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/settings/startup_settings_records.h"
#include "frontend/movie/movie_api.h"
#include "render/core/core_api.h"
#include "resource/image/image_codec_records.h"
#include "resource/image/image_records.h"

namespace tavo::engine::game {
namespace {

// Reads start-up values out of a settings file, the launch string and the volume, and keeps them
// in fixed globals whose address or value the getters hand back. Both folder getters and both
// level getters go through a shared helper that rebuilds the file path for each read; folders are
// read on every call, while the level values are cached behind a "not read" marker. The start
// level takes another path: the launch string is searched for the level option, the text after it
// is scanned into a bounded buffer, and the result is copied into the engine state block.
constexpr uint32_t kPathBytes = 256;
constexpr auto kRendererFolderDefault = resource::image::kEmptyString;
constexpr auto kLevelOptionScanFormat = resource::image::kPathFormatName;
constexpr auto kStartLevelName =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, start_level_name));

struct SettingsLocals {
  vdk::be_u8 section[kStartupSectionCopyBytes + 1];  // always terminated
  vdk::be_u8 path[kPathBytes];
};

// GetProfileString into the folder buffer, with the section copied into a local buffer.
uint32_t ReadRendererFolder(uint32_t key, uint32_t buffer) {
  vdk::guest::StackLocal<SettingsLocals> locals;
  const uint32_t section = vdk::guest::AddressOf(&locals->section);
  const uint32_t path = vdk::guest::AddressOf(&locals->path);
  vdk::crt::Memcpy(section, kStartupSection, kStartupSectionCopyBytes);
  kBuildRootedPath(path);
  GetProfileString(section, key, kRendererFolderDefault, buffer, kRendererFolderBytes, path);
  return buffer;
}

// Nothing is cached here; the callers compare their global with its marker first, so the path is
// built and the file read only while that marker is present.
int32_t ReadLevelSetting(uint32_t key, int32_t default_value) {
  vdk::guest::StackLocal<SettingsLocals> locals;
  const uint32_t path = vdk::guest::AddressOf(&locals->path);
  kBuildRootedPath(path);
  return GetProfileInt(kStartupSection, key, default_value, path);
}

// The scan format with a width that keeps the scanned name inside the 40-byte buffer: the image's
// format with 39 put after a '%' that has no width of its own.
struct ScanLocals {
  vdk::be_u8 name[kLevelOptionBufferBytes];
  vdk::be_u8 format[24];
};

// Only the first conversion gets a width: "%s" becomes "%39s", while "%5s" stays as it is. At most
// 16 characters are read and two digits added, so the result and its terminator (19 bytes) fit the
// 24-byte format buffer.
std::string BoundedScanFormat() {
  const std::string format = vdk::guest::ReadString(kLevelOptionScanFormat, 16);
  std::string bounded;
  bool widened = false;
  for (size_t i = 0; i < format.size(); ++i) {
    bounded.push_back(format[i]);
    if (!widened && format[i] == '%' && i + 1 < format.size() && format[i + 1] != '%' &&
        !(format[i + 1] >= '0' && format[i + 1] <= '9')) {
      bounded += std::to_string(kLevelOptionBufferBytes - 1);
      widened = true;
    }
  }
  return bounded;
}

}  // namespace

// True means the option text was found, not that a name was scanned: the scan result is not
// checked.
bool ReadLevelOption() {
  const uint32_t launch = kGetLaunchString();
  if (launch == 0) return false;
  const uint32_t found = vdk::crt::Strstr(launch, kLevelOptionText);
  if (found == 0) return false;
  vdk::guest::StackLocal<ScanLocals> locals;
  const uint32_t name = vdk::guest::AddressOf(&locals->name);
  const uint32_t format = vdk::guest::AddressOf(&locals->format);
  // Seeds the buffer before the scan, so a scan that matches nothing still leaves defined leading
  // bytes to store.
  vdk::crt::Memcpy(name, kLevelOptionInitialBytes, 2);
  vdk::guest::WriteString(format, BoundedScanFormat(), sizeof(ScanLocals::format));
  // The option's own length when the launch string ends inside it.
  const uint32_t skip = vdk::crt::Strnlen(found, kLevelOptionLength);
  vdk::crt::Sscanf(found + skip, format, {name});
  locals->name[kLevelOptionBufferBytes - 1] = 0;
  SetStartLevelName(name);
  return true;
}

void SetStartLevelName(uint32_t name) {
  vdk::guest::Enter(kSetStartLevelName);
  // At most 29 characters and the terminator: a longer name is cut.
  vdk::guest::WriteString(kStartLevelName.address(),
                          vdk::guest::ReadString(name, kLevelNameFieldBytes - 1),
                          kLevelNameFieldBytes);
}
VDK_GUEST_FUNCTION(kSetStartLevelName, SetStartLevelName);

// Searches the launch string again on each call. Without the option, the name stored earlier is
// returned unchanged, and the level-option flag is not touched either way.
uint32_t GetStartLevelName() {
  vdk::guest::Enter(kGetStartLevelName);
  ReadLevelOption();
  return kStartLevelName.address();
}
VDK_GUEST_FUNCTION(kGetStartLevelName, GetStartLevelName);

void ApplyLevelOption() {
  vdk::guest::Enter(kApplyLevelOption);
  *kLevelOptionFlag = 0;
  // The flag was cleared just before, so a repeated call without the option cannot leave an old 1
  // behind. The renderer check that follows runs in both cases.
  if (ReadLevelOption()) *kLevelOptionFlag = 1;
  render::core::kRendererRunCheck();
}
VDK_GUEST_FUNCTION(kApplyLevelOption, ApplyLevelOption);

uint32_t GetRendererFolderA() {
  vdk::guest::Enter(kGetRendererFolderA);
  return ReadRendererFolder(kRendererFolderAKey, kRendererFolderA.address());
}
VDK_GUEST_FUNCTION(kGetRendererFolderA, GetRendererFolderA);

uint32_t GetRendererFolderB() {
  vdk::guest::Enter(kGetRendererFolderB);
  return ReadRendererFolder(kRendererFolderBKey, kRendererFolderB.address());
}
VDK_GUEST_FUNCTION(kGetRendererFolderB, GetRendererFolderB);

int32_t GetLevelSettingA() {
  vdk::guest::Enter(kGetLevelSettingA);
  // A value of -1 in the file equals the marker, so it is returned but read again next time; the
  // default of 1 is cached normally.
  if (*kLevelSettingA == kLevelSettingANotRead) {
    *kLevelSettingA = ReadLevelSetting(kLevelSettingAKey, kLevelSettingADefault);
  }
  return *kLevelSettingA;
}
VDK_GUEST_FUNCTION(kGetLevelSettingA, GetLevelSettingA);

int32_t GetLevelSettingB() {
  vdk::guest::Enter(kGetLevelSettingB);
  // The marker is -2 because -1 is this setting's default: a missing key caches -1 and is not
  // looked up again.
  if (*kLevelSettingB == kLevelSettingBNotRead) {
    *kLevelSettingB = ReadLevelSetting(kLevelSettingBKey, kLevelSettingBDefault);
  }
  return *kLevelSettingB;
}
VDK_GUEST_FUNCTION(kGetLevelSettingB, GetLevelSettingB);

int32_t LoadStartupSettings() {
  vdk::guest::Enter(kLoadStartupSettings);
  {
    vdk::guest::StackLocal<vdk::be_u8[kStartupDataFileNameBytes + 1]> name;
    vdk::crt::Memcpy(name.address(), kStartupDataFileName, kStartupDataFileNameBytes);
    frontend::movie::kBuildDataFilePath(name.address());
  }
  // Called for its effect on the cache; its value is dropped and only setting B is returned.
  GetLevelSettingA();
  return GetLevelSettingB();
}
VDK_GUEST_FUNCTION(kLoadStartupSettings, LoadStartupSettings);

uint32_t GetVolumeName() {
  vdk::guest::Enter(kGetVolumeName);
  *kVolumeNameBuffer = 0;
  // The call's result is ignored. The buffer's first byte was zeroed beforehand, so a call that
  // writes nothing yields an empty name instead of the previous one.
  vdk::files::GetVolumeInformationA(kVolumeRootPath, kVolumeNameBuffer.address(), kVolumeNameBytes,
                                    {}, {}, {}, 0, 0);
  return kVolumeNameBuffer.address();
}
VDK_GUEST_FUNCTION(kGetVolumeName, GetVolumeName);

}  // namespace tavo::engine::game
