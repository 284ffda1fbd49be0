// The third level's ripple pool on the shipped tavo: the level load's resource build gives the
// pool's part a ripple surface (its material's texture name holds the image's ripple marker), and
// the mesh drawing steps and draws that surface in place of the part's own geometry: in every
// frame that shows the level, one indexed triangle strip from the surface's own buffers, its
// vertices the grid the build lays over the pool's rectangle and its indices the strip's, drawn
// with the part's vertex declaration and placed in world space as the level's other meshes are,
// until the pool's object asks the effect procedure to move the surface on the first A press:
// from then on it is drawn the offset away.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/third_level.h"
#include "process/game_data/third_level_surfaces.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// The draw log's primitive code of a triangle strip.
constexpr uint32_t kTriangleStrip = 6;

// The frames a press may take to show in a draw (the input that holds it, the script's run that
// reads it, the frame drawn after), with a frame to spare.
constexpr uint32_t kPressAnswered = 4;

// The frame of the run's first A press (kThirdLevelPadSchedule), 0 when there is none.
uint32_t FirstAPress() {
  const std::vector<uint32_t> presses = ThirdLevelPressFrames("a");
  return presses.empty() ? 0 : presses.front();
}

bool IsRippleDraw(const DrawLogDraw& draw, const layout::RippleDraw& ripple) {
  return draw.vertex_hash == ripple.vertex_hash && draw.index_hash == ripple.index_hash;
}

// What one frame of the level draws of the pool, against the surface's draw; empty when it is
// right: one strip of the surface's bytes with a vertex declaration, placed as the frame's first
// mesh draw is (moved false) or the pool object's offset away from it (moved true), and no draw
// of the pool's part geometry.
std::string PoolShortfall(const DrawLogFrame& frame, const LevelLook& look,
                          const layout::RippleDraw& ripple, const layout::MeshAsset& pool,
                          bool* moved) {
  const DrawLogDraw* mesh = nullptr;
  std::vector<const DrawLogDraw*> strips;
  for (const DrawLogDraw& draw : frame.draws) {
    if (mesh == nullptr && draw.vertex_hash == look.meshes.front().vertex_hash) mesh = &draw;
    if (IsRippleDraw(draw, ripple)) strips.push_back(&draw);
    if (draw.vertex_hash == pool.part_vertex_hash && draw.index_hash == pool.part_index_hash)
      return "the pool's part geometry is drawn";
  }
  if (strips.size() != 1) return std::to_string(strips.size()) + " draws of the ripple surface";
  const DrawLogDraw& strip = *strips.front();
  if (strip.primitive != kTriangleStrip)
    return "the surface is drawn as primitive " + std::to_string(strip.primitive);
  if (strip.start != 0 || strip.count != ripple.index_count)
    return "the strip draws " + std::to_string(strip.count) + " indices from " +
           std::to_string(strip.start);
  if (strip.vertex_bytes != ripple.vertices.size() || strip.index_bytes != ripple.indices.size())
    return "the strip reads " + std::to_string(strip.vertex_bytes) + " vertex and " +
           std::to_string(strip.index_bytes) + " index bytes";
  // The part's own declaration (each part's geometry holds its own), set before the strip.
  if (strip.declaration == 0) return "the strip is drawn without a vertex declaration";
  if (mesh == nullptr) return "no draw of the level's first mesh";
  if (!strip.transform || !mesh->transform) return "a draw without its transform";
  if (*strip.transform == *mesh->transform) {
    *moved = false;
    return {};
  }
  // Moved: the surface drawn the offset away from the mesh, so its eye lies the offset back.
  const std::optional<EyePoint> strip_eye = EyeOfTransform(*strip.transform);
  const std::optional<EyePoint> mesh_eye = EyeOfTransform(*mesh->transform);
  if (!strip_eye || !mesh_eye) return "a transform without an eye";
  const double dx = mesh_eye->x - strip_eye->x, dy = mesh_eye->y - strip_eye->y,
               dz = mesh_eye->z - strip_eye->z;
  constexpr double kTolerance = 1e-3;
  if (std::fabs(dx - layout::kPoolMoveOffset[0]) > kTolerance ||
      std::fabs(dy - layout::kPoolMoveOffset[1]) > kTolerance ||
      std::fabs(dz - layout::kPoolMoveOffset[2]) > kTolerance)
    return "the strip is placed (" + std::to_string(dx) + ", " + std::to_string(dy) + ", " +
           std::to_string(dz) + ") from the level's meshes";
  *moved = true;
  return {};
}

