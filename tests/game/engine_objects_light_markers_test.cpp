// The light component's marker meshes and event handler. Component (64 bytes, at object +0x1C):
// +0x04 offset (x, y, z), +0x2C renderer light, +0x30 marker mesh. Image floats: 0x82005388 one,
// 0x82005390 zero, 0x820056A0 and 0x820056A4 (grey levels; the latter also the line length),
// 0x82005D9C point size, 0x82009388 and 0x82009384 (third colour and its alpha).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine_objects_component_fixture.h"

namespace tavo::engine::objects::test {
namespace {

inline constexpr uint32_t kMesh = 0x82380000;
inline constexpr uint32_t kMaterial = 0x82381000;
// A part number other than zero, so that a log line such as "index 3 0 0" shows that the number
// handed back was really passed on.
inline constexpr uint16_t kPart = 3;

// Mesh and material calls become log lines, and the tests compare the complete log. A step that is
// missing, repeated or out of order therefore fails, even if the final mesh handle is right.
class LightMarkersTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    // The six values all differ, so a logged colour, size or position shows which constant was
    // read. 0x820056A4 serves twice, as a grey level and as the line's length.
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x820056A0, 0.25f);
    PlantFloat(0x820056A4, 2.0f);
    PlantFloat(0x82005D9C, 0.125f);
    PlantFloat(0x82009388, 0.75f);
    PlantFloat(0x82009384, 0.5f);
    // The new mesh is returned through the first argument. The counts of vertices and parts are
    // logged because they have to match the calls that follow.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x8229E368, [this](uint32_t out, uint32_t vertices, uint32_t parts) {
          PlantU32(out, kMesh);
          Note("mesh " + std::to_string(vertices) + " " + std::to_string(parts));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x8229E408, [this](uint32_t m, uint32_t v, uint32_t index) {
          EXPECT_EQ(m, kMesh);
          Note("vertex " + std::to_string(index) + " " + Vec(v, 3));
        });
    // Two functions share one double and differ only in the logged name. The name is copied into
    // the lambda, because the list it comes from is gone once the loop ends, while the double is
    // called later.
    for (const auto& [address, name] : std::vector<std::pair<uint32_t, std::string>>{
             {0x822A0D88, "part"}, {0x822A0ED8, "line part"}}) {
      RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
          address, [this, n = name](uint32_t, uint32_t out, uint32_t count) {
            PlantU16(out, kPart);
            Note(n + " " + std::to_string(count));
          });
    }
    RegisterDouble<void(uint32_t, uint16_t, uint16_t, uint16_t)>(
        0x822A08A8, [this](uint32_t, uint16_t part, uint16_t element, uint16_t v) {
          Note("index " + std::to_string(part) + " " + std::to_string(element) + " " +
               std::to_string(v));
        });
    // A line element takes two vertex numbers, where a point element above takes one. Their order
    // is logged and so is part of what is checked.
    RegisterDouble<void(uint32_t, uint16_t, uint16_t, uint16_t, uint16_t)>(
        0x822A0AF8, [this](uint32_t, uint16_t part, uint16_t element, uint16_t a, uint16_t b) {
          Note("ends " + std::to_string(part) + " " + std::to_string(element) + " " +
               std::to_string(a) + " " + std::to_string(b));
        });
    // The element number is left unnamed and unlogged in these doubles and the material ones
    // below, so a wrong element would not show there.
    for (const auto& [address, name] : std::vector<std::pair<uint32_t, std::string>>{
             {0x822A0908, "size"}, {0x822A0B80, "width"}}) {
      RegisterDouble<void(uint32_t, uint16_t, uint16_t, float)>(
          address, [this, n = name](uint32_t, uint16_t part, uint16_t, float value) {
            Note(n + " " + std::to_string(part) + " " + std::to_string(value));
          });
    }
    for (const auto& [address, name] : std::vector<std::pair<uint32_t, std::string>>{
             {0x822A0968, "element material"}, {0x822A0BB0, "line material"}}) {
      RegisterDouble<void(uint32_t, uint16_t, uint16_t, uint32_t)>(
          address, [this, n = name](uint32_t, uint16_t part, uint16_t, uint32_t material) {
            Note(n + " " + std::to_string(part) + " " + Hex(material));
          });
    }
    RegisterDouble<void(uint32_t)>(0x8229F878, [this](uint32_t m) { Note("finish " + Hex(m)); });
    RegisterDouble<void(uint32_t)>(0x821CBC70, [this](uint32_t out) {
      PlantU32(out, kMaterial);
      Note("material");
    });
    // Colours are passed by address and logged as four floats, the last being the alpha. Each
    // double also checks that the colour goes to the material just created.
    for (const auto& [address, name] : std::vector<std::pair<uint32_t, std::string>>{
             {0x821CA428, "colour1"}, {0x821CA518, "colour2"}, {0x821CA488, "colour3"}}) {
      RegisterDouble<void(uint32_t, uint32_t)>(address,
                                               [this, n = name](uint32_t m, uint32_t colour) {
                                                 EXPECT_EQ(m, kMaterial);
                                                 Note(n + " " + Vec(colour, 4));
                                               });
    }
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x821CA578, [this](uint32_t, uint32_t word, uint32_t colour) {
          Note("empty " + std::to_string(word) + " " + Vec(colour, 4));
        });
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x821CA598, [this](uint32_t, uint32_t frame) { Note("frame " + std::to_string(frame)); });
  }

  // Joins n consecutive floats with commas, for example "1.000000,2.000000,3.000000". The expected
  // logs are built with std::to_string as well, so both sides have the same six decimals.
  std::string Vec(uint32_t address, int n) const {
    std::string text;
    for (int i = 0; i < n; ++i)
      text += (i ? "," : "") + std::to_string(ReadFloat(address + 4 * static_cast<uint32_t>(i)));
    return text;
  }
  static std::string F(float v) { return std::to_string(v); }
};

