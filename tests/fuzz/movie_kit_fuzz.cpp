// The movie kit on any file: the input is the movie file, opened through the path mapper from the
// game data root. An opened movie gets its planes registered in the guest physical heap (blocks of
// exactly pitch * rows bytes, checking mode: a write past one is caught) and is played as the
// player plays it, decode, end test, next frame, for a bounded number of frames. The handle's
// words stay within the file's limits, the end test is met within the frames the file has, and
// nothing is left open. Sound tracks play through an audio engine the target drives.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/audio/audio_system.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/movie/movie_container.h>
#include <vdkruntime/movie/movie_kit.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::GuestPtr;
namespace movie = vdk::movie;
namespace xa = vdk::audio::xaudio2;

// Frames played at most per input (every one is decoded at up to the kit's largest size).
constexpr uint32_t kMaxPasses = 24;
constexpr uint32_t kDescription = 0x82100000;
constexpr uint32_t kEngineOut = 0x82100100;  // the engine's and mastering voice's out-words

struct World {
  tavo::fuzz::GuestFuzzWorld guest{4, 24};  // main and physical heap sizes, checking mode
  tavo::fuzz::HeapChecks main_checks;
  tavo::fuzz::HeapChecks physical_checks;
  std::filesystem::path root;
  uint32_t engine = 0;

  World() {
    root =
        std::filesystem::temp_directory_path() / ("movie_kit_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "movies");
    vdk::files::DataRoots roots;
    roots.game_data = root;
    vdk::files::FileSystem::Get().Configure(roots);
    // An audio engine whose passes the target runs, with a silent output: every opened track is
    // decoded and played.
    xa::SetOutputFactory([] { return std::unique_ptr<vdk::audio::AudioSystem>(); });
    xa::SetProcessingThreads(false);
    FuzzCheck(xa::XAudio2Create(kEngineOut, 0, 1) == 0, "audio engine");
    engine = vdk::mem::Load32(guest.base(), kEngineOut);
    FuzzCheck(xa::EngineCreateMasteringVoice(engine, kEngineOut + 4, 2, 48000, 0, 0, 0) == 0,
              "mastering voice");
    movie::UseMovieAudioEngine(engine);
  }
  ~World() {
    movie::UseMovieAudioEngine(0);
    xa::VoiceDestroy(vdk::mem::Load32(guest.base(), kEngineOut + 4));
    xa::EngineRelease(engine);
    vdk::files::FileSystem::Get().Configure({});
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

// Registers planes of pitch width + extra in the physical heap; the blocks go into planes.
uint32_t RegisterPlanes(GuestPtr<movie::MovieHandle> m, uint32_t extra,
                        std::vector<uint32_t>& planes) {
  const GuestPtr<movie::MovieFrameBuffers> d(kDescription);
  movie::GetMovieFrameBuffers(m, d);
  FuzzCheck(d->set_count == 2, "two sets described");
  FuzzCheck(d->chroma_width <= d->luma_width && d->chroma_height <= d->luma_height,
            "chroma no larger than luma");
  for (uint32_t s = 0; s < 2; ++s) {
    for (uint32_t p = 0; p < movie::kPlaneCount; ++p) {
      if (d->planes[s][p].allocate == 0) continue;
      const bool chroma = p == movie::kPlaneCr || p == movie::kPlaneCb;
      const uint32_t pitch = (chroma ? d->chroma_width : d->luma_width) + extra;
      const uint32_t rows = chroma ? d->chroma_height : d->luma_height;
      const uint32_t block = vdk::heap::PhysicalHeap()->Allocate(pitch * rows, 128);
      if (block == 0) return 0;
      planes.push_back(block);
      d->planes[s][p].buffer = block;
      d->planes[s][p].pitch = pitch;
    }
  }
  return movie::RegisterMovieFrameBuffers(m, d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  std::ofstream(world.root / "movies" / "input.bik", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const GuestPtr<movie::MovieHandle> m =
      movie::OpenMovie("game:\\movies\\input.bik", movie::kMovieOpenFlags);
  if (!m) {
    FuzzCheck(movie::OpenMovieCount() == 0, "a refused file leaves nothing open");
    world.main_checks.AfterRun(*vdk::heap::ProcessHeap());
    return 0;
  }
  const uint32_t frames = m->frame_count;
  FuzzCheck(frames >= 1 && frames <= movie::kMaxMovieFrames, "frame count within the limits");
  FuzzCheck(m->width >= 1 && m->width <= movie::kMaxMovieWidth && m->height >= 1 &&
                m->height <= movie::kMaxMovieHeight,
            "size within the limits");
  std::vector<uint32_t> planes;
  const uint32_t extra = size > 0 ? data[size - 1] % 40 : 0;
  const bool registered = RegisterPlanes(m, extra, planes) == 1;
  FuzzCheck(registered || planes.size() < 8, "whole planes are taken");
  bool ended = false;
  for (uint32_t pass = 0; pass < kMaxPasses && !ended; ++pass) {
    const uint32_t number = m->frame_number;
    movie::DecodeMovieFrame(m, 0x303);
    FuzzCheck(m->last_decoded == number || m->last_decoded == frames,
              "decoded this frame or ended");
    ended = m->last_decoded == frames;
    movie::NextMovieFrame(m);
    FuzzCheck(m->frame_number >= 1 && m->frame_number <= frames, "frame number in range");
    if (registered) {
      FuzzCheck(GuestPtr<movie::MovieFrameBuffers>(kDescription)->current_set < 2, "set in range");
    }
    movie::MovieFrameNotDue(m);
    xa::RunPass(world.engine);
  }
  FuzzCheck(ended || frames > kMaxPasses, "the end is met within the frames the file has");
  movie::CloseMovie(m);
  FuzzCheck(movie::OpenMovieCount() == 0, "closed");
  for (const uint32_t block : planes)
    vdk::heap::PhysicalHeap()->Free(block);
  world.physical_checks.AfterRun(*vdk::heap::PhysicalHeap());
  world.main_checks.AfterRun(*vdk::heap::ProcessHeap());
  return 0;
}
