// One unlocked achievement, as the achievement manager reports it and the toast shows it.
#pragma once

#include <cstdint>
#include <string>

namespace vdk::ui {

struct AchievementNotification {
  uint32_t id = 0;
  std::string title;
  std::string description;
  uint32_t gamerscore = 0;
};

}  // namespace vdk::ui
