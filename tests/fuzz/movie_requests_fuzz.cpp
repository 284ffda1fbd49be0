// The movie requests on a random request block and movie table, with a double of the player. The
// input plants the block (counts, capacity, table and id-name pointers, selection, options), a
// table of up to 64 entries whose key and file-name pointers aim into a text area, at its edge,
// anywhere, or at nothing, and texts that may be unterminated; then runs up to 32 requests:
// queue a name, schedule, the level-end step, play the queued movie now. After each request: the
// pending byte is as the request leaves it, the selection names a visited entry or is unchanged,
// the player was called only for a selection whose file name is readable, nothing outside the
// request block changed, and the checking heap found nothing (fuzz_heap_checks.h).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"
#include "fuzz_checked_world.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_input.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace movie = tavo::frontend::movie;

constexpr uint32_t kTable = 0x82CC0000;  // 64 entries
constexpr uint32_t kTableEntries = 64;
constexpr uint32_t kTexts = 0x82CC1000;  // 0x40 bytes a text, up to the image's end
constexpr uint32_t kTextBytes = 0x40;
constexpr uint32_t kTextCount = 64;
constexpr uint32_t kAreaBytes = kTexts + kTextBytes * kTextCount - kTable;
constexpr uint32_t kName = 0x82CC4000;
constexpr size_t kMaxSteps = 32;

struct Played {
  uint32_t name;
  std::optional<std::string> file;
};
std::vector<Played>& PlayedMovies() {
  static std::vector<Played> played;
  return played;
}
// The player as the real one reads its request: the selected entry's file name.
void PlayMovie(uint32_t name, uint8_t, int32_t, uint8_t) {
  PlayedMovies().push_back({name, movie::SelectedMovieFileName()});
}

class MovieRequestsWorld : tavo::fuzz::CheckedGuestWorld {
 public:
  MovieRequestsWorld() {
    tavo::fuzz::BindEngineAllocator(guest_.base());
    tavo::fuzz::Bind<&PlayMovie>(guest_.base(), movie::kPlayMovie.kAddress);
  }

  void Run(const uint8_t* data, size_t size) {
    tavo::fuzz::FuzzInput in(data, size);
    PlantBlock(in);
    PlantTable(in);
    PlantTexts(in);
    const std::vector<uint8_t> area = Area();
    for (size_t step = 0; step < kMaxSteps && in.More(); ++step) {
      Step(in);
      FuzzCheck(Area() == area, "the table and its texts are left as they were");
      tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    }
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  // A pointer chosen by the input: into the texts, at the end of the image, anywhere, or 0.
  static uint32_t Pointer(tavo::fuzz::FuzzInput& in, uint32_t area, uint32_t stride,
                          uint32_t count) {
    const uint8_t kind = in.Byte();
    switch (kind % 4) {
      case 0:
        return area + stride * (in.Byte() % count);
      case 1:
        return vdk::image::kImageBase + vdk::image::kImageSize - 1 - (in.Byte() % 4);
      case 2:
        return in.Word();
      default:
        return 0;
    }
  }
  static uint32_t Count(tavo::fuzz::FuzzInput& in) {
    const uint8_t b = in.Byte();
    return b & 0x80 ? in.Word() : b % 70;
  }

  void PlantBlock(tavo::fuzz::FuzzInput& in) {
    movie::MovieRequest& request = *movie::kMovieRequest;
    request.entry_count = Count(in);
    request.entry_capacity = Count(in);
    request.id_name_capacity = Count(in);
    request.entries = in.Byte() & 1 ? kTable : Pointer(in, kTable, 8, kTableEntries);
    request.id_names = Pointer(in, kTable, 4, kTableEntries);
    request.selected_entry = in.Byte();
    request.skippable = in.Byte();
    request.extra_option = in.Byte();
    request.pending = in.Byte() & 1;
    for (uint32_t i = 0; i < movie::kRequestedNameBytes; ++i)
      request.requested_name[i] = 0x55;
  }
  void PlantTable(tavo::fuzz::FuzzInput& in) {
    for (uint32_t i = 0; i < kTableEntries; ++i) {
      movie::MovieTableEntry& entry = vdk::guest::At<movie::MovieTableEntry>(kTable + 8 * i);
      entry.key = Pointer(in, kTexts, kTextBytes, kTextCount);
      entry.file_name = Pointer(in, kTexts, kTextBytes, kTextCount);
    }
  }
  // Texts of a few letters in either case; a text may fill its 0x40 bytes with no terminator.
  void PlantTexts(tavo::fuzz::FuzzInput& in) {
    for (uint32_t i = 0; i < kTextCount; ++i) {
      const uint8_t b = in.Byte();
      const uint32_t length = b & 0x40 ? kTextBytes : b % 4;
      for (uint32_t k = 0; k < kTextBytes; ++k) {
        const char c = static_cast<char>((b & 0x80 ? 'A' : 'a') + (k + i) % 3);
        vdk::guest::At<vdk::be_u8>(kTexts + i * kTextBytes + k) = k < length ? c : 0;
      }
    }
    const uint32_t end = vdk::image::kImageBase + vdk::image::kImageSize;
    for (uint32_t k = 1; k <= 4; ++k)
      vdk::guest::At<vdk::be_u8>(end - k) = 'a';
  }
  std::vector<uint8_t> Area() const {
    const uint8_t* from = guest_.base() + kTable;
    return std::vector<uint8_t>(from, from + kAreaBytes);
  }

  void Step(tavo::fuzz::FuzzInput& in) {
    movie::MovieRequest& request = *movie::kMovieRequest;
    const uint8_t op = in.Byte();
    const uint8_t before = request.selected_entry;
    const uint8_t pending = request.pending;
    PlayedMovies().clear();
    switch (op % 4) {
      case 0: {
        const uint8_t b = in.Byte();
        std::string name(b % 4, static_cast<char>('a' + b % 3));
        if (b & 0x80) name.assign(255 + b % 8, 'a');  // too long to keep a copy of
        vdk::guest::WriteString(kName, name, 0x200);
        movie::kQueueMovie(kName, in.Byte(), in.Byte());
        FuzzCheck(request.pending == 0, "a request clears the pending byte");
        const uint32_t walk =
            std::min({static_cast<uint32_t>(request.entry_count),
                      static_cast<uint32_t>(request.entry_capacity), movie::kSelectableEntries});
        FuzzCheck(request.selected_entry == before || request.selected_entry < walk,
                  "the selection is kept or names a visited entry");
        FuzzCheck(PlayedMovies().empty(), "a request plays nothing");
        return;
      }
      case 1:
        movie::kStartQueuedMovie();
        FuzzCheck(request.pending == 1, "scheduling sets the pending byte");
        FuzzCheck(PlayedMovies().empty(), "scheduling plays nothing");
        return;
      case 2:
        movie::kMovieLevelChange();
        FuzzCheck(PlayedMovies().size() <= (pending != 0 ? 1u : 0u), "a level end plays once");
        break;
      default:
        movie::kRunMoviePlayerAtOnce();
        FuzzCheck(PlayedMovies().size() <= 1, "playing now plays once");
        break;
    }
    FuzzCheck(request.pending == 0, "playback clears the pending byte");
    FuzzCheck(request.selected_entry == before, "playback keeps the selection");
    for (const Played& p : PlayedMovies()) {
      FuzzCheck(p.name == 0 && p.file.has_value(), "only a readable selection is played");
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<MovieRequestsWorld>(data, size);
}
