// The sound engine's text-file line reader on random files: the input is the file, read through
// the system library's calls from the game data root. Every line the reader delivers must be the
// next line of a plain model of the file (lines end at byte 10 or 13, empty lines are skipped,
// byte 0 is dropped, a line is cut at the reader's limit, the last line needs no line end), and
// nothing may be read or written outside the reader's record and the output string's buffer.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "sound/streams/text_line_reader_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace st = tavo::sound::streams;

constexpr uint32_t kReaderSize = 2108;
constexpr char kGuestName[] = "game:\\banks.txt";

std::vector<std::string> ModelLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte == 10 || byte == 13) {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else if (byte != 0 && line.size() < st::kSoundTextLineLimit) {
      line.push_back(static_cast<char>(byte));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

class LineReaderWorld {
 public:
  LineReaderWorld() : folder_("tavo_line_reader_fuzz_") {
    vdk::files::DataRoots roots;
    roots.game_data = folder_.path();
    vdk::files::FileSystem::Get().Configure(roots);
  }

  void Run(const uint8_t* data, size_t size) {
    {
      std::ofstream file(folder_.path() / "banks.txt", std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const uint32_t reader = vdk::crt::Malloc(kReaderSize);
    const uint32_t out = vdk::crt::Malloc(24);
    const uint32_t name = vdk::crt::Malloc(sizeof(kGuestName));
    FuzzCheck(reader != 0 && out != 0 && name != 0, "blocks for the reader");
    // What a stack frame held before: line ends a careless reader would take for the file's.
    for (uint32_t i = 0; i < kReaderSize; ++i)
      vdk::guest::At<uint8_t>(reader + i) = i % 5 == 0 ? 10 : 'Z';
    vdk::guest::WriteString(name, kGuestName, sizeof(kGuestName));
    st::GuestStdStringInit(out);
    st::kSoundTextFileReaderConstruct(reader, name);

    const std::vector<std::string> expected = ModelLines(data, size);
    size_t delivered = 0;
    // Each line consumes at least one byte, so a reader that delivers more lines than the file
    // has bytes (plus one) never ends.
    for (size_t pass = 0; pass <= size + 1; ++pass) {
      if (st::kSoundTextFileReaderReadLine(reader, out) == 0) break;
      FuzzCheck(delivered < expected.size(), "no more lines than the file holds");
      FuzzCheck(st::ReadGuestStdString(out) == expected[delivered], "the file's next line");
      ++delivered;
      tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    }
    FuzzCheck(delivered == expected.size(), "every line of the file");
    FuzzCheck(st::kSoundTextFileReaderReadLine(reader, out) == 0, "no line after the end");

    st::SoundTextFileReaderDestroy(reader);
    st::GuestStdStringRelease(out);
    vdk::crt::Free(name);
    vdk::crt::Free(out);
    vdk::crt::Free(reader);
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::TempFolder folder_;
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LineReaderWorld world;
  world.Run(data, size);
  return 0;
}
