// Transform uploads: an object matrix times the view and projection matrices, transposed, into
// vertex-shader constants c0 to c3 (kind 0 only), its uses with the default matrix and the current
// scene transform, and the render option byte.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>

#include "render/context/context_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace context = tavo::render::context;

constexpr uint32_t kDevicePointer = 0x829A45D0;
// The view and projection matrices of the camera applied last.
constexpr uint32_t kViewMatrix = 0x82B27EC8;
// Sixteen floats, 64 bytes, after the view matrix, so the two matrices lie back to back in memory.
constexpr uint32_t kProjection = 0x82B27F08;
// Holds the address of a transform record, not the record itself.
constexpr uint32_t kCurrentSceneTransform = 0x82C44A70;
constexpr uint32_t kOptionByte = 0x82CAA000;
// The 0x100 bytes up to kTransform also hold the line test's input points and, from +0x80, its
// expected vertices, so these ranges must not overlap.
constexpr uint32_t kMatrix = 0x38002000;
constexpr uint32_t kTransform = 0x38002100;  // kind word, then the matrix

using Matrix = float[4][4];

// Small integers, so that every sum of products is exact.
void Fill(Matrix& m, int seed) {
  // Entries run from -2 to 2: with seed 1, element [1][2] is (4 + 2 + 1) % 5 - 2 = 0. Different
  // seeds give different matrices, so a mixed-up operand or order shows in the product.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      m[i][j] = static_cast<float>((i * 4 + j + seed) % 5 - 2);
}

// Row by column product. out must be a different matrix from a and b, since it is written while
// both are still being read.
void Multiply(const Matrix& a, const Matrix& b, Matrix& out) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a[i][k] * b[k][j];
      out[i][j] = sum;
    }
}

// Gives each test a fresh device and known view and projection matrices, kept both in guest memory
// for the code under test and in members for computing the expected product.
class TransformUploadsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    Fill(view_, 1);
    Fill(projection_, 3);
    PlantMatrix(kViewMatrix, view_);
    PlantMatrix(kProjection, projection_);
  }

  void PlantMatrix(uint32_t at, const Matrix& m) {
    // Row-major order: i = 6 writes m[1][2] at byte 24.
    for (int i = 0; i < 16; ++i)
      PlantFloat(at + 4 * i, m[i / 4][i % 4]);
  }

  float Constant(int reg, int component) const {
    // A register is four floats, 16 bytes: component 1 of c2 is 36 bytes past the start of the
    // constants.
    return ReadFloat(device_ + graphics_record::kVertexConstants + 16 * reg + 4 * component);
  }

  // c0..c3 hold the transposed product object x view x projection.
  void ExpectUploaded(const Matrix& object) const {
    Matrix a, b;
    Multiply(object, view_, a);
    Multiply(a, projection_, b);
    // Register reg holds column reg of the product, hence the swapped indices. Exact comparison
    // works because the entries are small integers, at most 128 in magnitude.
    for (int reg = 0; reg < 4; ++reg)
      for (int j = 0; j < 4; ++j)
        EXPECT_EQ(Constant(reg, j), b[j][reg]) << reg << " " << j;
  }

  uint32_t device_ = 0;
  Matrix view_, projection_;
};

TEST_F(TransformUploadsTest, KindZeroUploadsTheTransposedProduct) {
  Matrix object;
  Fill(object, 0);
  PlantMatrix(kMatrix, object);
  EXPECT_EQ(context::kUploadMatrixTimesView(0, 0, kMatrix), 0u);
  ExpectUploaded(object);
}

TEST_F(TransformUploadsTest, AnotherKindUploadsNothing) {
  Matrix object;
  Fill(object, 0);
  PlantMatrix(kMatrix, object);
  // The return value is 0 for either kind, so only these markers can show that nothing was
  // written.
  for (int i = 0; i < 16; ++i)
    PlantFloat(device_ + graphics_record::kVertexConstants + 4 * i, 99.0f);
  EXPECT_EQ(context::kUploadMatrixTimesView(0, 1, kMatrix), 0u);
  for (int reg = 0; reg < 4; ++reg)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(Constant(reg, j), 99.0f);
}

TEST_F(TransformUploadsTest, TheFixedUsesTakeTheIdentityAndTheCurrentSceneTransform) {
  const Matrix identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  EXPECT_EQ(context::UploadDefaultMatrixTimesView(), 0u);
  ExpectUploaded(identity);
  Matrix object;
  Fill(object, 2);
  // A nonzero kind word in the record does not stop the upload; the matrix is read from the four
  // bytes after it.
  PlantU32(kTransform, 5);
  PlantMatrix(kTransform + 4, object);
  PlantU32(kCurrentSceneTransform, kTransform);
  EXPECT_EQ(context::UploadCurrentTransformTimesView(), 0u);
  ExpectUploaded(object);
}

