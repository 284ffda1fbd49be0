// The third level's sound on the shipped tavo: the level load reads the level's bank list (a
// tone wave and a template over it) and commits it to the level-data set's bank, and the level
// script plays the template's event record on the pad's B. The run's audio goes to SDL's disk
// driver, which writes the samples every audio system of the process sums on the one device: they
// are silent until the event starts and then hold the tone, the voice mixed through the sound
// engine's mixer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/third_level_sound.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// B at frame 400 (the level runs by then and the walker has crossed into the second sector, whose
// wake lets the level script's object run: until then it is parked), then A presses to quit some
// thousands of frames later (the later ones stand in for a press taken while one was held).
constexpr const char* kSchedule = "400:b,4000:a,4060:a,4120:a,4180:a";
constexpr uint32_t kRate = 48000;  // the device's rate; the tone is written at it
const std::vector<uint32_t> kModePath = {1, 3, 5, 3, 9, 2};

// A sample counts as sound above this (the tone's peaks are near 0.5).
constexpr float kSilence = 1e-4f;

size_t Frames(const std::vector<float>& stereo) { return stereo.size() / 2; }

bool Silent(const std::vector<float>& stereo, size_t from, size_t to) {
  for (size_t i = 2 * from; i < 2 * to && i < stereo.size(); ++i) {
    if (std::fabs(stereo[i]) > kSilence) return false;
  }
  return true;
}

size_t FirstSound(const std::vector<float>& stereo) {
  for (size_t i = 0; i < stereo.size(); ++i) {
    if (std::fabs(stereo[i]) > kSilence) return i / 2;
  }
  return Frames(stereo);
}

// The frames from `from` on that lie in blocks of 480 frames (10 ms) each holding sound, up to
// the first block without.
size_t SoundingFrames(const std::vector<float>& stereo, size_t from) {
  constexpr size_t kBlock = 480;
  size_t at = from;
  while (at + kBlock <= Frames(stereo) && !Silent(stereo, at, at + kBlock)) at += kBlock;
  return at - from;
}

TEST(EndToEndThirdLevelSound, TheEventPlaysOnThePressAndItsToneIsInTheMixedSamples) {
  const ThirdLevelRun run = RunThirdLevel(ThirdLevelAudioRun{kSchedule});
  ASSERT_EQ(run.generator.exit_code, 0) << run.generator.output;
  ASSERT_EQ(run.generator.output, "");
  const std::vector<std::string> messages = run.result.LogMessages();
  EXPECT_EQ(run.crash, "") << "the title crashed";
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(EngineModesChanged(messages), kModePath);
  const std::optional<std::string> failure = FirstFailureMessage(messages);
  EXPECT_FALSE(failure.has_value()) << *failure;
  for (const std::string& message : messages) {
    const std::optional<HeapCheck> check = ParseHeapCheckLine(message);
    if (check) {
      EXPECT_EQ(check->reports, 0u) << message;
    }
  }
  // The level load asks for more bank lists than the data set gives (the level name's own, the
  // sectors' lists named by their numbers): each is missing and loads nothing, and no sound data
  // file is refused, neither one of an empty name nor leftover bytes of the level's list read as
  // a sector's table.
  for (const std::string& message : messages) {
    EXPECT_EQ(message.find("sound data file "), std::string::npos) << message;
  }
  // One audio device for the process, on the disk driver.
  EXPECT_TRUE(run.result.LogContains("Audio on SDL driver disk at 48000 Hz"));
  EXPECT_FALSE(run.result.LogContains("No audio device could be opened"));
  EXPECT_TRUE(run.result.LogContains("TAVO pad_schedule frame=400 buttons="));

  const std::vector<float>& out = run.audio;
  const size_t first = FirstSound(out);
  ASSERT_LT(first, Frames(out)) << "the samples are silent: the event was never heard";
  // Silence from the start of the device's output until the press (the level's load and its 400
  // frames), then the tone: sound in every 10 ms for at least a fifth of its length, however
  // soon the quit comes after the press (the frames run as fast as the machine goes).
  EXPECT_GT(first, size_t{kRate / 20}) << "sound before the press";
  EXPECT_GE(SoundingFrames(out, first), size_t{layout::kToneFrames / 5});
  // Half scale through the centre of the pan law on each side: never past half scale.
  float peak = 0;
  for (const float sample : out) peak = std::max(peak, std::fabs(sample));
  EXPECT_LE(peak, 0.5f);
  EXPECT_GT(peak, 0.1f);
}

}  // namespace
}  // namespace tavo::test
