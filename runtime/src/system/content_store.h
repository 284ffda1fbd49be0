// The saved-game folders behind the content exports (content_store.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vdkruntime/system/content.h>

namespace vdk::system {

// A file name a content folder may have: 1 to 41 characters, none a folder name refuses.
bool IsContentFileName(std::string_view name);

struct ListedContent {
  std::string file_name;
  std::u16string display_name;  // at most 127 units
};
// The saved-game contents, in file-name order (bounded: hostile folders list what is valid).
std::vector<ListedContent> ListSavedGames();
bool SavedGameExists(std::string_view file_name);

// OpenStage and CloseStage results.
inline constexpr uint32_t kStageOk = 0;
inline constexpr uint32_t kStageNoDevice = 1;
inline constexpr uint32_t kStageBusy = 2;      // the root or the content is mounted already
inline constexpr uint32_t kStageBadRoot = 3;   // the mapper refused the root name
inline constexpr uint32_t kStageFailed = 4;    // a copy, write, sync or swap failed
inline constexpr uint32_t kStageNotMounted = 5;

// Mounts root on a fresh stage of the content, with the committed files copied in when
// copy_previous is set.
uint32_t OpenStage(std::string_view root, std::string_view file_name,
                   std::u16string display_name, bool copy_previous);
// Mounts root read-only on the committed folder of an existing content: nothing is copied, and
// the close commits nothing unless an open that may write staged it meanwhile
// (PrepareContentWrite). kStageFailed when the content is not there.
uint32_t OpenCommitted(std::string_view root, std::string_view file_name,
                       std::u16string display_name);
// Unmounts root and commits its stage (kStageOk) or discards it (kStageFailed); a mount that was
// never staged just goes (kStageOk).
uint32_t CloseStage(std::string_view root);

// The device's space now: the test value, else the host's; nullopt without a user data folder.
std::optional<DeviceSpace> DeviceSpaceNow();

}  // namespace vdk::system