TEST_F(TransformUploadsTest, TheScreenLineIsOneLineListOfTwoVerticesFromMemory) {
  PlantFloat(kMatrix, 0.25f);  // start
  PlantFloat(kMatrix + 4, 0.75f);
  PlantFloat(kMatrix + 16, 9.0f);  // depth source: the third float is used
  PlantFloat(kMatrix + 20, 9.0f);
  PlantFloat(kMatrix + 24, 0.5f);
  PlantFloat(kMatrix + 32, 1.0f);  // end
  PlantFloat(kMatrix + 36, 0.0f);
  // Draws are checked by index below, so the log has to start empty.
  vdk::graphics::DeviceLog(device_)->Clear();
  context::DrawScreenLine(0, 0, kMatrix, kMatrix + 16, kMatrix + 32);
  const vdk::graphics::FrameLog& log = *vdk::graphics::DeviceLog(device_);
  ASSERT_EQ(log.draws.size(), 1u);
  EXPECT_EQ(log.draws[0].kind, vdk::graphics::DrawKind::kVerticesFromMemory);
  EXPECT_EQ(log.draws[0].primitive, 2u);  // a line list
  EXPECT_EQ(log.draws[0].count, 2u);
  EXPECT_EQ(log.draws[0].vertex_bytes, 32u);
  // The vertices: each coordinate c x 2 - 1, the depth source's third float, opaque white. The
  // same bytes drawn directly give the same hash.
  constexpr uint32_t kExpected = kMatrix + 0x80;
  // The start point (0.25, 0.75) becomes (-0.5, 0.5) and the end point (1, 0) becomes (1, -1),
  // while depth stays 0.5 unscaled. Taking either 9.0 as depth would change the hash.
  const float expected[2][3] = {{-0.5f, 0.5f, 0.5f}, {1.0f, -1.0f, 0.5f}};
  for (uint32_t v = 0; v < 2; ++v) {
    for (uint32_t k = 0; k < 3; ++k)
      PlantFloat(kExpected + 16 * v + 4 * k, expected[v][k]);
    PlantU32(kExpected + 16 * v + 12, 0xFFFFFFFF);
  }
  // The log is held by reference, so this reference draw appears in it as the second entry.
  vdk::graphics::DrawVerticesFromMemory(device_, vdk::graphics::primitive::kLineList, 2,
                                        kExpected, 16);
  ASSERT_EQ(log.draws.size(), 2u);
  EXPECT_EQ(log.draws[0].vertex_hash, log.draws[1].vertex_hash);
}

TEST_F(TransformUploadsTest, PreparingForTheSceneClearsTheCachedShadersBeforeTheFrameBegins) {
  constexpr uint32_t kCachedVertexShader = 0x82AABCD8 + 64;
  constexpr uint32_t kCachedPixelShader = 0x82AABCD8 + 68;
  PlantU32(kCachedVertexShader, 0x1234);
  PlantU32(kCachedPixelShader, 0x5678);
  std::vector<std::pair<uint32_t, uint32_t>> begins;
  // The double records both cache words at the moment it is called. Reading them after the call
  // would not prove that clearing came first.
  RegisterDouble<void()>(0x821C3330, [&] {
    begins.push_back({ReadU32(kCachedVertexShader), ReadU32(kCachedPixelShader)});
  });
  context::PrepareRendererForScene();
  // A single pair of zeros also proves that the frame was begun exactly once.
  EXPECT_EQ(begins, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
}

TEST_F(TransformUploadsTest, TheOptionByteIsKeptAndTheSmallEntriesAnswer) {
  EXPECT_EQ(context::SetRenderOptionFlag(0xA5), 0xA5);
  EXPECT_EQ(ReadU8(kOptionByte), 0xA5);
  EXPECT_EQ(context::GetRenderOptionFlag(), 0xA5);
  // Written straight to memory, past the setter, to show that the getter reads the byte itself.
  PlantU8(kOptionByte, 3);
  EXPECT_EQ(context::GetRenderOptionFlag(), 3);
  EXPECT_EQ(context::ReturnZero(), 0u);
  context::NoOperationA();
  context::NoOperationB();
  context::NoOperationC();
}

}  // namespace