TEST(EndToEndThirdLevelSurfaces, ThePoolsRippleSurfaceIsDrawnInPlaceOfItsPartAndMovesOnThePress) {
  const layout::RippleDraw ripple = layout::ThirdLevelPoolRippleDraw();
  ASSERT_GT(ripple.index_count, 0u) << "the pool's data gives no ripple grid";
  const layout::MeshAsset pool = layout::ThirdLevelPool().mesh;
  const ThirdLevelRun run = RunThirdLevel();
  ASSERT_EQ(run.generator.exit_code, 0) << run.generator.output;
  EXPECT_EQ(run.crash, "");
  EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
  const std::vector<std::string> messages = run.result.LogMessages();
  const std::optional<std::string> failure = FirstFailureMessage(messages);
  EXPECT_FALSE(failure.has_value()) << *failure;
  for (const std::string& message : messages) {
    EXPECT_FALSE(message.starts_with("Texture file ") &&
                 message.find(layout::ThirdLevelPool().texture_file) != std::string::npos)
        << message;
  }
  std::string unread;
  const std::optional<DrawLog> log = ReadThirdLevelDrawLog(run, &unread);
  ASSERT_TRUE(log) << unread;
  const LevelLook look = ThirdLevelLook();
  ASSERT_GE(FramesShowingLevel(*log, look).size(), 10u);
  // Every frame that draws the level's meshes (the level's first frame among them, which still
  // clears to black) draws the surface once; no other frame draws it.
  size_t checked = 0;
  std::vector<uint32_t> unmoved, moved;
  for (const DrawLogFrame& frame : log->frames) {
    size_t meshes = 0, strips = 0;
    for (const layout::ThirdLevelMesh& m : layout::ThirdLevelMeshes()) {
      meshes += std::any_of(frame.draws.begin(), frame.draws.end(), [&](const DrawLogDraw& d) {
        return d.vertex_hash == m.mesh.part_vertex_hash && d.index_hash == m.mesh.part_index_hash;
      });
    }
    for (const DrawLogDraw& draw : frame.draws) strips += IsRippleDraw(draw, ripple) ? 1 : 0;
    if (meshes != look.meshes.size()) {
      EXPECT_EQ(strips, 0u) << "frame " << frame.frame << " draws the surface without the level";
      continue;
    }
    ++checked;
    bool frame_moved = false;
    const std::string shortfall = PoolShortfall(frame, look, ripple, pool, &frame_moved);
    EXPECT_EQ(shortfall, "") << "frame " << frame.frame;
    if (!shortfall.empty()) break;
    (frame_moved ? moved : unmoved).push_back(frame.frame);
  }
  EXPECT_GE(checked, FramesShowingLevel(*log, look).size());
  // The pool object's move comes on the first A press and stays: every frame before it draws the
  // surface in its place, every frame from a few after it moved.
  const uint32_t press = FirstAPress();
  ASSERT_GT(press, 0u);
  ASSERT_FALSE(unmoved.empty());
  ASSERT_FALSE(moved.empty()) << "the surface never moved";
  EXPECT_LT(unmoved.back(), moved.front());
  EXPECT_LE(unmoved.back(), press + kPressAnswered) << "the move came late";
  EXPECT_GT(moved.front(), press);
}

// The surface's draw as the build lays it out: the pool's 4 x 2 rectangle at two cells a unit,
// its 8 cells across rounded up to 16, so 17 x 5 points a quarter and a half apart; every point on
// the pool's faces, so each takes the part's colour (the unit in red, green and blue, the colour
// scale in alpha); the strip of the rows' pairs joined by repeated points.
TEST(EndToEndThirdLevelSurfaces, TheRippleDrawIsTheGridTheBuildLaysOverThePool) {
  const layout::RippleDraw ripple = layout::ThirdLevelPoolRippleDraw();
  EXPECT_EQ(ripple.columns, 17);
  EXPECT_EQ(ripple.rows, 5);
  ASSERT_EQ(ripple.vertices.size(), 17u * 5u * 24u);
  EXPECT_EQ(ripple.index_count, 2u * 4u * 18u - 2u);
  const auto word = [&](size_t at) {
    return uint32_t{ripple.vertices[at]} << 24 | uint32_t{ripple.vertices[at + 1]} << 16 |
           uint32_t{ripple.vertices[at + 2]} << 8 | ripple.vertices[at + 3];
  };
  // Point (row 2, column 3): x = -2 + 3 / 4, y = -9 + 2 / 2.
  const size_t at = (2 * 17 + 3) * 24;
  EXPECT_EQ(word(at), 0xBFA00000u);       // -1.25
  EXPECT_EQ(word(at + 4), 0xC1000000u);   // -8.0
  EXPECT_EQ(word(at + 8), 0u);
  EXPECT_EQ(word(at + 12), 0xFF010101u);
  EXPECT_EQ(word(at + 16), 0u);
  EXPECT_EQ(word(at + 20), 0u);
  // The strip: 0, 17, 1, 18, ... 16, 33, then 33 and 17 repeated before the next pair of rows.
  const auto index = [&](size_t i) {
    return static_cast<uint32_t>(ripple.indices[2 * i] << 8 | ripple.indices[2 * i + 1]);
  };
  EXPECT_EQ(index(0), 0u);
  EXPECT_EQ(index(1), 17u);
  EXPECT_EQ(index(33), 33u);
  EXPECT_EQ(index(34), 33u);
  EXPECT_EQ(index(35), 17u);
  EXPECT_EQ(index(36), 17u);
  EXPECT_EQ(index(ripple.index_count - 1), 84u);
}

}  // namespace
}  // namespace tavo::test
