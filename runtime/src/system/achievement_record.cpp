// The local achievement record: the unlocks kept in a file under the user data folder.
#include <vdkruntime/system/achievement_manager.h>
#include <vdkruntime/system/services.h>

namespace vdk::system {

std::vector<AchievementUnlock> ParseAchievementRecord(const uint8_t*, size_t) { return {}; }
std::vector<uint8_t> SerializeAchievementRecord(const std::vector<AchievementUnlock>&) {
  return {};
}
void StartAchievementRecord(const std::filesystem::path&, AchievementManager*) {}
void StopAchievementRecord() {}
bool RecordAchievementUnlock(uint32_t) { return false; }
std::vector<AchievementUnlock> RecordedAchievements() { return {}; }
std::string AchievementTitle(uint32_t id) { return "Achievement " + std::to_string(id); }

}  // namespace vdk::system
