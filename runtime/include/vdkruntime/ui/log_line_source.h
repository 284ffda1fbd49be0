// Recent log lines as the console overlay reads them; the log capture sink provides them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vdk::ui {

struct CapturedLogLine {
  int level = 2;  // spdlog level: trace 0 to critical 5
  std::string logger;
  std::string line;
};

class LogLineSource {
 public:
  virtual ~LogLineSource() = default;
  // Lines captured since creation; changes whenever a line arrives.
  virtual uint64_t total_captured() const = 0;
  // The most recent lines, oldest first, replacing the vector's contents. Any thread.
  virtual void CopyRecentLines(std::vector<CapturedLogLine>& lines) const = 0;
};

}  // namespace vdk::ui
