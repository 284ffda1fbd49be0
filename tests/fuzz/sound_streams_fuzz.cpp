// The sound engine's streams under the codec: random data and a random sequence
// of reads (words, ids, bools, bytes, elements, vectors, strings) and seeks
// through the memory stream, a file stream over a section of the data planted
// as a file of the game data root (opened through the path mapper and the
// open-file cache), or a sub-stream window over either. Every read stays
// inside the stream and raw bytes are the data's bytes at the stream's place;
// a read that comes up short fails the stream and yields 0 (an empty string),
// and the failure sticks until the stream is destroyed. Sound blocks come from
// the checking heap and are all freed by the end of a run.
#include <algorithm>
#include <cstdint>
#include <fstream>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>

#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_sound_memory_stream.h"
#include "fuzz_target.h"
#include "image_constants.h"
#include "sound/framework/framework_api.h"
#include "sound/streams/streams_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace streams = tavo::sound::streams;
namespace framework = tavo::sound::framework;
using vdk::guest::At;

// The input: the stream classes (bit 0 a sub-stream window, bit 1 the parent
// is a file stream, bit 2 its section start is taken as it is, else within the
// data), swap flag, window start and length (big-endian words; for a file
// parent also its section start and length), the number of operation bytes;
// then the operations, then the stream's data (the file's bytes).
constexpr size_t kHeaderBytes = 11;
constexpr uint32_t kMaxOperations = 64;

// Guest cells (share G's block): the parent and window streams, the destination
// record, the shared empty text.
constexpr uint32_t kParent = 0x82C01800;
constexpr uint32_t kWindow = 0x82C01840;
constexpr uint32_t kCell = 0x82C01880;    // 16 bytes
constexpr uint32_t kString = 0x82C018A0;  // a SoundString
constexpr uint32_t kEmptyText = 0x82C018B0;
constexpr uint32_t kPath = 0x82C018C0;  // 32 bytes
constexpr char kGuestPath[] = "game:\\Sound\\DATA.bin";

