// The subtitle file of arbitrary bytes, loaded into the subtitle table. The loader keeps exactly
// the records and texts of the file that were read whole (a record of track 1 to 5 as a span, a
// text as a terminated copy of its bytes), never more than the counts announce; every lookup
// answers one of the loaded texts or nothing; the export writes the texts back as the file held
// them. The checking heap finds no fault, and the loader frees the text block it could not fill.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_files.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace movie = tavo::frontend::movie;

constexpr uint32_t kRootPath = 0x82650000;

std::set<uint32_t>& Blocks() {
  static std::set<uint32_t> blocks;
  return blocks;
}

uint32_t Alloc(uint32_t size, uint32_t use_second) {
  vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
  const uint32_t block = use_second == 0 ? heap.AllocateZeroed(1, size) : heap.Allocate(size);
  if (block != 0) Blocks().insert(block);
  return block;
}
void Free(vdk::GuestPtr<vdk::be_u32> ref, uint32_t) {
  FuzzCheck(Blocks().erase(*ref) == 1, "only a block of the allocator is freed");
  vdk::heap::ProcessHeap()->Free(*ref);
  *ref = 0;
}
uint32_t RootPath() {
  return kRootPath;
}

// What the file holds, read as the loader must: the records and texts read whole.
struct Model {
  struct Record {
    uint8_t track;
    uint32_t key, start, end, text;
  };
  std::vector<Record> records;
  std::vector<std::string> texts;
};

Model Parse(const uint8_t* data, size_t size) {
  Model model;
  size_t at = 0;
  const auto u16 = [&](uint32_t& v) {
    if (size - at < 2) return false;
    v = data[at] | data[at + 1] << 8;
    at += 2;
    return true;
  };
  const auto u32 = [&](size_t p) {
    return static_cast<uint32_t>(data[p] | data[p + 1] << 8 | data[p + 2] << 16) |
           static_cast<uint32_t>(data[p + 3]) << 24;
  };
  uint32_t count = 0;
  if (!u16(count)) return model;
  for (uint32_t i = 0; i < count; ++i) {
    if (size - at < 20) return model;
    model.records.push_back({data[at], u32(at + 4), u32(at + 8), u32(at + 12), u32(at + 16)});
    at += 20;
  }
  if (!u16(count)) return model;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!u16(length) || size - at < length) return model;
    model.texts.emplace_back(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
  return model;
}

class SubtitleFileWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  SubtitleFileWorld() : folder_("tavo_subtitle_file_fuzz_") {
    uint8_t* base = guest_.base();
    tavo::fuzz::Bind<&Alloc>(base, tavo::engine::memory::kEngineAlloc.kAddress);
    tavo::fuzz::Bind<&Free>(base, tavo::engine::memory::kEngineFree.kAddress);
    tavo::fuzz::Bind<&RootPath>(base, movie::kGetDataPathBuffer.kAddress);
    vdk::guest::WriteString(kRootPath, "z:\\", 16);
    vdk::files::DataRoots roots;
    roots.cache = folder_.path() / "cache";
    vdk::files::FileSystem::Get().Configure(roots);
    FuzzCheck(vdk::files::FileSystem::Get().MountUtilityDrive() == 0, "utility drive");
    std::filesystem::create_directories(File().parent_path());
  }

  void Run(const uint8_t* data, size_t size) {
    {
      std::ofstream out(File(), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    movie::ForgetSubtitleTable();
    movie::LoadSubtitleTable();
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    tavo::fuzz::HeapChecks::AfterStep(heap);

    const Model model = Parse(data, size);
    FuzzCheck(movie::SubtitleTextCount() == model.texts.size(), "the texts read whole are kept");
    FuzzCheck(Blocks().size() == model.texts.size(), "one block a kept text, no other");
    std::set<uint32_t> kept;
    for (const Model::Record& r : model.records) {
      const uint32_t found = movie::FindSubtitleText(r.key, r.start, r.track);
      if (found != 0) {
        FuzzCheck(Blocks().count(found) == 1, "a lookup answers a loaded text");
        kept.insert(found);
      }
      const bool must = r.track >= 1 && r.track <= 5 && r.start <= r.end &&
                        r.text < model.texts.size();
      if (must) FuzzCheck(found != 0, "a loaded span with its text is found at its start");
    }
    FuzzCheck(movie::FindSubtitleText(0, 0, 0) == 0 && movie::FindSubtitleText(0, 0, 6) == 0,
              "no track outside 1 to 5");

    // The export writes no records (the load emptied that list) and the texts as they were.
    movie::ExportSubtitleTable();
    std::ifstream in(File(), std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string expected = {'\0', '\0'};
    expected.push_back(static_cast<char>(model.texts.size() & 0xFF));
    expected.push_back(static_cast<char>(model.texts.size() >> 8));
    for (const std::string& text : model.texts) {
      // A text's bytes after a zero byte are not part of its copy.
      const std::string shown = text.substr(0, text.find('\0'));
      expected.push_back(static_cast<char>(shown.size() & 0xFF));
      expected.push_back(static_cast<char>(shown.size() >> 8));
      expected += shown;
    }
    FuzzCheck(written == expected, "the export writes the loaded texts back");

    movie::ForgetSubtitleTable();
    for (const uint32_t block : Blocks())
      heap.Free(block);
    Blocks().clear();
    checks_.AfterRun(heap);
  }

 private:
  std::filesystem::path File() const { return folder_.path() / "cache/utility/data/subtitles.dat"; }

  tavo::fuzz::TempFolder folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<SubtitleFileWorld>(data, size);
}
