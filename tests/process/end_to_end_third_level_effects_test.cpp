// The third level's effects on the shipped tavo: the level's effects object (game_data/
// third_level_effects.h) spawns, on the frame the pad's right is first pressed, a sprite particle
// of a short life, a spinning sprite behaviour and a beam behaviour. The effect pass draws the
// behaviours first, in the order they were made, then the particles, each through the immediate
// batch in its one vertex format: the sprite and the particle as an indexed quad of four
// vertices, the beam as two triangles of six. So from that frame on every frame of the level
// draws the sprite's quad and then the beam, and the particle's quad after the beam for the
// frames it lives, then never again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_input/pad_schedule.h"
#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/game_data_layout.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

const std::vector<uint32_t> kModePath = {1, 3, 5, 3, 9, 2};

// The immediate batch's vertex: its position (three floats), its colour word and its texture
// coordinates (two floats).
constexpr uint64_t kEffectVertexBytes = 24;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kDrawVertices = 0;         // from the bound streams
constexpr uint32_t kDrawIndexedVertices = 1;  // from the bound streams and indices
constexpr uint32_t kQuadVertices = 4;
constexpr uint32_t kQuadIndices = 6;
constexpr uint32_t kBeamVertices = 6;

bool IsBeam(const DrawLogDraw& d) {
  return d.kind == kDrawVertices && d.primitive == kTriangleList && d.count == kBeamVertices &&
         d.vertex_bytes == kBeamVertices * kEffectVertexBytes && d.declaration != 0;
}
bool IsQuadOf(const DrawLogDraw& d, uint32_t declaration) {
  return d.kind == kDrawIndexedVertices && d.primitive == kTriangleList &&
         d.count == kQuadIndices && d.vertex_bytes == kQuadVertices * kEffectVertexBytes &&
         d.declaration == declaration;
}

// What one frame draws of the effects: whether the beam is drawn (once), the quad right before
// it, and the quads after it, of the beam's vertex declaration.
struct FrameEffects {
  uint32_t frame = 0;
  size_t beams = 0;
  bool sprite = false;   // a quad drawn just before the beam
  size_t particles = 0;  // quads drawn after the beam
};

FrameEffects EffectsOf(const DrawLogFrame& f) {
  FrameEffects e;
  e.frame = f.frame;
  std::optional<size_t> beam;
  for (size_t i = 0; i < f.draws.size(); ++i) {
    if (!IsBeam(f.draws[i])) continue;
    ++e.beams;
    if (!beam) beam = i;
  }
  if (!beam) return e;
  const uint32_t declaration = f.draws[*beam].declaration;
  e.sprite = *beam > 0 && IsQuadOf(f.draws[*beam - 1], declaration);
  for (size_t i = *beam + 1; i < f.draws.size(); ++i)
    e.particles += IsQuadOf(f.draws[i], declaration);
  return e;
}

// A frame of the level: one that clears to its colour.
bool ShowsLevel(const DrawLogFrame& f) {
  return FrameShowsLevel(f, {LevelClearColor(layout::kThirdLevel.clear_colour), {}});
}

// The frame of the schedule's first press of the pad's right; nullopt when there is none.
std::optional<uint32_t> FirstRightPress() {
  const std::vector<uint32_t> presses = ThirdLevelPressFrames("right");
  if (presses.empty()) return std::nullopt;
  return presses.front();
}

// The checks of the effects' draws over the frames of the level, the spawn expected while the
// right's first press (from `press`, for the press's frames) is held.
std::vector<std::string> EffectFailures(const DrawLog& log, uint32_t press) {
  std::vector<FrameEffects> level;
  for (const DrawLogFrame& f : log.frames) {
    if (ShowsLevel(f)) level.push_back(EffectsOf(f));
  }
  if (level.size() < 2) return {"the level shows in fewer than 2 frames"};
  if (level.front().frame >= press) {
    return {"the level shows first in frame " + std::to_string(level.front().frame) +
            ", not before the right's press in frame " + std::to_string(press)};
  }
  std::optional<size_t> spawn;
  for (size_t k = 0; k < level.size() && !spawn; ++k) {
    if (level[k].beams != 0) spawn = k;
  }
  if (!spawn) return {"the beam is never drawn"};
  std::vector<std::string> failures;
  const auto at = [](const FrameEffects& e) { return " in frame " + std::to_string(e.frame); };
  const uint32_t first = level[*spawn].frame;
  if (first < press || first > press + host_input::kPadPressFrames) {
    failures.push_back("the effects show first in frame " + std::to_string(first) +
                       ", not while the right's press of frame " + std::to_string(press) +
                       " is held");
  }
  // The behaviours stay: the sprite's quad and the beam in every frame from the spawn's on.
  for (size_t k = *spawn; k < level.size(); ++k) {
    if (level[k].beams != 1) {
      failures.push_back(std::to_string(level[k].beams) + " beams drawn" + at(level[k]));
    }
    if (!level[k].sprite) failures.push_back("no sprite quad before the beam" + at(level[k]));
  }
  // The particle: drawn once in every frame from the spawn's to its last, then never again, its
  // last before the level's last (it ends while the level runs).
  size_t end = *spawn;
  while (end < level.size() && level[end].particles == 1)
    ++end;
  if (end == *spawn) failures.push_back("no particle quad after the beam" + at(level[*spawn]));
  if (end == level.size()) failures.push_back("the particle is drawn until the level's last frame");
  for (size_t k = end; k < level.size(); ++k) {
    if (level[k].particles != 0) {
      failures.push_back(std::to_string(level[k].particles) + " particle quads" + at(level[k]) +
                         ", after the particle's last frame " +
                         std::to_string(level[end - 1].frame));
    }
  }
  return failures;
}