// For a line every colour is zero, alpha included. "empty" comes after colour3 here but before it
// in the point material, and the two lists must keep that difference.
const Log kLineMaterial = {
    "material",
    "colour1 0.000000,0.000000,0.000000,0.000000",
    "colour2 0.000000,0.000000,0.000000,0.000000",
    "colour3 0.000000,0.000000,0.000000,0.000000",
    "empty 0 0.000000,0.000000,0.000000,0.000000",
    "frame 2042",
};
// colour1 uses the level planted as 2.0, colour2 and "empty" the one planted as 0.25, all with
// alpha 0. Only colour3 has an alpha, 0.5, from its own constant.
const Log kPointMaterial = {
    "material",
    "colour1 2.000000,2.000000,2.000000,0.000000",
    "colour2 0.250000,0.250000,0.250000,0.000000",
    "empty 0 0.250000,0.250000,0.250000,0.000000",
    "colour3 0.750000,0.750000,0.750000,0.500000",
    "frame 2042",
};

// The calls expected for a line of two vertices. The second lies the planted length of 2.0 back
// along x, so a start of (1, 2, 3) ends at (-1, 2, 3). The element runs from vertex 1 to vertex 0,
// which gives "ends 3 0 1 0".
Log LineMesh(float x, float y, float z, float width) {
  Log log = {
      "mesh 2 1",
      "vertex 0 " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z),
      "vertex 1 " + std::to_string(x - 2.0f) + "," + std::to_string(y) + "," + std::to_string(z),
      "line part 1",
      "ends 3 0 1 0",
      "width 3 " + std::to_string(width)};
  // The material is created and coloured before it is attached to the element, and the mesh is
  // finished last, when everything is in it.
  log.insert(log.end(), kLineMaterial.begin(), kLineMaterial.end());
  log.push_back("line material 3 82381000");
  log.push_back("finish 82380000");
  return log;
}

// The calls expected for a single point: one vertex, and one element that indexes it. It differs
// from the line in using a size instead of a width and in its material.
Log PointMesh(float x, float y, float z, float size) {
  Log log = {"mesh 1 1",
             "vertex 0 " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z),
             "part 1", "index 3 0 0", "size 3 " + std::to_string(size)};
  log.insert(log.end(), kPointMaterial.begin(), kPointMaterial.end());
  log.push_back("element material 3 82381000");
  log.push_back("finish 82380000");
  return log;
}

TEST_F(LightMarkersTest, LineAndPointMeshes) {
  EXPECT_EQ(kBuildLightLineMesh(1.0f, 2.0f, 3.0f, 0.5f), kMesh);
  EXPECT_EQ(log_, LineMesh(1.0f, 2.0f, 3.0f, 0.5f));
  log_.clear();
  EXPECT_EQ(kCreatePointMarkerMesh(-1.0f, 4.0f, 8.0f, 0.125f), kMesh);
  EXPECT_EQ(log_, PointMesh(-1.0f, 4.0f, 8.0f, 0.125f));
}

