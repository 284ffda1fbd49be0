// The scripted-input file (key schedule): its lines, and the file reader with and without its
// follow mode, over any bytes.
#include <algorithm>
#include <string_view>

#include <SDL.h>

#include "fuzz_files.h"
#include "host_input/key_schedule.h"

// Splits the bytes into lines and parses each one directly, then reads the same bytes back from a
// file, once per mode, with the direct counts as upper bounds on what the reader may return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo::host_input;
  using tavo::fuzz::FuzzCheck;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  size_t lines = 0;
  size_t keys = 0;
  // The bound is inclusive so the text after a last line feed counts as a line: "a\n" gives 2
  // lines, empty input 1.
  for (size_t start = 0; start <= text.size(); ++lines) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (const auto key = ParseScheduleLine(text.substr(start, end - start))) {
      FuzzCheck(key->scancode < SDL_NUM_SCANCODES, "a known scancode");
      ++keys;
    }
    start = end + 1;
  }

  const tavo::fuzz::MemoryFile file(data, size);
  for (const bool follow : {false, true}) {
    KeyScheduleReader reader(file.path().string(), follow);
    ScheduledKey key{};
    size_t read = 0;
    KeyScheduleReader::Status status;
    while ((status = reader.Next(key)) == KeyScheduleReader::Status::kKey) {
      FuzzCheck(key.scancode < SDL_NUM_SCANCODES, "a known scancode");
      // Also stops a reader that hands out the same key forever.
      FuzzCheck(++read <= lines, "at most one key a line");
    }
    FuzzCheck(
        status == (follow ? KeyScheduleReader::Status::kWait : KeyScheduleReader::Status::kEnd),
        "the file ends as its mode says");
    // The follow pass is held only to the line count above.
    FuzzCheck(follow || read <= keys, "no key the line parser refused");
  }
  return 0;
}