std::optional<DrawLog> Parsed(const std::string& text) {
  std::string error;
  return ParseDrawLog(text, &error);
}

// The reader on literal frames: the beam found by its six vertices, the quad before it, the quads
// after it of its declaration (a quad of another declaration and a mesh draw not counted).
TEST(EndToEndThirdLevelEffects, TheFrameReaderFindsTheBeamTheSpriteAndTheParticles) {
  const std::string quad =
      "draw kind=1 primitive=4 start=0 count=6 vertex_bytes=96 vertex_hash=00000000000000AA "
      "index_bytes=12 index_hash=00000000000000BB declaration=40240550\n";
  const std::string other_quad =
      "draw kind=1 primitive=4 start=0 count=6 vertex_bytes=96 vertex_hash=00000000000000AA "
      "index_bytes=12 index_hash=00000000000000BB declaration=40240A20\n";
  const std::string beam =
      "draw kind=0 primitive=4 start=0 count=6 vertex_bytes=144 vertex_hash=00000000000000CC "
      "index_bytes=0 index_hash=0000000000000000 declaration=40240550\n";
  const std::string mesh =
      "draw kind=1 primitive=4 start=0 count=6 vertex_bytes=144 vertex_hash=00000000000000DD "
      "index_bytes=12 index_hash=00000000000000EE declaration=4024DCF0\n";
  const std::optional<DrawLog> log =
      Parsed(mesh + quad + beam + quad + other_quad + "present frame=7\n" + quad + mesh + beam +
             "present frame=8\n" + mesh + quad + "present frame=9\n");
  ASSERT_TRUE(log.has_value());
  ASSERT_EQ(log->frames.size(), 3u);
  const FrameEffects a = EffectsOf(log->frames[0]);
  EXPECT_EQ(a.frame, 7u);
  EXPECT_EQ(a.beams, 1u);
  EXPECT_TRUE(a.sprite);
  EXPECT_EQ(a.particles, 1u);
  const FrameEffects b = EffectsOf(log->frames[1]);
  EXPECT_EQ(b.beams, 1u);
  EXPECT_FALSE(b.sprite);  // the draw before the beam is a mesh's
  EXPECT_EQ(b.particles, 0u);
  const FrameEffects c = EffectsOf(log->frames[2]);
  EXPECT_EQ(c.beams, 0u);
  EXPECT_FALSE(c.sprite);
  EXPECT_EQ(c.particles, 0u);
}

TEST(EndToEndThirdLevelEffects, TheParticleShowsForTheFramesItLivesAndTheBehavioursStay) {
  const std::optional<uint32_t> press = FirstRightPress();
  ASSERT_TRUE(press.has_value()) << "the schedule presses no right";
  const ThirdLevelRun run = RunThirdLevel();
  ASSERT_EQ(run.generator.exit_code, 0) << run.generator.output;
  ASSERT_EQ(run.generator.output, "");
  const std::vector<std::string> messages = run.result.LogMessages();
  std::vector<std::string> failures;
  if (!run.crash.empty()) failures.push_back("the title crashed: " + run.crash);
  if (run.result.LogContains("M6 bounded_exit")) failures.push_back("the guard ended the run");
  if (run.result.exit_code != 0)
    failures.push_back("exit code " + std::to_string(run.result.exit_code));
  if (EngineModesChanged(messages) != kModePath) failures.push_back("not the level's mode path");
  if (const std::optional<std::string> failure = FirstFailureMessage(messages))
    failures.push_back("the log tells of a failure: " + *failure);
  for (const std::string& failure : HeapCheckFailures(messages))
    failures.push_back(failure);
  std::string unread;
  if (const std::optional<DrawLog> log = ReadThirdLevelDrawLog(run, &unread); !log) {
    failures.push_back(unread);
  } else {
    for (const std::string& failure : EffectFailures(*log, *press))
      failures.push_back(failure);
  }
  std::string listed;
  for (const std::string& failure : failures)
    listed += "\n  - " + failure;
  EXPECT_TRUE(failures.empty()) << listed << "\n" << run.result.output;
}

}  // namespace
}  // namespace tavo::test
