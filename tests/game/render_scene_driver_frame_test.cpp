// One frame of one view through the scene frame driver: no surface, a surface facing away, a
// window carrying the viewer to its destination, and the switches that leave parts out.
#include <gtest/gtest.h>

#include "render_scene_driver_fixture.h"

namespace tavo::render::scene_driver::test {
namespace {

using ::testing::ElementsAre;

// Runs whole frames through DrawSceneFrame and checks them by the order of events that the service
// doubles log. SetUp lays out volume node A as the start of the frame, D as a place for a window
// to lead to, a viewer, and one panel surface that stays unreported until a test turns it on. A
// test then changes records or registers its own doubles, calls Frame, and compares events and
// guest words. The frame puts the viewer, camera and material back before it returns, so what they
// hold in the middle of a frame has to be sampled inside a double.
class SceneFrameTest : public SceneDriverTest {
 protected:
  static constexpr uint32_t kFlags = 0x0F300000;

  void SetUp() override {
    // Has to come first: it commits the work area and zeroes the sixteen bytes at 0x82CA9100. A
    // switch in those bytes, such as the ones at +8 and +10, therefore has to be planted by the
    // test body.
    SceneDriverTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    a_ = VolumeNode("A");
    d_ = VolumeNode("D");
    // The classify double looks its result up by the address of the box's min corner and answers 0
    // for one not listed, so both volumes are entered here with outcome 1.
    for (uint32_t node : {a_, d_}) outcomes_[VolumeOf(node) + kVolumeMin] = 1;
    // A value that stands out in the log: it comes back as "cull 250" at the start of a frame and
    // as "cull float 250" in the main pass.
    PlantFloat(VolumeOf(a_) + kVolumeCull, 250.0f);
    for (uint32_t i = 0; i < 112; i += 4) PlantU32(kView + i, 0);
    // Four different values, 10 to 13, so that a rectangle word cleared, swapped or left narrowed
    // by a surface's view shows up in ExpectRectKept.
    for (uint32_t i = 0; i < 4; ++i) PlantU32(kView + 56 + 4 * i, 10 + i);

    PlantViewer();

    // A panel in the plane y = 0, facing +y, with its four corners at heights 0 and 2.
    mesh_ = Mesh({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}}, {{0, 1, 2}, {1, 3, 2}}, {0, 1, 0});
    surface_ = Alloc(128, "S");
    PlantU32(surface_ + kNodeType, 0x40);
    // Unit axes and no translation, so the mesh's vertex positions are world positions too and the
    // tests can work out distances straight from them.
    PlantU32(surface_ + kNodeGlobal, NewTransform(1, 0, 0, 0));
    PlantU32(surface_ + kNodeLocal, NewTransform(1, 0, 0, 0));
    // Zeroed by Alloc, so the destination word at +12 is null. With no destination the panel
    // behaves as a mirror; WindowToD fills the word and makes it a window.
    payload_ = Alloc(16);
    PlantU32(surface_ + kNodePayload, payload_);

