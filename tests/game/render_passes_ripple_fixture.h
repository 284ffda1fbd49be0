// Ripple surfaces over small generated meshes: a device, the image constants the module reads, an
// engine allocator from the checking heap, and meshes planted at literal offsets (mesh +0
// positions, +8 alpha record, +36 vertex count; part +0 material, +4 triangle count, +12
// triangles).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/heap/process_heap.h>

#include "runtime/graphics_fixture.h"
#include "support/log_capture.h"

namespace tavo::test {

// Sets up guest memory and host doubles so that tests can call the ripple routines by address and
// read the results straight out of guest memory. SetUp plants the image constants and an identity
// matrix, and replaces the engine allocator with a double that records the blocks it hands out. A
// test then plants a mesh, gets its surface from Create and steps it with StepSurface. TearDown
// destroys the surfaces and expects blocks_ to be empty, so a leaked block fails a test whose own
// checks passed.
class RippleFixture : public GraphicsTest {
 public:
  // The image constants (chosen values; the module reads them from the image).
  struct Constants {
    // Changing a copy of these has no effect on the module until PlantConstants writes it to guest
    // memory.
    float density = 1.0f, weight_tolerance = 1e-4f, equal_weight = 1.0f / 3.0f;
    float edge = 0.5f, diagonal = 0.25f, centre = 2.0f, velocity = 0.5f, step = 0.5f,
          damping = 0.98f, band_low = -1e-4f, band_high = 1e-4f, max = 4.0f, min = -4.0f,
          slope = 0.5f, to_z = 0.25f, drops_per_column = 0.25f, random_scale = 1.0f / 32768.0f,
          tracked_amplitude = 0.75f, drop_amplitude = 0.5f, min_y_extent = 1e-3f;
    double activation_limit = 100.0;
  };

 protected:
  static constexpr uint32_t kDeviceCell = 0x829A45D0;
  static constexpr uint32_t kSurfaces = 0x82B385D8, kQueue = 0x82B385D4, kParkedFlag = 0x82B385D0;
  static constexpr uint32_t kTracked = 0x82C21D70;
  static constexpr uint32_t kPause = 0x82C068E8, kScriptPause = 0x82C07D5A;
  static constexpr uint32_t kCullCache = 0x82AABD0C, kDepthWriteCache = 0x82AABD10;
  static constexpr uint32_t kAddressUCache = 0x82AABB88, kAddressVCache = 0x82AABB8C;
  static constexpr uint32_t kEngineAlloc = 0x82189610, kEngineFree = 0x82189958;
  static constexpr uint32_t kColourArray = 0x827CD570, kUploadMatrix = 0x821DA598;
  static constexpr uint32_t kMarker = 0x82014D40;

  // Surface record offsets.
  static constexpr uint32_t kHeights0 = 12, kHeights1 = 20, kWorkMin = 28, kWorkMax = 44,
                            kBaseMin = 60, kBaseMax = 76, kCellW = 92, kCellH = 96, kCols = 100,
                            kRows = 104, kAcross = 108, kDown = 112, kCurrent = 116, kPart = 124,
                            kMeshWord = 128, kDropWord = 136, kDropAmp = 140, kToggle = 144,
                            kWorld = 148, kActive = 212, kParked = 216, kOffset = 220,
                            kParkedPoint = 232, kParkedAmp = 244, kParkedWord = 248,
                            kVertexCount = 252, kPrimitives = 256, kIndexCounter = 260,
                            kVertexBuffer = 264, kIndexBuffer = 268, kCursor = 272;

