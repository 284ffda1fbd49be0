// The movie player on a scripted kit chosen by the input: frame counts, sizes and sound-track
// counts of any value, opens that fail, planes the physical memory cannot hold, a decoded-frame
// number written by the "kit" at will, the repeat word, skips and the platform flag; the real frame
// buffers, draw and audio engine under them. The platform flag comes up at the latest on the 64th
// pass so that every movie ends. After each movie: no movie open, no audio engine or mastering
// voice left, no frame textures, the background-music and path buffers within the player's block,
// and the checking heap found nothing (fuzz_heap_checks.h).
#include <cstdint>
#include <memory>

#include <vdk/guest/guest.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"
#include "fuzz_checked_world.h"
#include "fuzz_input.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace movie = tavo::frontend::movie;
namespace xa = vdk::audio::xaudio2;

// The constructor binds one of the host doubles below to each guest address from here through
// kAwardAt.
constexpr uint32_t kPollInputAt = 0x82297ED0;
constexpr uint32_t kStopAllSoundsAt = 0x82144AE0;
constexpr uint32_t kPumpAt = 0x820F2FD8;
constexpr uint32_t kConsumeFlagAt = 0x820FB0E0;
constexpr uint32_t kReturnToTitleAt = 0x82107AC0;
constexpr uint32_t kResetStorageAt = 0x82113DC0;
constexpr uint32_t kAwardAt = 0x82261B78;
constexpr uint32_t kDeviceCell = 0x829A45D0;
// Scratch blocks for the run, 0x100 bytes apart. The largest one written, kParams, takes 124
// bytes, so none runs into the next.
constexpr uint32_t kWork = 0x82CC0000;
constexpr uint32_t kHandle = kWork;
constexpr uint32_t kName = kWork + 0x100;
constexpr uint32_t kParams = kWork + 0x200;
constexpr uint32_t kOut = kWork + 0x300;
constexpr uint32_t kMaxPasses = 64;

// What the input chose for the current movie.
struct Script {
  // fail_open is the ordinal of the open that fails; opens are counted from 1, so 0 fails none.
  uint32_t frames = 1, tracks = 1, width = 64, height = 32, fail_open = 0;
  uint32_t luma_width = 64, luma_height = 32;
  uint32_t passes = 0, opens = 0;
  // Points at Run's local input, so the callbacks may read it only while Run is active.
  tavo::fuzz::FuzzInput* in = nullptr;
};
// The kit's callbacks and the bound doubles carry no context argument, so they share the current
// movie's script through this static.
Script& Current() {
  static Script script;
  return script;
}

void PlantWord(uint32_t address, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(address) = value;
}

void PollInput(uint32_t) {}
void StopAllSounds() {}
void Pump() {
  ++Current().passes;
}
// From the 64th pass on it returns 1 without reading input. Before that each call takes one byte
// and returns 1 for a multiple of 16: 0x20 gives 1, 0x21 gives 0. Exhausted input gives 0 until
// the bound is reached.
uint32_t ConsumeFlag() {
  Script& s = Current();
  return s.passes >= kMaxPasses || (s.in->More() && s.in->Byte() % 16 == 0) ? 1u : 0u;
}
void Nothing() {}
void Award(uint32_t) {}

movie::MovieKit ScriptedKit() {
  movie::MovieKit kit;
  kit.select_sound_tracks = [](uint32_t, uint32_t) {};
  kit.open = [](uint32_t, uint32_t) {
    Script& s = Current();
    // Only the one matching open fails: with fail_open 2 the first succeeds, the second returns 0
    // and a third would succeed again.
    if (++s.opens == s.fail_open) return 0u;
    PlantWord(kHandle + 0, s.width);
    PlantWord(kHandle + 4, s.height);
    PlantWord(kHandle + 8, s.frames);
    // Frame numbers start at 1, and the word at +16, which decode fills, starts at 0.
    PlantWord(kHandle + 12, 1);
    PlantWord(kHandle + 16, 0);
    PlantWord(kHandle + 28, s.tracks);
    return kHandle;
  };
  kit.close = [](uint32_t) {};
  kit.pause = [](uint32_t, uint32_t) {};
  kit.set_sound = [](uint32_t, uint32_t) {};
  kit.set_track_volume = [](uint32_t, uint32_t, uint32_t) {};
  kit.get_frame_buffers = [](uint32_t, uint32_t b) {
    const Script& s = Current();
    PlantWord(b + 0, 2);
    PlantWord(b + 4, s.luma_width);
    PlantWord(b + 8, s.luma_height);
    // Halves round up, so a luma width of 33 gives 17 and a width of 1 still gives 1, not 0.
    PlantWord(b + 12, (s.luma_width + 1) / 2);
    PlantWord(b + 16, (s.luma_height + 1) / 2);
    PlantWord(b + 20, 0);
    for (uint32_t set = 0; set < 2; ++set)
      for (uint32_t p = 0; p < 4; ++p)
        PlantWord(b + 24 + 48 * set + 12 * p, p < 3 ? 1 : 0);
  };
  kit.register_frame_buffers = [](uint32_t, uint32_t) { return 1u; };
  kit.decode = [](uint32_t, uint32_t) {
    Script& s = Current();
    const uint32_t frame = vdk::guest::At<vdk::be_u32>(kHandle + 12);
    // Normally the current frame is recorded as decoded. A byte divisible by 8 replaces it with
    // any input word, which may lie past the frame count or match it early.
    PlantWord(kHandle + 16, s.in->More() && s.in->Byte() % 8 == 0 ? s.in->Word() : frame);
    return 1u;
  };
  kit.next_frame = [](uint32_t) {
    const uint32_t frame = vdk::guest::At<vdk::be_u32>(kHandle + 12);
    // The number grows without wrapping at the frame count.
    PlantWord(kHandle + 12, frame + 1);
  };
  kit.frame_not_due = [](uint32_t) { return 0u; };
  kit.use_audio_engine = [](uint32_t) {};
  return kit;
}