    RegisterDouble<uint32_t(uint32_t)>(0x8211D7F8, [this](uint32_t slot) {
      return slot == 0 ? viewer_node_ : 0u;
    });
    // Stands in for the surface search. It reads with_surface_, surface_ and mesh_ at the time of
    // the call, so a test may replace them after SetUp. When it has nothing to report it returns
    // without touching the count.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int16_t)>(
        kCollectSurfaces, [this](uint32_t, uint32_t node, uint32_t nodes, uint32_t meshes,
                                 uint32_t count, int16_t) {
          // The surface pass word is logged with the call, which shows that the search from A runs
          // while that word is still 0.
          Log("collect " + Name(node) + " pass " + std::to_string(ReadU32(0x82CA9100)));
          if (node != a_ || !with_surface_) return;
          PlantU32(nodes, surface_);
          PlantU32(meshes, mesh_);
          PlantU16(count, 1);
        });
    RegisterDouble<uint32_t(int16_t, uint32_t)>(0x821BD688, [this](int16_t, uint32_t) {
      Log("copy group");
      return 1u;
    });
    // Leaves the out word unwritten, so no camera is handed over. The mirror tests register their
    // own double at this address to supply one.
    RegisterDouble<void(int16_t, int16_t, uint32_t)>(0x821C1790, [](int16_t, int16_t, uint32_t) {});
    RegisterDouble<void()>(0x821DDCA8, [this] { Log("flush lists"); });
    RegisterDouble<void()>(0x821DCD38, [this] { Log("reset lists"); });
    RegisterDouble<void()>(0x821E1988, [] {});
    RegisterDouble<uint32_t(uint32_t)>(0x822F74B0, [this](uint32_t node) {
      Log("push node " + Name(node));
      return 1u;
    });
    RegisterDouble<uint32_t(uint32_t)>(0x822F69A0, [this](uint32_t) {
      Log("push view transform");
      return 1u;
    });
    RegisterDouble<uint32_t()>(0x822F6888, [this] {
      Log("pop transform");
      return 1u;
    });
    RegisterDouble<uint32_t()>(0x822F6A30, [this] {
      Log("pop view transform");
      return 1u;
    });
    RegisterDouble<void(uint32_t)>(0x8210EDE0, [](uint32_t) {});
    RegisterDouble<void(uint32_t)>(0x822F7558, [](uint32_t) {});
    RegisterDouble<void(uint32_t)>(0x8211DAA8, [this](uint32_t slot) {
      Log("update slot " + std::to_string(slot));
    });
    // Logs the effects pass word as it is during the call; after the frame it is 0 again and could
    // no longer be seen.
    RegisterDouble<void(uint32_t)>(0x82196290, [this](uint32_t) {
      Log("effects " + std::to_string(ReadU32(0x82CA9104)));
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kDrawSubtreeLit, [this](uint32_t, uint32_t node, uint32_t mask) {
          // The surface drawing byte is sampled here for the same reason: it is 1 while the
          // surface is drawn and ExpectWordsClear wants it 0 afterwards.
          Log("surface " + Name(node) + " " + Hex(mask) + " drawing " +
              std::to_string(ReadU8(0x82CA9109)));
        });
  }
  // A window surface: its destination stands in volume node D at (100, 0, 0).
  void WindowToD() {
    with_surface_ = true;
    // The driver gets from the destination to volume node D through the node's payload object, the
    // component at +32 and that component's first word, which PlacedObjectNode links up.
    const uint32_t dest = PlacedObjectNode("dest", d_);
    PlantU32(dest + kNodeGlobal, NewTransform(2, 100, 0, 0));
    PlantU32(payload_ + 12, dest);
  }
  // Follows the mesh's part array at +20 to part 0 and its triangle array at +12. A triangle is
  // three 16-bit vertex indices, so byte +2 is the second corner of triangle 0 and +6 the first
  // corner of triangle 1.
  uint32_t PanelTriangles() const { return ReadU32(ReadU32(ReadU32(mesh_ + 20)) + 12); }
  void Frame() {
    DrawSceneFrame(Vec3Ptr(viewer_), 1, 17, ViewPtr(kView), SceneNodePtr(a_), kFlags);
  }
  void ExpectRectKept() {
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(kView + 56 + 4 * i), 10 + i);
  }
  void ExpectWordsClear() {
    EXPECT_EQ(ReadU32(0x82CA9100), 0u) << "surface pass";
    EXPECT_EQ(ReadU32(0x82CA9104), 0u) << "effects pass";
    EXPECT_EQ(ReadU8(0x82CA9109), 0u) << "surface drawing";
  }
  uint32_t d_ = 0, mesh_ = 0, surface_ = 0,
           payload_ = 0;
  bool with_surface_ = false;
};

TEST_F(SceneFrameTest, WithoutASurfaceOnlyTheMainPassDraws) {
  Frame();
  // The full list, so an extra event fails the test as well. The second "disable params" and the
  // lines after it belong to the main pass; no slot update appears because the viewer is not
  // moved.
  EXPECT_THAT(Events(), ElementsAre("cull 250", "collect A pass 0", "reset view stack",
                                    "disable params", "classify A.min 0", "fill slots 1",
                                    "disable params", "cull float 250", "distance 0",
                                    "clear lights"));
  ExpectRectKept();
  ExpectWordsClear();
}

