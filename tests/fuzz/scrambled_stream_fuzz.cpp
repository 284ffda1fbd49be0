// The scrambled record stream's reader on any file: it decodes into a buffer that grows in steps
// of 1,024 bytes and never holds more than 127 bytes a byte of the file, reads in chunks of any
// size stop at the decoded data and deliver it all, no destination is written past what a read
// returns, the end frees the buffer; inputs whose first byte is odd are also written as a buffer
// and read back unchanged. The guest heap is in checking mode and every block is freed at the end.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/menus/scrambled_stream_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_files.h"
#include "fuzz_target.h"

namespace {

namespace menus = tavo::frontend::menus;
using tavo::fuzz::FuzzCheck;

constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kScratchSize = 0x40000;
constexpr uint32_t kPath = kScratch;
constexpr uint32_t kReadMode = kScratch + 0x40;
constexpr uint32_t kWriteMode = kScratch + 0x50;
constexpr uint32_t kOut = kScratch + 0x100;     // read destinations, 0x100 bytes and a guard
constexpr uint32_t kGuard = kOut + 0x100;
constexpr uint32_t kData = kScratch + 0x1000;  // the buffer written
constexpr uint8_t kGuardByte = 0xA5;

class ScrambledWorld : tavo::fuzz::CheckedGuestWorld {
 public:
  ScrambledWorld() : CheckedGuestWorld(32) {
    FuzzCheck(guest_.memory().Commit(kScratch, kScratchSize), "the scratch region");
    vdk::guest::WriteString(kPath, "z:\\stream.bin", 0x40);
    vdk::guest::WriteString(kReadMode, "rb", 0x10);
    vdk::guest::WriteString(kWriteMode, "wb", 0x10);
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game";
    roots.user_data = top_.path() / "user";
    roots.cache = top_.path() / "cache";
    for (const auto& folder : {roots.game_data, roots.user_data, roots.cache / "utility"})
      std::filesystem::create_directories(folder);
    vdk::files::FileSystem::Get().Configure(roots);
    FuzzCheck(vdk::files::FileSystem::Get().MountUtilityDrive() == vdk::files::kStatusSuccess,
              "the utility drive");
  }
  ~ScrambledWorld() { vdk::files::FileSystem::Get().Configure({}); }
  ScrambledWorld(const ScrambledWorld&) = delete;
  ScrambledWorld& operator=(const ScrambledWorld&) = delete;

  void Run(const uint8_t* data, size_t size) {
    const size_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
    std::ofstream(top_.path() / "cache/utility/stream.bin", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ReadBack(data, size, size);
    if (size > 0 && (data[0] & 1) != 0 && size <= kScratchSize - 0x1000) {
      for (size_t k = 0; k < size; ++k)
        vdk::mem::Store8(guest_.base(), kData + static_cast<uint32_t>(k), data[k]);
      FuzzCheck(menus::BeginScrambledWrite() == 1, "a buffer");
      // In two appends, the first of whole pairs.
      const auto half = static_cast<uint32_t>(size / 4);
      FuzzCheck(menus::AppendScrambled(kData, 2, half) == 1, "the first append");
      const auto left = static_cast<uint32_t>(size) - 2 * half;
      FuzzCheck(menus::AppendScrambled(kData + 2 * half, 1, left) == 1, "the second append");
      const uint32_t file = vdk::files::Fopen(kPath, kWriteMode);
      FuzzCheck(file != 0, "the file opens for writing");
      FuzzCheck(menus::FlushScrambled(file) == 1, "the flush writes");
      vdk::files::Fclose(file);
      ReadBack(data, size, 0);
    }
    FuzzCheck(vdk::heap::ProcessHeap()->Stats().live_blocks == live, "every block is freed");
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  // Loads the file and reads it all in chunks; expected: the bytes the decoded data must equal
  // (for a file written from them), else null; file_size the input's size when it is the file.
  void ReadBack(const uint8_t* expected, size_t size, size_t file_size) {
    const uint32_t file = vdk::files::Fopen(kPath, kReadMode);
    FuzzCheck(file != 0, "the file opens");
    const uint32_t whole = menus::LoadScrambled(file);
    vdk::files::Fclose(file);
    const auto state = menus::kScrambledStream;
    const uint32_t length = state->length;
    FuzzCheck(state->used == 0, "reads start at the beginning");
    FuzzCheck(length <= state->capacity, "the decoded data fit the buffer");
    FuzzCheck(state->capacity % menus::kScrambledBufferStep == 0, "the buffer grows by steps");
    if (file_size != 0)
      FuzzCheck(length <= 127ull * file_size, "at most 127 bytes a byte of the file");
    else
      FuzzCheck(whole == 1 && length == size, "a written buffer reads back whole");
    // Chunks of 1 to 16 elements of 1 to 16 bytes until one does not fit, then the rest bytewise.
    uint32_t total = 0;
    for (uint32_t chunk = 1;; ++chunk) {
      const uint32_t element = chunk % 16 + 1;
      const uint32_t count = (chunk * 7) % 16 + 1;
      const uint32_t got = Read(element, count, expected, total, file_size == 0);
      total += got * element;
      FuzzCheck(total <= length, "no read past the decoded data");
      if (got == 0) break;
    }
    FuzzCheck(length - total < 16, "a chunk that does not fit leaves less than itself");
    total += Read(1, 16, expected, total, file_size == 0);
    FuzzCheck(total == length, "every decoded byte is read");
    FuzzCheck(menus::ReadScrambled(kOut, 1, 1) == 0, "nothing after the end");
    menus::EndScrambled();
    FuzzCheck(state->buffer == 0 && state->capacity == 0 && state->length == 0, "ended");
  }

  // One read into the guarded destination; what it wrote is checked against the expected bytes.
  uint32_t Read(uint32_t element, uint32_t count, const uint8_t* expected, uint32_t at,
                bool compare) {
    uint8_t* const base = guest_.base();
    for (uint32_t a = kOut; a < kGuard + 16; ++a)
      vdk::mem::Store8(base, a, kGuardByte);
    const uint32_t got = menus::ReadScrambled(kOut, element, count);
    FuzzCheck(got <= count, "no more elements than asked");
    for (uint32_t a = kOut + got * element; a < kGuard + 16; ++a)
      FuzzCheck(vdk::mem::Load8(base, a) == kGuardByte, "nothing written past the read");
    for (uint32_t k = 0; compare && k < got * element; ++k)
      FuzzCheck(vdk::mem::Load8(base, kOut + k) == expected[at + k], "the bytes written");
    return got;
  }

  tavo::fuzz::TempFolder top_{"scrambled_stream_"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<ScrambledWorld>(data, size);
}
