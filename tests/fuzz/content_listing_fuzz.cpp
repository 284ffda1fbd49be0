// The content layer's listing over a user data folder of hostile names and files: folders, plain
// files, links out of the folder, pipes and deep trees under the saved-game, display-name, stage
// and aside folders, then a start-up recovery, an enumeration in batches of any size and each
// listed content opened (or refused when its tree is too deep) and closed. Every record is a saved
// game on device 1 whose file name is one a content may have and whose names are terminated;
// nothing is written past a batch's records or the buffer; the enumeration ends; nothing outside
// the user data folder changes; no call blocks on a pipe.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <sys/stat.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/enumerator.h>

#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fs = std::filesystem;
namespace sys = vdk::system;

constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kCells = kScratch;  // handle, buffer size, items
constexpr uint32_t kRoot = kScratch + 0x40;
constexpr uint32_t kRecord = kScratch + 0x80;
constexpr uint32_t kBuffer = kScratch + 0x1000;
constexpr uint32_t kMaxBatch = 120;
constexpr uint32_t kBufferEnd = kBuffer + kMaxBatch * sizeof(sys::XContentData);
constexpr uint32_t kGuardEnd = kBufferEnd + 256;
constexpr uint8_t kGuardByte = 0xA5;
constexpr size_t kMaxEntries = 64;
constexpr uint32_t kFunctionFailed = 1627;

void WriteBytes(const fs::path& path, const uint8_t* data, size_t size) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (fs::exists(fs::symlink_status(path, ec))) return;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

class ContentListingWorld {
 public:
  ContentListingWorld() {
    // The file system is made first, so that it outlives this world at exit and the destructor
    // can still reset it.
    vdk::files::FileSystem::Get();
    FuzzCheck(guest_.memory().Commit(kScratch, 0x10000), "the scratch region");
    vdk::guest::WriteString(kRoot, "probe", 16);
  }
  ~ContentListingWorld() {
    sys::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
  }
  ContentListingWorld(const ContentListingWorld&) = delete;
  ContentListingWorld& operator=(const ContentListingWorld&) = delete;

