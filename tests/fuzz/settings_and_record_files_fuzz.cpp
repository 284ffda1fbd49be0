// Two small files the front end reads, on any bytes: the movie settings from the game's
// configuration file (InitMovieSettings, which reads them with ReadMovieSettings and applies the
// first setting and the playback level), and a 224-byte record file of the state folder
// (ReadRecordFile) under a name of the input's choice. The input: a byte whose low six bits are
// the name's length, the name, then the file, written as the configuration file and as the state
// folder's file "rec". Checked: the settings write only their 12-byte record, the level is the
// minimum level the file gives and the count and flag follow from it; the record reader writes
// only its block of exactly 224 bytes, reads the file "rec" as its bytes and never a file outside
// the game's data folder (one planted beside it); every guest block is freed.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/menus/data_files_api.h"
#include "frontend/menus/save_game_records.h"
#include "frontend/movie/movie_settings_api.h"
#include "frontend/movie/movie_settings_records.h"
#include "fuzz_checked_world.h"
#include "fuzz_files.h"
#include "fuzz_target.h"
#include "image_constants.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace menus = tavo::frontend::menus;
namespace movie = tavo::frontend::movie;

// The bytes beside the settings record that must keep their values.
constexpr uint32_t kGuardBytes = 32;
constexpr uint32_t kRecordBytes = menus::kSavedProgressBytes;
// The file beside the game's data folder and its first bytes.
constexpr std::string_view kOutside = "OUTSIDE THE DATA FOLDER";

class SettingsAndRecordWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  SettingsAndRecordWorld() {
    // The game's data folder is game/data of the temporary folder, with a file beside it and
    // one beside its parent.
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game" / "data";
    roots.user_data = top_.path() / "user";
    roots.cache = top_.path() / "cache";
    std::filesystem::create_directories(roots.game_data / "state");
    std::ofstream(top_.path() / "outside", std::ios::binary) << kOutside;
    std::ofstream(top_.path() / "game" / "outside", std::ios::binary) << kOutside;
    vdk::files::FileSystem::Get().Configure(roots);
    data_ = roots.game_data;
    // The settings reader's texts of the image.
    for (const auto& [address, text] : {std::pair<uint32_t, const char*>{0x82874CF0, "["},
                                        {0x82874CF4, "]"},
                                        {0x82874CF8, "["},
                                        {0x82874CFC, "]"},
                                        {0x82874D00, "%d"}}) {
      vdk::guest::WriteString(address, text, 4);
    }
    vdk::guest::WriteString(tavo::image::kReadModeText, "rb", 3);
  }
  ~SettingsAndRecordWorld() { vdk::files::FileSystem::Get().Configure({}); }
  SettingsAndRecordWorld(const SettingsAndRecordWorld&) = delete;
  SettingsAndRecordWorld& operator=(const SettingsAndRecordWorld&) = delete;

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint64_t live_before = heap.Stats().live_blocks;
    const size_t name_length = size == 0 ? 0 : std::min<size_t>(data[0] & 0x3F, size - 1);
    const std::string name(reinterpret_cast<const char*>(data) + (size == 0 ? 0 : 1), name_length);
    const size_t file_at = size == 0 ? 0 : 1 + name_length;
    const std::string_view file(reinterpret_cast<const char*>(data) + file_at, size - file_at);
    std::ofstream(data_ / "settings.ini", std::ios::binary | std::ios::trunc) << file;
    std::ofstream(data_ / "state" / "rec", std::ios::binary | std::ios::trunc) << file;

    Settings();
    Record(heap, name, file);
    FuzzCheck(heap.Stats().live_blocks == live_before, "every guest block of the run is freed");
    checks_.AfterRun(heap);
  }

 private:
  static void Settings() {
    const uint32_t record = movie::kMovieSettings.address();
    for (uint32_t i = 0; i < kGuardBytes; ++i) {
      vdk::guest::At<vdk::be_u8>(record - kGuardBytes + i) = static_cast<uint8_t>(0x5A + i);
      vdk::guest::At<vdk::be_u8>(record + sizeof(movie::MovieSettings) + i) =
          static_cast<uint8_t>(0xA5 - i);
    }
    movie::InitMovieSettings();
    for (uint32_t i = 0; i < kGuardBytes; ++i) {
      FuzzCheck(vdk::guest::At<vdk::be_u8>(record - kGuardBytes + i) == 0x5A + i &&
                    vdk::guest::At<vdk::be_u8>(record + sizeof(movie::MovieSettings) + i) ==
                        static_cast<uint8_t>(0xA5 - i),
                "the settings write only their record");
    }
    const movie::MovieSettings& settings = *movie::kMovieSettings;
    // The requested level is the minimum: capped at 4 and raised to the minimum again.
    FuzzCheck(settings.level == settings.minimum_level, "the level is the minimum level");
    FuzzCheck(settings.level_count == uint32_t{settings.level} + 1, "the level count");
    FuzzCheck(settings.level_flag == (settings.level != 0 ? movie::kMovieLevelFlag : 0u),
              "the level flag");
  }

  void Record(vdk::heap::GuestHeap& heap, const std::string& name, std::string_view file) {
    const uint32_t text = heap.Allocate(static_cast<uint32_t>(name.size()) + 1);
    FuzzCheck(text != 0, "the name's block");
    vdk::guest::WriteString(text, name, name.size() + 1);
    const uint32_t destination = heap.Allocate(kRecordBytes);
    FuzzCheck(destination != 0, "the record's block");
    std::memset(vdk::guest::HostOf(destination), 0, kRecordBytes);
    const uint8_t read = menus::ReadRecordFile(text, destination, 0);
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(read <= 1, "the reader answers 0 or 1");
    const std::string got(reinterpret_cast<const char*>(vdk::guest::HostOf(destination)),
                          kRecordBytes);
    // The name as the file system reads it: up to its first zero.
    const std::string opened = name.substr(0, name.find('\0'));
    if (opened == "rec") {
      FuzzCheck(read == 1, "the state folder's file opens");
      const size_t length = std::min<size_t>(file.size(), kRecordBytes);
      FuzzCheck(got.compare(0, length, file.substr(0, length)) == 0, "the record is the file's");
    }
    if (file.substr(0, kOutside.size()) != kOutside)
      FuzzCheck(got.compare(0, kOutside.size(), kOutside) != 0, "no file outside is read");
    FuzzCheck(heap.Free(destination) && heap.Free(text), "the run's blocks are live");
  }

  tavo::fuzz::TempFolder top_{"tavo_fuzz_settings_record_"};
  std::filesystem::path data_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<SettingsAndRecordWorld>(data, size);
}
