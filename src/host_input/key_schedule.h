// Key schedule files: one timed key press or release per line, "<ms> <scancode> <down>", read as
// the file is written when followed.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::host_input {

struct ScheduledKey {
  uint32_t planned_ms;  // after the schedule started, not after the previous line
  uint32_t scancode;    // SDL scancode (USB HID keyboard usage id)
  uint32_t down;        // 0 releases the key, any other value presses it
};

// Three unsigned decimal numbers, each after optional white space and an optional '+'; anything
// after the third is ignored. Nothing when the line does not start so, when a number does not
// fit 32 bits, or when the scancode is not one SDL knows (SDL_NUM_SCANCODES and above).
std::optional<ScheduledKey> ParseScheduleLine(std::string_view line);

// Reads a schedule file line by line. Without follow mode the file is read once to its end, a
// last line without a line feed included. In follow mode the end of the file is not the end of
// the schedule: a line is used only once its line feed is there, and a file that cannot be opened
// yet is opened again on the next read.
class KeyScheduleReader {
 public:
  enum class Status {
    kKey,   // the next key of the schedule
    kWait,  // follow mode: nothing complete to read yet; try again later
    kEnd,   // without follow mode: the file is read (or could not be opened)
  };

  KeyScheduleReader(std::string path, bool follow);

  // The next line that parses, skipping those that do not.
  Status Next(ScheduledKey& key);

 private:
  std::string path_;
  bool follow_;
  std::ifstream file_;
};

}  // namespace tavo::host_input