  static constexpr uint32_t kWork = 0x38100000;  // meshes, points, matrices
  // PlantMesh clears a whole 0x1000 slot, so slot 15 would wipe the matrix and points kept from
  // +0xF000; slots 0 to 14 are usable.
  static constexpr uint32_t kMatrix = kWork + 0xF000, kPoint = kWork + 0xF100,
                            kPoint2 = kWork + 0xF110, kOut = kWork + 0xF200;

  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kWork, 0x10000);
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDeviceCell, device_);
    PlantConstants(Constants{});
    PlantString(kMarker, "ripple");
    // A refused allocation returns 0 and is not recorded, so blocks_ holds live blocks only.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [this](uint32_t size, uint32_t c) {
      EXPECT_EQ(c, 1u);
      const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
      if (block != 0) blocks_.insert(block);
      return block;
    });
    // Receives the address of the cell that holds the block, not the block, and zeroes the cell
    // after the free. A block freed twice, or one the allocator double did not hand out, makes
    // erase return 0 and fails the expectation.
    RegisterDouble<void(uint32_t, uint32_t)>(kEngineFree, [this](uint32_t cell, uint32_t c) {
      EXPECT_EQ(c, 1u);
      const uint32_t block = ReadU32(cell);
      EXPECT_EQ(blocks_.erase(block), 1u) << std::hex << block;
      vdk::heap::ProcessHeap()->Free(block);
      PlantU32(cell, 0);
    });
    RegisterDouble<uint32_t(uint32_t)>(kColourArray, [this](uint32_t source) {
      colour_sources_.push_back(source);
      return colour_table_;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kUploadMatrix, [this](uint32_t device, uint32_t kind, uint32_t matrix) {
          EXPECT_EQ(device, device_);
          EXPECT_EQ(kind, 0u);
          uploads_.push_back(matrix);
          return 0u;
        });
    // Elements 0, 5, 10 and 15 form the diagonal, which gives an identity matrix. A test that
    // needs a translation overwrites the floats at +48, +52 and +56.
    for (uint32_t k = 0; k < 16; ++k) PlantFloat(kMatrix + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
  }

  void TearDown() override {
    CallVoid(0x821F0C40);  // every surface destroyed
    EXPECT_EQ(ReadU32(kSurfaces), 0u);
    EXPECT_TRUE(blocks_.empty()) << blocks_.size() << " engine blocks left";
    PlantU32(kDeviceCell, 0);
    GraphicsTest::TearDown();
  }

  // A test may call this again to replace the set planted by SetUp. The 1, 0, 255 and 0.5 planted
  // first are not part of Constants and stay the same for each set.
  void PlantConstants(const Constants& k) {
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x820091D4, k.drop_amplitude);
    PlantFloat(0x82009450, k.min_y_extent);
    PlantFloat(0x82010B48, k.density);
    PlantFloat(0x8200FFA0, k.weight_tolerance);
    PlantFloat(0x8200FBD0, k.equal_weight);
    PlantDouble(0x82010B60, k.activation_limit);
    PlantFloat(0x820099EC, k.tracked_amplitude);
    PlantFloat(0x82005D9C, k.drops_per_column);
    PlantFloat(0x82009F18, k.random_scale);
    PlantFloat(0x82009398, k.edge);
    PlantFloat(0x8200F4B4, k.diagonal);
    PlantFloat(0x82010B50, k.centre);
    PlantFloat(0x820092B0, k.velocity);
    PlantFloat(0x820099AC, k.step);
    PlantFloat(0x8200FC14, k.damping);
    PlantFloat(0x8200FFC0, k.band_low);
    PlantFloat(0x820092EC, k.band_high);
    PlantFloat(0x82010B54, k.max);
    PlantFloat(0x82010B58, k.min);
    PlantFloat(0x82010B4C, k.slope);
    PlantFloat(0x82838CF8, k.to_z);
    // Kept so that a test can compute expected values from the numbers planted last.
    constants_ = k;
  }

  // A mesh at kWork + 0x1000 * slot: its vertices (x, y, z), one part of the triangles (three
  // vertex indices each), optional per-vertex alpha. Returns the mesh; the part is mesh + 0x40.
  struct Mesh {
    uint32_t mesh, part;
  };
  Mesh PlantMesh(uint32_t slot, const std::vector<std::array<float, 3>>& vertices,
                 const std::vector<std::array<uint16_t, 3>>& triangles,
                 const std::vector<float>& alpha = {}) {
    // The arrays sit at fixed offsets inside the slot and nothing checks their sizes: positions
    // have 0x500 bytes (106 vertices of 12 bytes), triangles 0x400 (170 of 6 bytes) and alpha
    // 0x600 (384 floats). A larger mesh would run into the next array or the next slot.
    const uint32_t mesh = kWork + 0x1000 * slot;
    const uint32_t part = mesh + 0x40, positions = mesh + 0x100, tris = mesh + 0x600,
                   alpha_record = mesh + 0x80, alpha_array = mesh + 0xA00;
    for (uint32_t i = 0; i < 0x1000; i += 4) PlantU32(mesh + i, 0);
    PlantU32(mesh + 0, positions);
    // The null pointer is what marks a mesh without alpha; the record itself is filled in either
    // way.
    PlantU32(mesh + 8, alpha.empty() ? 0 : alpha_record);
    PlantU32(alpha_record, alpha_array);
    PlantU16(mesh + 36, static_cast<uint16_t>(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i)
      for (int k = 0; k < 3; ++k) PlantFloat(positions + 12 * i + 4 * k, vertices[i][k]);
    for (size_t i = 0; i < alpha.size(); ++i) PlantFloat(alpha_array + 4 * i, alpha[i]);
    PlantU32(part + 0, 0);
    PlantU16(part + 4, static_cast<uint16_t>(triangles.size()));
    PlantU32(part + 12, tris);
    for (size_t t = 0; t < triangles.size(); ++t)
      for (int k = 0; k < 3; ++k) PlantU16(tris + 6 * t + 2 * k, triangles[t][k]);
    return {mesh, part};
  }
  // A rectangle (x0, y0)-(x1, y1) at height z of two triangles.
  Mesh PlantRectangle(uint32_t slot, float x0, float y0, float x1, float y1, float z = 0.0f) {
    // Both triangles share the diagonal from (x0, y0) to (x1, y1) and have the same winding.
    return PlantMesh(slot, {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}},
                     {{0, 1, 2}, {0, 2, 3}});
  }

  void CallVoid(uint32_t address) { vdk::guest::Call<void()>(address); }
  uint32_t Create(const Mesh& m, uint32_t source = 0) {
    // This call yields no surface address, so the surface is looked up in the list by its part.
    // Two live surfaces on one part would make that lookup ambiguous.
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x821F0B58, m.mesh, m.part, source);
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x821EEBE8, kSurfaces, m.part);
  }
  void StepSurface(uint32_t surface) {
    vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EFEA8, surface, kMatrix);
  }
  void PlantPoint(uint32_t at, float x, float y, float z = 0.0f) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  // The floats of a surface's height buffer.
  std::vector<float> Heights(uint32_t surface, uint32_t which) {
    // The two buffers' data words lie 8 bytes apart, so which = 1 reads 12 + 8 = 20, kHeights1.
    // Only 0 and 1 are valid.
    const uint32_t data = ReadU32(surface + kHeights0 + 8 * which);
    const uint32_t count = ReadU32(surface + kVertexCount);
    std::vector<float> h;
    for (uint32_t i = 0; i < count; ++i) h.push_back(ReadFloat(data + 4 * i));
    return h;
  }
  uint32_t VertexData(uint32_t surface) {
    return ReadU32(ReadU32(surface + kVertexBuffer) + 16);  // the buffer header's data word
  }
  // Counts only what the given capture holds, so the capture has to exist before the call under
  // test.
  static size_t Traps(const LogCapture& log) {
    size_t n = 0;
    for (const std::string& line : log.Lines())
      if (line.find("tw/td trap hit (type 22)") != std::string::npos) ++n;
    return n;
  }
  const std::vector<vdk::graphics::RecordedDraw>& Draws() const {
    // Draws add up over the test, so callers compare the size before and after a call.
    return vdk::graphics::DeviceLog(device_)->draws;
  }

  uint32_t device_ = 0;
  // Returned by the colour array double; it stays 0 unless a test sets it before the call that
  // samples colours.
  uint32_t colour_table_ = 0;
  Constants constants_;
  std::set<uint32_t> blocks_;
  // Arguments in call order. For an upload this is the matrix's guest address, not its contents.
  std::vector<uint32_t> colour_sources_, uploads_;
};

// Comparing bits tells +0.0 (0) from -0.0 (0x80000000), which == treats as equal, and lets
// identical NaN patterns match.
inline uint32_t Bits(float f) {
  uint32_t u;
  __builtin_memcpy(&u, &f, 4);
  return u;
}

}  // namespace tavo::test
