// Key schedule lines and the file reader with its follow mode.
#include "host_input/key_schedule.h"

#include <charconv>

#include <SDL.h>

namespace tavo::host_input {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One number as "%u" reads it from the front of text; the text then starts after it.
std::optional<uint32_t> TakeNumber(std::string_view& text) {
  size_t at = 0;
  while (at < text.size() && IsSpace(text[at]))
    ++at;
  if (at < text.size() && text[at] == '+') ++at;
  uint32_t value = 0;
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc() || end == first) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

}  // namespace

std::optional<ScheduledKey> ParseScheduleLine(std::string_view line) {
  const std::optional<uint32_t> planned_ms = TakeNumber(line);
  if (!planned_ms) return std::nullopt;
  const std::optional<uint32_t> scancode = TakeNumber(line);
  if (!scancode || *scancode >= SDL_NUM_SCANCODES) return std::nullopt;
  const std::optional<uint32_t> down = TakeNumber(line);
  if (!down) return std::nullopt;
  return ScheduledKey{*planned_ms, *scancode, *down};
}

KeyScheduleReader::KeyScheduleReader(std::string path, bool follow)
    : path_(std::move(path)), follow_(follow), file_(path_) {}

KeyScheduleReader::Status KeyScheduleReader::Next(ScheduledKey& key) {
  while (true) {
    if (!file_.is_open()) {
      if (!follow_) return Status::kEnd;
      file_.open(path_);
      if (!file_.is_open()) return Status::kWait;
    }
    const std::streampos line_start = file_.tellg();
    std::string line;
    std::getline(file_, line);
    const bool nothing_read = file_.fail();
    // A line cut off by the end of the file may still be being written.
    const bool unfinished = file_.eof();
    if (nothing_read || (follow_ && unfinished)) {
      if (!follow_) return Status::kEnd;
      file_.clear();
      file_.seekg(line_start);
      return Status::kWait;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const std::optional<ScheduledKey> parsed = ParseScheduleLine(line)) {
      key = *parsed;
      return Status::kKey;
    }
  }
}

}  // namespace tavo::host_input