  // Input: the batch size, then entries of a kind byte, a name (a length byte, then that many
  // bytes, at most 63) and a body (a length byte, then those bytes).
  void Run(const uint8_t* data, size_t size) {
    if (size < 1) return;
    tavo::fuzz::TempFolder top{"tavo_fuzz_content_listing_"};
    const fs::path user = top.path() / "user";
    const fs::path content = user / "content";
    const fs::path outside = top.path() / "outside";
    fs::create_directories(content / "saves");
    fs::create_directories(outside);
    const std::string kept = "outside the user data folder";
    std::ofstream(outside / "kept", std::ios::binary) << kept;
    const uint32_t batch = 1 + data[0] % kMaxBatch;
    size_t at = 1;
    for (size_t entry = 0; entry < kMaxEntries && at + 2 <= size; ++entry) {
      const uint8_t kind = data[at];
      const size_t name_length = std::min<size_t>(data[at + 1] % 64, size - at - 2);
      at += 2;
      std::string name(reinterpret_cast<const char*>(data + at), name_length);
      at += name_length;
      for (char& c : name) {
        if (c == '/' || c == '\0') c = '_';
      }
      if (name.empty() || name == "." || name == "..") name = "_";
      size_t body_length = 0;
      if (at < size) {
        body_length = std::min<size_t>(data[at], size - at - 1);
        ++at;
      }
      const uint8_t* body = data + at;
      at += body_length;
      Plant(content, outside, kind, name, body, body_length);
    }
    vdk::files::DataRoots roots;
    roots.game_data = top.path() / "game";
    roots.user_data = user;
    fs::create_directories(roots.game_data);
    vdk::files::FileSystem::Get().Configure(roots);
    sys::ResetContentForTesting();  // a new run: the recovery runs at the first call

    const std::set<std::string> listed = Enumerate(batch, content / "saves");
    for (const std::string& name : listed) {
      std::memset(vdk::guest::HostOf(kRecord), 0, sizeof(sys::XContentData));
      vdk::GuestPtr<sys::XContentData> record{kRecord};
      record->device_id = sys::kSaveDeviceId;
      record->content_type = sys::kContentTypeSavedGame;
      vdk::guest::WriteString(kRecord + offsetof(sys::XContentData, file_name), name,
                              sys::kContentFileNameBytes);
      // A content whose tree is deeper or wider than a stage copies is refused (1627).
      const uint32_t opened =
          sys::XamContentCreateEx(0, kRoot, record, sys::kContentOpenExisting, {}, {}, 0, 0, {});
      FuzzCheck(opened == 0 || opened == kFunctionFailed,
                "every listed content opens or is refused");
      if (opened == 0)
        FuzzCheck(sys::XamContentClose(kRoot, {}) == 0, "an unwritten close commits");
    }
    FuzzCheck(sys::MountedContentRoots().empty(), "every content closed");
    std::ifstream in(outside / "kept", std::ios::binary);
    FuzzCheck(std::string(std::istreambuf_iterator<char>(in), {}) == kept,
              "nothing outside the user data folder changes");
    sys::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
    heap_checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks heap_checks_;

  static void Plant(const fs::path& content, const fs::path& outside, uint8_t kind,
                    const std::string& name, const uint8_t* body, size_t body_length) {
    std::error_code ec;
    switch (kind % 8) {
      case 0:
        WriteBytes(content / "saves" / name / name, body, body_length);
        break;
      case 1:
        WriteBytes(content / "saves" / name, body, body_length);
        break;
      case 2:
        fs::create_directory_symlink(outside, content / "saves" / name, ec);
        fs::create_directories(content / "names", ec);
        fs::create_symlink(outside / "kept", content / "names" / name, ec);
        break;
      case 3:
        WriteBytes(content / "names" / name, body, body_length);
        break;
      case 4:
        fs::create_directories(content / "names", ec);
        ::mkfifo((content / "names" / name).c_str(), 0600);
        ::mkfifo((content / "names" / (name + ".new")).c_str(), 0600);
        break;
      case 5:
        WriteBytes(content / "aside" / name / name, body, body_length);
        break;
      case 6:
        WriteBytes(content / "stage" / name / name, body, body_length);
        break;
      default: {
        // A deep tree with a pipe at its bottom inside a content.
        fs::path deep = content / "saves" / name;
        for (size_t depth = 0; depth < body_length % 16; ++depth)
          deep /= "d";
        fs::create_directories(deep, ec);
        ::mkfifo((deep / "pipe").c_str(), 0600);
        break;
      }
    }
  }

  // Enumerates every batch; the file names listed.
  static std::set<std::string> Enumerate(uint32_t batch, const fs::path& saves) {
    std::set<std::string> names;
    const vdk::GuestPtr<vdk::be_u32> handle{kCells};
    const vdk::GuestPtr<vdk::be_u32> buffer_size{kCells + 4};
    const vdk::GuestPtr<vdk::be_u32> items{kCells + 8};
    FuzzCheck(sys::XamContentCreateEnumerator(0, sys::kSaveDeviceId, sys::kContentTypeSavedGame, 0,
                                              batch, buffer_size, handle) == 0,
              "the enumerator is made");
    const uint32_t bytes = batch * static_cast<uint32_t>(sizeof(sys::XContentData));
    FuzzCheck(*buffer_size == bytes, "the buffer size is a batch of records");
    for (uint32_t round = 0;; ++round) {
      FuzzCheck(round <= 4096 / batch + 2, "the enumeration ends");
      std::memset(vdk::guest::HostOf(kBuffer), kGuardByte, kGuardEnd - kBuffer);
      const uint32_t result = sys::XamEnumerate(*handle, 0, kBuffer, bytes, items, {});
      if (result != 0) break;
      const uint32_t count = *items;
      FuzzCheck(count >= 1 && count <= batch, "a batch holds 1 to its size records");
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = kBuffer + i * static_cast<uint32_t>(sizeof(sys::XContentData));
        const vdk::GuestPtr<sys::XContentData> data{record};
        FuzzCheck(data->device_id == sys::kSaveDeviceId, "device 1");
        FuzzCheck(data->content_type == sys::kContentTypeSavedGame, "a saved game");
        FuzzCheck(vdk::guest::WideStringLength(record + 8, sys::kContentDisplayNameUnits) <
                      sys::kContentDisplayNameUnits,
                  "the display name is terminated");
        const uint32_t file_name = record + offsetof(sys::XContentData, file_name);
        FuzzCheck(vdk::guest::ReadString(file_name, sys::kContentFileNameBytes).size() <
                      sys::kContentFileNameBytes,
                  "the file name is terminated");
        const std::string name = vdk::guest::ReadString(file_name, sys::kContentFileNameBytes);
        FuzzCheck(tavo::fuzz::IsContentFileName(name), "a file name a content may have");
        std::error_code ec;
        FuzzCheck(fs::is_directory(fs::symlink_status(saves / name, ec)),
                  "a listed content is a folder of its own");
        FuzzCheck(names.insert(name).second, "each content listed once");
      }
      const uint32_t end = kBuffer + count * static_cast<uint32_t>(sizeof(sys::XContentData));
      for (uint32_t a = end; a < kGuardEnd; ++a)
        FuzzCheck(*vdk::guest::HostOf(a) == kGuardByte, "nothing past the batch's records");
    }
    vdk::kernel::CloseHandle(*handle);
    return names;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ContentListingWorld world;
  world.Run(data, size);
  return 0;
}