TEST_F(SceneFrameTest, ALevelTransitionCollectsNoSurface) {
  // The surface is turned on so that the missing collect event can come from the transition byte
  // alone, not from a level without surfaces.
  with_surface_ = true;
  transition_ = 2;
  Frame();
  EXPECT_TRUE(Events("collect").empty());
  EXPECT_TRUE(Events("surface").empty());
}

TEST_F(SceneFrameTest, ASurfaceFacingAwayIsNotRenderedButDrawnBeforeTheMainPass) {
  with_surface_ = true;
  // The panel lies in y = 0 and faces +y, so a viewer at y = -5 is 5 units behind it. Just the
  // position passed to the frame changes; the viewer's node stays at (1, 5, 1).
  PlantFloat(viewer_ + 4, -5);
  Frame();
  // A is the one volume classified and no effects event appears, so no view was rendered for the
  // surface. It is still drawn between the two view stack resets, with 0x8000000 taken off the
  // frame's flags: 0xF300000 becomes 0x7300000.
  EXPECT_THAT(Events(), ElementsAre("cull 250", "collect A pass 0", "copy group",
                                    "reset view stack", "push node S", "push view transform",
                                    "disable params", "surface S 7300000 drawing 1",
                                    "flush lists", "reset lists", "clear lights",
                                    "pop transform", "pop view transform", "reset view stack",
                                    "disable params", "classify A.min 0", "fill slots 1",
                                    "disable params", "cull float 250", "distance 0",
                                    "clear lights"));
  ExpectRectKept();
  ExpectWordsClear();
}

TEST_F(SceneFrameTest, AViewerInTheSurfacePlaneCountsAsFacingIt) {
  WindowToD();
  // Distance to the plane is exactly 0. The classify event for D proves that the window's view was
  // rendered, so the facing test has to let zero through.
  PlantFloat(viewer_ + 4, 0);
  Frame();
  EXPECT_THAT(Events("classify"), ElementsAre("classify D.min 0", "classify A.min 0"));
}

TEST_F(SceneFrameTest, AWindowCarriesTheViewerToItsDestinationAndBack) {
  WindowToD();
  Members(d_, {ObjectNode("d1", 0x0FF00000)});
  Frame();
  // D comes before A because the window's view is finished before the main pass starts.
  EXPECT_THAT(Events("classify"), ElementsAre("classify D.min 0", "classify A.min 0"));
  EXPECT_THAT(Events("object"), ElementsAre("object d1 F200000 1"))
      << "the window view takes 0x100000 off the draw flags";
  EXPECT_THAT(Events("effects"), ElementsAre("effects 1"));
  // One update after the viewer is placed at the destination and one after it is put back. Without
  // the second, what hangs on the slot would keep the destination's position.
  EXPECT_THAT(Events("update slot"), ElementsAre("update slot 0", "update slot 0"));
  EXPECT_THAT(Events("surface"), ElementsAre("surface S 7300000 drawing 1"));
  // The viewer is back where it was: translation (1, 5, 1) and the unit axes.
  const uint32_t global = ReadU32(viewer_node_ + kNodeGlobal);
  // In a transform the translation is at +52, +56 and +60, and the diagonal of the axes at +4, +24
  // and +44.
  EXPECT_EQ(ReadFloat(global + 52), 1.0f);
  EXPECT_EQ(ReadFloat(global + 56), 5.0f);
  EXPECT_EQ(ReadFloat(global + 60), 1.0f);
  EXPECT_EQ(ReadFloat(global + 4), 1.0f);
  EXPECT_EQ(ReadFloat(global + 24), 1.0f);
  ExpectRectKept();
  ExpectWordsClear();
}

