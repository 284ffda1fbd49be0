// Set-up routines of the engine boot: the data-folder paths, the sound system start, the static
// table check and the two auxiliary paths nobody keeps.
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/boot/boot_routines_records.h"
#include "engine/game/engine_errors_internal.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_records.h"
#include "frontend/movie/movie_api.h"
#include "motion/animation/small_routines/small_routines_api.h"
#include "render/core/core_api.h"
#include "script/errors/errors_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::game {
namespace {

// Supplies the boot with its data folder paths, the sound start and a table check. Most folder
// paths are built the same way: the data path and a folder name are joined in a guest stack
// buffer, whose address goes to a setter. SetUpDataFolders fixes the order of the setters and runs
// the auxiliary paths and the texture archive calls between them.
constexpr uint32_t kPathBytes = 256;
constexpr uint16_t kErrorStaticTable = 21;
constexpr auto kGameLanguage =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, game_language));

// Reads the guest buffer afresh on each call, so every folder path uses the data path as it is at
// that moment.
std::string DataPath() {
  return vdk::guest::ReadString(frontend::movie::kGetDataPathBuffer(), kPathBytes - 1);
}

// The data path followed by the folder name, in a 256-byte local buffer (cut to fit), handed to
// the setter.
template <typename Setter>
void SetFolderPath(Setter setter, uint32_t folder_name) {
  vdk::guest::StackLocal<vdk::be_u8[kPathBytes]> path;
  // Each part may have up to 255 characters, so the joined text can exceed the buffer before it is
  // cut.
  vdk::guest::WriteString(
      path.address(), DataPath() + vdk::guest::ReadString(folder_name, kPathBytes - 1), kPathBytes);
  // The buffer ends with this function, so its address is good only while the setter runs.
  setter(path.address());
}

}  // namespace

// Both paths use one buffer, the second overwriting the first. The discard routine is called
// without arguments after each.
void PrepareAuxiliaryPaths() {
  vdk::guest::Enter(kPrepareAuxiliaryPaths);
  vdk::guest::StackLocal<vdk::be_u8[kPathBytes]> path;
  std::string first = vdk::guest::ReadString(kAuxiliaryPathText, kPathBytes - 1);
  if (first.empty()) first = vdk::guest::ReadString(kFolderSeparatorText, kPathBytes - 1);
  vdk::guest::WriteString(path.address(), first, kPathBytes);
  motion::animation::kDiscardPath();
  vdk::crt::Snprintf(path.address(), kPathBytes, kAuxiliaryPathFormat,
                     {frontend::movie::kGetDataPathBuffer(), kAuxiliaryPathName});
  motion::animation::kDiscardPath();
}
VDK_GUEST_FUNCTION(kPrepareAuxiliaryPaths, PrepareAuxiliaryPaths);

void SetUpDataFolders() {
  vdk::guest::Enter(kSetUpDataFolders);
  namespace movie = frontend::movie;
  // Set before the first SetFolderPath call, which reads the data path.
  movie::kSetDataRootName(kDataRootName);
  SetFolderPath(movie::kSetDataFolderA, kDataFolderNameA);
  SetFolderPath(movie::kSetDataFolderB, kDataFolderNameB);
  PrepareAuxiliaryPaths();
  SetFolderPath(movie::kSetDataFolderC, kDataFolderNameC);
  GetRendererFolderA();
  render::core::kCloseTextureArchive();
  GetRendererFolderB();
  render::core::kClearTextureArchive();
  SetFolderPath(movie::kSetDataFolderD, kDataFolderNameD);
  {
    // This setter's text is copied as it stands, without the data path in front, and the inner
    // scope ends the buffer right after the call.
    vdk::guest::StackLocal<vdk::be_u8[kDataFolderFixedPathBytes + 1]> fixed;
    vdk::crt::Memcpy(fixed.address(), kDataFolderFixedPathE, kDataFolderFixedPathBytes);
    movie::kSetDataFolderE(fixed.address());
  }
  SetFolderPath(movie::kSetDataFolderF, kDataFolderNameF);
  SetFolderPath(movie::kSetDataFolderG, kDataFolderNameG);
  SetFolderPath(movie::kSetDataFolderH, kDataFolderNameH);
}
VDK_GUEST_FUNCTION(kSetUpDataFolders, SetUpDataFolders);

void StartSoundSystem() {
  vdk::guest::Enter(kStartSoundSystem);
  {
    // The engine start is handed a 16-byte area whose contents are not read here afterwards.
    vdk::guest::StackLocal<vdk::be_u8[16]> unused;
    sound::api::kInitSoundEngine(unused.address());
  }
  sound::api::kSoundEngineNoOpA(0);
  // Follows the engine start, which has to come first for the path and language to reach a running
  // engine.
  sound::api::kSetSoundDataPathAndLanguage(kSoundDataFolderName);
}
VDK_GUEST_FUNCTION(kStartSoundSystem, StartSoundSystem);

void VerifyStaticTable() {
  vdk::guest::Enter(kVerifyStaticTable);
  // Word i must hold i + 1, so the word at index 3 must be 4. The first mismatch raises the error
  // and ends the check, so one run raises it at most once.
  for (uint32_t i = 0; i < kStaticTableWords; ++i) {
    if (kStaticTable[i] != i + 1) {
      RaiseEngineError(kErrorStaticTable);
      return;
    }
  }
}
VDK_GUEST_FUNCTION(kVerifyStaticTable, VerifyStaticTable);

uint8_t GetGameLanguage() {
  vdk::guest::Enter(kGetGameLanguage);
  return *kGameLanguage;
}
VDK_GUEST_FUNCTION(kGetGameLanguage, GetGameLanguage);

}  // namespace tavo::engine::game