TEST_F(LightMarkersTest, EventHandlerBuildsTheMarkerAndPlacesTheLight) {
  struct Case {
    uint32_t event;
    uint16_t kind;
    // Whether the object's descriptor gets a scene node. Without one there is no transform to
    // place the light by.
    bool node;
    bool saves, builds, places;
  };
  // Events 0 and 1 build the marker, and 1 also saves first. Events 2 and 5 only place the light,
  // while 6 and 0xFFFFFFFF do nothing. Kind 3 gives a line, and kinds 1 and 2 give a point. The
  // row without a node builds its marker but places nothing.
  const std::vector<Case> cases = {
      {0, 3, true, false, true, true},   {1, 3, true, true, true, true},
      {1, 1, true, true, true, true},    {0, 2, false, false, true, false},
      {2, 3, true, false, false, true},  {5, 1, true, false, false, true},
      {6, 3, true, false, false, false}, {0xFFFFFFFF, 3, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Each case gets new blocks, so a marker or node from an earlier case cannot affect it.
    const uint32_t object = NewObject();
    const uint32_t light = Allocate(64);
    const uint32_t descriptor = Allocate(100);
    PlantU32(object + 0x1C, light);
    PlantU32(object + 4, descriptor);
    PlantFloat(light + 4, 1.0f);
    PlantFloat(light + 8, 2.0f);
    PlantFloat(light + 12, 3.0f);
    PlantU32(light + 0x2C, 0x82390000);
    // A recognisable old marker: it must survive the events that do not build and be replaced by
    // those that do.
    PlantU32(light + 0x30, 0x11111111);
    if (c.node) {
      const uint32_t node = NewObjectNode(object);
      const uint32_t local = Allocate(84);
      // A translation-only local transform (kind 2) by (4, 5, 6): its inverse moves by -4, -5, -6.
      PlantU32(local, 2);
      // Sets the diagonal of the rotation. Rows are 16 bytes apart starting at +4, so the ones go
      // to +4, +24 and +44; the translation row follows at +52.
      for (uint32_t i = 0; i < 3; ++i)
        PlantFloat(local + 4 + 16 * i + 4 * i, 1.0f);
      PlantFloat(local + 4 + 48, 4.0f);
      PlantFloat(local + 4 + 52, 5.0f);
      PlantFloat(local + 4 + 56, 6.0f);
      PlantFloat(local + 4 + 60, 1.0f);
      PlantU32(node + 32, local);
      // The handler finds the transform in steps: object +4 to the descriptor, +0x0C to the node,
      // then +32 to the local transform.
      PlantU32(descriptor + 0x0C, node);
    }
    // Registered anew in each pass because the answer depends on the current case. The argument
    // check shows that the handler asks the renderer light, not the component.
    RegisterDouble<uint16_t(uint32_t)>(0x821E0558, [&](uint32_t l) {
      EXPECT_EQ(l, 0x82390000u);
      return c.kind;
    });
    RegisterDouble<void(uint32_t)>(0x82120238,
                                   [this](uint32_t l) { Note("save light " + Hex(l)); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821E0428, [this](uint32_t l, uint32_t t) {
      Note("place " + Hex(l) + " " + Vec(t + 4 + 48, 3));
    });
    // Cleared after the setup so that only the handler's own calls are compared.
    log_.clear();
    kUpdateLightRecord(ObjectPtr(object), c.event);
    Log expected;
    if (c.saves) expected.push_back("save light " + Hex(light));
    if (c.builds) {
      // The line's width is 1.0 and the point's size is the planted 0.125. Both start at the
      // component's offset, (1, 2, 3).
      const Log mesh =
          c.kind == 3 ? LineMesh(1.0f, 2.0f, 3.0f, 1.0f) : PointMesh(1.0f, 2.0f, 3.0f, 0.125f);
      expected.insert(expected.end(), mesh.begin(), mesh.end());
    }
    // The renderer light receives the inverse of the local transform, hence the negated
    // translation. The component's offset plays no part in this step.
    if (c.places) expected.push_back("place 82390000 -4.000000,-5.000000,-6.000000");
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(ReadU32(light + 0x30), c.builds ? kMesh : 0x11111111u);
  }
}

TEST_F(LightMarkersTest, EventHandlerChecksTheObjectAndComponent) {
  kUpdateLightRecord(ObjectPtr(0), 0);
  kUpdateLightRecord(ObjectPtr(NewObject()), 0);
  // The error record is cleared before each report. A null object gives 14 and a new object with
  // no light gives 15, and no mesh or placing call follows either.
  EXPECT_EQ(log_, (Log{"clear 0", "error 14", "clear 0", "error 15"}));
}

}  // namespace
}  // namespace tavo::engine::objects::test