TEST_F(SceneFrameTest, AWindowCarriesTheViewerThroughThePanelFrameToTheDestination) {
  WindowToD();
  // The panel's top edge runs from (2, 0, 2) to (0, 0, 2), against the viewer's first axis: the
  // window frame has the axes (-1, 0, 0), (0, 1, 0), (0, 0, -1) at (2, 0, 2). The viewer at
  // (1, 5, 1) is (1, 5, 1) in that frame, which the destination at (100, 0, 0) carries to
  // (101, 5, 1); the viewer's axes turn with the frame.
  std::vector<std::vector<float>> placed;
  // Replaces the logging double from SetUp. Each slot update is a moment when the viewer's
  // transform has just been written, so the two samples are the placed and the restored one.
  RegisterDouble<void(uint32_t)>(0x8211DAA8, [&](uint32_t) {
    const uint32_t global = ReadU32(viewer_node_ + kNodeGlobal);
    std::vector<float> words;
    // Translation first, then the three axes. Axis rows are 16 bytes apart and the fourth word of
    // each is skipped.
    for (uint32_t offset : {52u, 56u, 60u, 4u, 8u, 12u, 20u, 24u, 28u, 36u, 40u, 44u})
      words.push_back(ReadFloat(global + offset));
    placed.push_back(words);
  });
  Frame();
  ASSERT_EQ(placed.size(), 2u);
  // From the frame's origin (2, 0, 2) the viewer is at (-1, 5, -1); measured along the axes (-1,
  // 0, 0), (0, 1, 0), (0, 0, -1) that gives (1, 5, 1), and adding the destination's 100 in x gives
  // (101, 5, 1).
  EXPECT_EQ(placed[0], (std::vector<float>{101, 5, 1, -1, 0, 0, 0, 1, 0, 0, 0, -1}));
  EXPECT_EQ(placed[1], (std::vector<float>{1, 5, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST_F(SceneFrameTest, AWindowWhosePanelNamesVerticesPastTwelveHasThoseCornersLeftOut) {
  WindowToD();
  const uint32_t tris = PanelTriangles();
  // Index 12 is the first one left out, as the table takes 0 to 11. The triangles become (0, 12,
  // 2) and (0xFFFF, 3, 2), which still name corners 0, 2 and 3, enough to build the window's
  // frame.
  PlantU16(tris + 2, 12);      // a corner past the table
  PlantU16(tris + 6, 0xFFFF);  // and one far past it
  Frame();
  EXPECT_THAT(Events("classify"), ElementsAre("classify D.min 0", "classify A.min 0"));
}

TEST_F(SceneFrameTest, AWindowPanelWithFewerThanTwoCornersIsNotRenderedButDrawn) {
  WindowToD();
  const uint32_t tris = PanelTriangles();
  // Five of the six indices become 40 and are left out, so corner 0 alone remains and no edge can
  // be formed for the window's frame.
  for (uint32_t i = 0; i < 6; ++i) PlantU16(tris + 2 * i, i == 0 ? 0 : 40);
  Frame();
  EXPECT_THAT(Events("classify"), ElementsAre("classify A.min 0"));
  EXPECT_THAT(Events("surface"), ElementsAre("surface S 7300000 drawing 1"));
}

TEST_F(SceneFrameTest, AMirrorWithEmptyScreenBoundsIsNeitherRenderedNorDrawnAndTheCameraReturns) {
  with_surface_ = true;
  // A three-corner panel: the near-plane fit finds no quad, so its screen bounds are empty.
  mesh_ = Mesh({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}}, {{0, 1, 2}}, {0, 1, 0});
  const uint32_t camera = Alloc(220, "camera");
  // The camera's transform starts at +4 with its kind, and its matrix at +8. The matrix takes
  // world to camera, so a camera at y = 5 has -5 as its y translation: y' = y - 5.
  PlantU32(camera + 4, 2);
  PlantFloat(camera + 4 + 4, 1.0f);
  PlantFloat(camera + 4 + 56, -5.0f);
  for (uint32_t diagonal : {28u, 48u, 68u}) PlantFloat(camera + diagonal, 1.0f);
  const std::vector<uint8_t> before = ReadBytes(camera, 220);
  RegisterDouble<void(int16_t, int16_t, uint32_t)>(0x821C1790,
                                                   [camera, this](int16_t, int16_t, uint32_t out) {
                                                     PlantU32(out, camera);
                                                   });
  std::vector<uint32_t> set;
  std::vector<float> reflected;
  RegisterDouble<void(int16_t, int16_t, uint32_t)>(
      0x821C1A08, [&](int16_t, int16_t, uint32_t c) {
        set.push_back(c);
        // Copied during the first call, while the working copy holds the reflected camera; the
        // second call passes the view's own camera.
        if (set.size() == 1)
          for (uint32_t i = 0; i < 16; ++i) reflected.push_back(ReadFloat(c + 8 + 4 * i));
      });
  Frame();
  ASSERT_EQ(set.size(), 2u);
  // The camera at (0, 5, 0) mirrored in the panel's plane y = 0: at (0, -5, 0), its y axis
  // turned over.
  EXPECT_EQ(reflected, (std::vector<float>{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, -5, 0, 1}));
  EXPECT_NE(set[0], camera) << "the working copy, reflected";
  EXPECT_EQ(set[1], camera) << "then the view's own camera again";
  EXPECT_EQ(ReadBytes(camera, 220), before);
  // A frame without a surface logs "cull 250" once; the other two come with the attempt at the
  // mirror's view, even though nothing is drawn for it.
  EXPECT_THAT(Events("cull"), ElementsAre("cull 250", "cull 250", "cull 250", "cull float 250"));
  EXPECT_TRUE(Events("surface").empty());
  EXPECT_THAT(Events("classify"), ElementsAre("classify A.min 0"));
  ExpectRectKept();
  ExpectWordsClear();
}

TEST_F(SceneFrameTest, AMirrorSeenOnScreenDrawsTheReflectedSceneThenItselfThenTheMainPass) {
  with_surface_ = true;
  Members(a_, {ObjectNode("a1", 0x0FF00000)});
  // A parallel camera below the panel's plane (y = -5), unit screen scale: the reflected camera
  // sees the panel at screen y = 5, inside the view's rectangle (0, 100) x (0, 100).
  const uint32_t camera = Alloc(220, "camera");
  PlantU32(camera, 100);
  PlantU32(camera + 4, 2);
  for (uint32_t diagonal : {8u, 28u, 48u, 68u}) PlantFloat(camera + diagonal, 1.0f);
  // Here the matrix gives y' = y + 5, a camera at y = -5. Reflected it is y' = -y + 5, so the
  // panel's y = 0 lands on 5.
  PlantFloat(camera + 4 + 56, 5.0f);
  PlantFloat(camera + 96, 0.5f);     // near
  PlantFloat(camera + 100, 1000.0f);  // far
  PlantFloat(camera + 108, 1.0f);
  PlantFloat(camera + 112, 1.0f);
  const std::vector<uint8_t> before = ReadBytes(camera, 220);
  const uint32_t rect[4] = {0, 100, 0, 100};
  for (uint32_t i = 0; i < 4; ++i) PlantU32(kView + 56 + 4 * i, rect[i]);
  RegisterDouble<void(int16_t, int16_t, uint32_t)>(
      0x821C1790, [camera, this](int16_t, int16_t, uint32_t out) { PlantU32(out, camera); });
  Frame();
  // The object a1 is drawn twice, first in the mirror's view with 0xF300000 less 0x2100000, which
  // is 0xD200000, then in the main pass with the frame's own flags.
  EXPECT_THAT(Events("object"), ElementsAre("object a1 D200000 1", "object a1 F300000 1"))
      << "the mirror view from the volume it was found in, 0x2100000 off the draw flags";
  EXPECT_THAT(Events("effects"), ElementsAre("effects 1"));
  EXPECT_THAT(Events("surface"), ElementsAre("surface S 7300000 drawing 1"));
  EXPECT_EQ(ReadBytes(camera, 220), before);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(kView + 56 + 4 * i), rect[i]);
  ExpectWordsClear();
}

TEST_F(SceneFrameTest, AWindowPlacingTheViewerDrawsItsSurfaceWithTheOverrideTextureAndPutsItBack) {
  with_surface_ = true;
  const uint32_t dest = PlacedObjectNode("dest", d_);
  PlantU32(dest + kNodeGlobal, NewTransform(2, 100, 0, 0));
  // This object flag on the destination selects the case under test; the windows made by WindowToD
  // leave the flags at 0.
  object_flags_[dest] = 0x4;
  // The surface's material: through the payload's table to a mesh whose part 0 names it.
  const uint32_t material = Alloc(392);
  const uint32_t texture = Alloc(128);
  PlantU32(material + 104, texture);
  PlantU8(material + 108, 1);
  const uint32_t surface_mesh = Mesh({{0, 0, 0}}, {});
  // The first word of a part record names its material, so this replaces the zero that Mesh left
  // there.
  PlantU32(ReadU32(ReadU32(surface_mesh + 20)), material);
  // A new payload record, so the destination has to be planted in it again and the surface's node
  // pointed at it. The table in it leads to the mesh and through part 0 to the material.
  payload_ = TablePayload(surface_mesh);
  PlantU32(payload_ + 12, dest);
  PlantU32(surface_ + kNodePayload, payload_);
  std::vector<float> placed;
  RegisterDouble<void(uint32_t)>(0x8211DAA8, [&](uint32_t) {
    const uint32_t global = ReadU32(viewer_node_ + kNodeGlobal);
    placed.push_back(ReadFloat(global + 52));
  });
  // Start values that differ from the expected 0 and 2, so the checks fail if the surface is never
  // drawn.
  uint32_t drawn_texture = 1, drawn_blend = 0;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(kDrawSubtreeLit, [&](uint32_t, uint32_t, uint32_t) {
    drawn_texture = ReadU32(material + 104);
    drawn_blend = ReadU8(material + 108);
  });
  Frame();
  // The viewer stands at x = 100, the destination's own position, not at the 101 that carrying it
  // through the panel's frame would give.
  EXPECT_EQ(placed, (std::vector<float>{100.0f, 1.0f})) << "at the destination, then back";
  EXPECT_EQ(drawn_texture, 0u) << "the override texture (none while it is not built)";
  EXPECT_EQ(drawn_blend, 2u);
  EXPECT_EQ(ReadU32(material + 104), texture);
  EXPECT_EQ(ReadU8(material + 108), 1u);
}

TEST_F(SceneFrameTest, TheOverrideFillsTheParameterBlockFromTheGlobalBlockFirst) {
  const uint32_t block_word = RenderContextBlockWord();
  // Turns the override on. It has to follow SetUp, which clears this byte.
  PlantU8(0x82CA910A, 1);
  const uint32_t global = 0x82CA9120;
  for (uint32_t i = 0; i < 4; ++i) PlantU32(global + 4 * i, 0xC0 + i);
  PlantFloat(global + 20, 0.5f);  // a
  PlantFloat(global + 100, 6);    // b
  PlantFloat(global + 28, 0.75f);  // c
  PlantFloat(global + 32, 4);     // d
  PlantFloat(global + 24, 9);     // e
  Frame();
  // Event 0 is "cull 250", and in a frame without the override event 1 is already the surface
  // search. Being second means the block is enabled before any surface or volume is handled.
  EXPECT_EQ(Events().at(1), "enable params");
  // Read after the frame, because the word is filled in during it; the assertion stops the test
  // before the block is read through a null address.
  const uint32_t block = ReadU32(block_word);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(ReadFloat(block), 4.0f);
  EXPECT_EQ(ReadFloat(block + 4), 6.0f);
  // The larger of d = 4 and b = 6 is 6, which is below e = 9, so 9 is stored.
  EXPECT_EQ(ReadFloat(block + 8), 9.0f) << "e, as the larger does not exceed it";
  EXPECT_EQ(ReadFloat(block + 12), 0.5f) << "a, the block's +20";
  EXPECT_EQ(ReadFloat(block + 16), 0.75f) << "c, the block's +28";
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(block + 20 + 4 * i), 0xC0 + i);
}

TEST_F(SceneFrameTest, WithTheMainPassDisabledOnlyTheSurfaceIsDrawn) {
  with_surface_ = true;
  PlantFloat(viewer_ + 4, -5);
  // Leaves the main pass out. With the viewer behind the panel no surface view is rendered either,
  // so a classify event from any source would be an error.
  PlantU8(0x82CA9108, 1);
  Frame();
  EXPECT_THAT(Events("surface"), ElementsAre("surface S 7300000 drawing 1"));
  EXPECT_TRUE(Events("classify").empty());
}

}  // namespace
}  // namespace tavo::render::scene_driver::test