class MoviePlayerWorld : tavo::fuzz::CheckedGuestWorld {
 public:
  MoviePlayerWorld() : CheckedGuestWorld(16, 16) {
    // Set before any movie plays: the factory yields a null output and the engine gets no
    // processing threads of its own.
    xa::SetOutputFactory([] { return std::unique_ptr<vdk::audio::AudioSystem>(); });
    xa::SetProcessingThreads(false);
    uint8_t* base = guest_.base();
    tavo::fuzz::Bind<&PollInput>(base, kPollInputAt);
    tavo::fuzz::Bind<&StopAllSounds>(base, kStopAllSoundsAt);
    tavo::fuzz::Bind<&Pump>(base, kPumpAt);
    tavo::fuzz::Bind<&ConsumeFlag>(base, kConsumeFlagAt);
    tavo::fuzz::Bind<&Nothing>(base, kReturnToTitleAt);
    tavo::fuzz::Bind<&Nothing>(base, kResetStorageAt);
    tavo::fuzz::Bind<&Award>(base, kAwardAt);
    // Clears all 31 words first, so fields not set below are 0.
    for (uint32_t i = 0; i < 124; i += 4)
      PlantWord(kParams + i, 0);
    PlantWord(kParams + 0, 1280);
    PlantWord(kParams + 4, 720);
    PlantWord(kParams + 8, 0x18280186);
    PlantWord(kParams + 12, 1);
    PlantWord(kParams + 24, 2);
    PlantWord(kParams + 52, 1);
    FuzzCheck(vdk::graphics::CreateDevice(0, 1, 0, 1, kParams, kOut) == 0, "a device");
    PlantWord(kDeviceCell, vdk::guest::At<vdk::be_u32>(kOut));
    movie::SetMovieKit(ScriptedKit());
    // sizeof counts the terminator, so six bytes are copied.
    const char name[] = "intro";
    for (uint32_t i = 0; i < sizeof(name); ++i)
      vdk::guest::At<uint8_t>(kName + i) = name[i];
  }

  void Run(const uint8_t* data, size_t size) {
    tavo::fuzz::FuzzInput in(data, size);
    for (int movie_index = 0; movie_index < 4 && in.More(); ++movie_index) {
      Script& s = Current();
      // The reset also nulls the input pointer, so it must be set again before a callback can
      // read.
      s = Script{};
      s.in = &in;
      // Bits 0 and 1 choose full-range frame and track counts, bits 2-3 the failing open, bit 4
      // the large planes, bit 5 repeat. For example 0x15 takes any frame count, 0 to 5 tracks,
      // fails the first open and uses 4096 by 4096 planes.
      const uint8_t shape = in.Byte();
      s.frames = shape & 1 ? in.Word() : in.Byte() % 8;
      s.tracks = shape & 2 ? in.Word() : in.Byte() % 6;
      s.width = in.Word();
      s.height = in.Word();
      s.fail_open = shape >> 2 & 3;
      s.luma_width = shape & 16 ? 4096 : 1 + in.Byte() % 64;
      s.luma_height = shape & 16 ? 4096 : 1 + in.Byte() % 64;
      movie::kMoviePlayerState->repeat = shape & 32 ? 1 : 0;
      movie::kPlayMovie(kName, in.Byte() & 1, static_cast<int32_t>(in.Word()), in.Byte() & 1);
      const movie::MoviePlayerState& state = *movie::kMoviePlayerState;
      FuzzCheck(state.movie == 0, "no movie left open");
      FuzzCheck(state.audio_engine == 0 && state.mastering_voice == 0 && state.audio_ready == 0,
                "no audio engine left");
      FuzzCheck(xa::EngineCount() == 0, "every engine released");
      FuzzCheck(movie::kMovieFrameWords->textures_ready == 0, "no frame textures left");
      // Holds only if the player asks for the flag between pumps, since Pump alone advances the
      // count.
      FuzzCheck(s.passes <= kMaxPasses, "the loop ends by the flag's bound");
      // Checked after each movie, so heap damage shows up at the movie that caused it.
      tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    }
    movie::kMoviePlayerState->repeat = 0;
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<MoviePlayerWorld>(data, size);
}
