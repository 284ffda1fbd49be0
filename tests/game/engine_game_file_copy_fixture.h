// The file-copy worker's tests' fixture: the worker's globals at their literal addresses, the
// planted texts the worker reads (exclusion, filter, separator, wildcard, cache volume), the
// delete double recording each path, and the check that a copy left no handle open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/handles.h>

#include "engine/game/game_api.h"
#include "engine/game/loading_frames_internal.h"
#include "frontend/movie/movie_api.h"
#include "platform/files_fixture.h"
#include "resource/level/level_api.h"

namespace tavo::engine::game::test {

inline constexpr uint32_t kWorkerHandle = 0x82875A74;
inline constexpr uint32_t kFilterFlag = 0x82875A78;
inline constexpr uint32_t kSourceHandle = 0x82875A7C;
inline constexpr uint32_t kDestinationHandle = 0x82875A80;
inline constexpr uint32_t kStopRequest = 0x82875A84;
inline constexpr uint32_t kThreadId = 0x82C07EF4;
inline constexpr uint32_t kReadRecord = 0x82C07EE0;
inline constexpr uint32_t kWriteRecord = 0x82C07EC0;
inline constexpr uint32_t kPartialFlag = 0x82C07DA0;
inline constexpr uint32_t kPartialPath = 0x82C07DA4;
inline constexpr uint32_t kDataPath = 0x82C5E640;
// The six source folder texts the worker walks, in the order of the walk.
inline constexpr std::array<uint32_t, 6> kSourceFolderTexts = {0x8200520C, 0x82005200, 0x820051F4,
                                                               0x820051DC, 0x820051C0, 0x820051A8};

// `count` bytes of letters in a repeating pattern, the content of a planted source file.
inline std::string Bytes(size_t count) {
  std::string text(count, '\0');
  for (size_t i = 0; i < count; ++i)
    text[i] = static_cast<char>('a' + (i * 7) % 26);
  return text;
}

class EngineFileCopyFixture : public tavo::test::FilesTest {
 protected:
  // Serves transfers through `executor`, sleeps through `sleep`, plants the worker's texts and
  // registers the delete double; notes the handle count the copies must come back to.
  void SetUpCopies(std::shared_ptr<vdk::files::IoExecutor> executor, void (*sleep)(uint32_t)) {
    vdk::files::FileSystem::Get().SetIoExecutor(std::move(executor));
    tavo::engine::game::SetEngineThreadSleep(sleep);
    PlantString(0x82005198, "skip");  // exclusion text
    PlantString(0x82005190, "keep");  // filter text
    PlantString(0x820051A0, "\\");    // folder separator
    PlantString(0x820051A4, "*");     // search wildcard
    PlantString(0x8200518C, "z:\\");  // cache volume
    InstallRegisteredFunctions();
    RegisterDouble(tavo::resource::level::kDeleteFileOnWritableDrive, [this](uint32_t path) {
      deleted_.push_back(ReadString(path, 256));
      return vdk::files::DeleteFileA(path);
    });
    handles_before_ = vdk::kernel::HandleTable::Get().size();
  }
  void TearDown() override {
    tavo::engine::game::SetEngineThreadSleep(nullptr);
    tavo::test::FilesTest::TearDown();
  }

  // The two data-path markers: the first starts the copies, the second does not.
  void PlantMarkers() {
    PlantString(0x82005224, "tstmark");
    PlantString(0x8200521C, "other");
  }
  void PlantSourceFolders(const std::array<std::string, 6>& folders) {
    for (size_t i = 0; i < folders.size(); ++i)
      PlantString(kSourceFolderTexts[i], folders[i]);
  }
  // The data path the movie module answers.
  void PlantDataPath(const std::string& path) {
    PlantString(kDataPath, path);
    RegisterDouble(tavo::frontend::movie::kGetDataPathBuffer, [] { return kDataPath; });
  }

  // No copy handle, no transfer handle, no partial copy marked and no handle left open.
  void ExpectNoCopyHandles() {
    EXPECT_EQ(ReadU32(kSourceHandle), 0u);
    EXPECT_EQ(ReadU32(kDestinationHandle), 0u);
    EXPECT_EQ(ReadU32(kReadRecord + 16), 0u);
    EXPECT_EQ(ReadU32(kWriteRecord + 16), 0u);
    EXPECT_EQ(ReadU32(kPartialFlag), 0u);
    EXPECT_EQ(vdk::kernel::HandleTable::Get().size(), handles_before_);
  }

  std::vector<std::string> deleted_;
  size_t handles_before_ = 0;
};

}  // namespace tavo::engine::game::test