uint32_t Word(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
void Put(uint32_t address, uint32_t value) {
  At<vdk::be_u32>(address) = value;
}

class SoundStreamsWorld {
 public:
  SoundStreamsWorld() {
    uint8_t* base = world_.base();
    tavo::fuzz::InstallFuzzSoundAllocator(base);
    // The image's tables of the three classes and the shared empty text.
    tavo::fuzz::InstallFuzzSoundMemoryStream(kEmptyText);
    tavo::fuzz::PlantSoundSubStreamTables();
    tavo::fuzz::PlantSoundFileStreamTables();
    vdk::guest::WriteString(kPath, kGuestPath, sizeof(kGuestPath));
    vdk::guest::WriteString(tavo::image::kReadModeText, "rb", 3);
    std::filesystem::create_directories(folder_.path() / "sound");
    vdk::files::DataRoots roots;
    roots.game_data = folder_.path();
    vdk::files::FileSystem::Get().Configure(roots);
    // The open-file cache keeps nothing (capacity 0 in this image): a released
    // file is closed and its record freed. Its lock lives for the process.
    streams::InitSoundFileCacheLock();
    // The configuration lives for the whole process, as in the game (its map
    // head stays).
    config_ = streams::kGetSerialConfig();
    kept_blocks_.Note();
  }

  void Run(const uint8_t* input, size_t size) {
    blocks_.Begin();
    if (size >= kHeaderBytes) Operate(input, size);
    kept_blocks_.CheckRunFreed();
    blocks_.End();
  }

 private:
  void Operate(const uint8_t* input, size_t size) {
    const bool windowed = (input[0] & 1) != 0;
    const bool file_parent = (input[0] & 2) != 0;
    const bool raw_section = (input[0] & 4) != 0;
    const uint8_t swap = input[1] & 1;
    const uint32_t window_start = Word(input + 2);
    const uint32_t window_field = Word(input + 6);
    const size_t operations = std::min<size_t>({input[10], kMaxOperations, size - kHeaderBytes});
    const uint8_t* ops = input + kHeaderBytes;
    const uint8_t* bytes = ops + operations;
    const auto data_size = static_cast<uint32_t>(size - kHeaderBytes - operations);

    streams::kSerialConfigSetSwapFlag(config_, swap);

    // The parent: a memory stream over the data, or a file stream over a
    // section of the data planted as a file. origin: the data offset of the
    // parent's position 0.
    uint64_t origin = 0;
    uint32_t limit = data_size;
    if (file_parent) {
      {
        std::ofstream file(folder_.path() / "sound" / "data.bin",
                           std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(data_size));
      }
      // A section may start or end past the file's end; a raw one anywhere.
      const uint32_t start = raw_section ? window_start : window_start % (data_size + 9);
      const uint32_t length = raw_section ? window_field : window_field % (data_size + 17);
      streams::kSoundFileStreamConstruct(kParent, kPath, start, length, 1);
      FuzzCheck(At<vdk::be_u32>(kParent + 8) != 0, "the planted file opens");
      origin = start;
      limit = length;
    } else {
      const uint32_t data = blocks_.Block(data_size);
      for (uint32_t i = 0; i < data_size; ++i)
        At<uint8_t>(data + i) = bytes[i];
      streams::kSoundMemoryStreamConstruct(kParent, data, data_size, 1);
    }
    uint32_t stream = kParent;
    // A window may reach a little past the parent's end.
    const uint32_t window_length = window_field % (data_size + 17);
    if (windowed) {
      streams::StreamSeek(kParent, static_cast<int32_t>(window_start % (data_size + 1)),
                          streams::kStreamOriginStart);
      origin += static_cast<uint32_t>(streams::StreamTell(kParent));
      streams::kSoundSubStreamConstruct(kWindow, kParent, window_length, 1);
      stream = kWindow;
      limit = window_length;
    }
    Put(kString, kEmptyText);

    bool failed = false;
    for (size_t i = 0; i < operations; ++i) {
      const uint8_t op = ops[i];
      const bool before = streams::StreamFailed(stream);
      FuzzCheck(before == failed, "the failure sticks");
      const int32_t at = streams::StreamTell(stream);
      At<vdk::be_u64>(kCell) = 0xEEEEEEEEEEEEEEEEull;
      At<vdk::be_u64>(kCell + 8) = 0xEEEEEEEEEEEEEEEEull;
      uint32_t value_bytes = 0;  // the bytes of kCell that must be 0 after a short read
      bool raw = false;          // the bytes are the data's as stored
      switch (op & 7) {
        case 0:
          streams::kStreamReadU32(stream, kCell);
          value_bytes = 4;
          break;
        case 1:
          streams::kStreamReadU64(kCell, stream);
          value_bytes = 8;
          break;
        case 2:
          streams::kStreamReadBool(stream, kCell);
          value_bytes = 1;
          break;
        case 3:
          streams::kStreamReadU8(stream, kCell);
          value_bytes = 1;
          raw = true;
          break;
        case 4:
          streams::kSoundStreamReadElement(stream, kCell, 1 + (op >> 4));
          value_bytes = 1 + (op >> 4);
          raw = true;
          break;
        case 5:
          streams::kStreamReadVector3(kCell, stream);
          break;
        case 6:
          streams::kStreamReadString(stream, kString);
          break;
        default:
          streams::StreamSeek(stream, static_cast<int8_t>(op) >> 3, (op >> 3) & 3);
          break;
      }
      const bool after = streams::StreamFailed(stream);
      FuzzCheck(!before || after, "a failed stream stays failed");
      if (after && !before) {
        for (uint32_t b = 0; b < value_bytes; ++b)
          FuzzCheck(At<uint8_t>(kCell + b) == 0, "a short read yields 0");
        if ((op & 7) == 6) FuzzCheck(At<vdk::be_u32>(kString) == kEmptyText, "an empty string");
      } else if (!after && raw) {
        for (uint32_t b = 0; b < value_bytes; ++b) {
          const uint64_t offset = origin + static_cast<uint32_t>(at) + b;
          FuzzCheck(offset < data_size, "the bytes read lie in the data");
          FuzzCheck(At<uint8_t>(kCell + b) == bytes[offset],
                    "the data's bytes at the stream's place");
        }
      }
      failed = after;
      const int32_t position = streams::StreamTell(stream);
      FuzzCheck(position >= 0 && static_cast<uint32_t>(position) <= limit,
                "the position stays inside the stream");
    }

    const uint32_t text = At<vdk::be_u32>(kString);
    if (text != kEmptyText) framework::kSoundFree(text);
    if (windowed) {
      streams::StreamDelete(kWindow, 0);
      FuzzCheck(!streams::StreamFailed(kWindow), "destruction clears the failure");
    }
    if (file_parent) {
      streams::StreamDelete(kParent, 0);
    } else {
      streams::kSoundMemoryStreamDestruct(kParent);
    }
    FuzzCheck(!streams::StreamFailed(kParent), "destruction clears the failure");
  }

  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::TempFolder folder_{"tavo_sound_streams_fuzz_"};
  tavo::fuzz::RunBlocks blocks_;
  uint32_t config_ = 0;
  tavo::fuzz::KeptSoundBlocks kept_blocks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SoundStreamsWorld world;
  world.Run(data, size);
  return 0;
}
