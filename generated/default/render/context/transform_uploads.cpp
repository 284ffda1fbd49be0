// The combined object, view and projection transform in vertex-shader constants c0 to c3, its two
// fixed uses, the screen-space line, the scene-begin step and the small entries the image's
// tables reach.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/helper_math.h>
#include <vdkruntime/graphics/recording.h>

#include "engine/scene/scene_records.h"
#include "render/context/context_api.h"
#include "render/context/small_operations_records.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::context {

namespace {

namespace g = vdk::graphics;

// The screen line: coordinates 0..1 to clip space (c x kLineScale - 1), the shader slots, white.
constexpr float kLineScale = 2.0f;
constexpr uint32_t kLineVertexShader = 24;  // and its declaration
constexpr uint32_t kLinePixelShader = 64;
constexpr uint32_t kLineColour = 0xFFFFFFFF;

struct LineVertex {
  vdk::be_f32 x, y, z;
  vdk::be_u32 colour;
};
VDK_RECORD_SIZE(LineVertex, 16);
struct LineVertices {
  LineVertex v[2];
};

g::MatrixPtr MatrixAt(uint32_t address) {
  return g::MatrixPtr(address);
}

}  // namespace

uint32_t UploadMatrixTimesView(uint32_t /*device*/, uint32_t kind, uint32_t matrix) {
  vdk::guest::Enter(kUploadMatrixTimesView);
  if (kind != 0) return 0;
  vdk::guest::StackLocal<g::MatrixRecord> product;
  const g::MatrixPtr out(product.address());
  *out = *MatrixAt(matrix);
  const uint32_t globals = kViewCameraGlobals.address();
  g::MatrixMultiply(out, out,
                    MatrixAt(globals + offsetof(ViewCameraGlobals, view_matrix)));
  g::MatrixMultiply(out, out,
                    MatrixAt(globals + offsetof(ViewCameraGlobals, projection_matrix)));
  g::MatrixTranspose(out, out);
  g::SetVertexShaderConstantF(*core::kRenderDevice, 0, out.address(), 4);
  return 0;
}
VDK_GUEST_FUNCTION(kUploadMatrixTimesView, UploadMatrixTimesView);

uint32_t UploadDefaultMatrixTimesView() {
  vdk::guest::Enter<"UploadDefaultMatrixTimesView">();
  return UploadMatrixTimesView(*core::kRenderDevice, 0, DefaultDrawMatrix());
}

uint32_t UploadCurrentTransformTimesView() {
  vdk::guest::Enter<"UploadCurrentTransformTimesView">();
  const uint32_t transform = engine::scene::kCurrentSceneTransform->get().address();
  return UploadMatrixTimesView(*core::kRenderDevice, 0,
                               transform + offsetof(engine::transform::Transform, matrix));
}

void DrawScreenLine(uint32_t, uint32_t, uint32_t start, uint32_t depth_source, uint32_t end) {
  vdk::guest::Enter<"DrawScreenLine">();
  const auto clip = [](float c) {
    return vdk::ppc::MultiplySubtractSingle(c, kLineScale, kUnitFloat);
  };
  const vdk::GuestPtr<vdk::be_f32> from(start);
  const vdk::GuestPtr<vdk::be_f32> to(end);
  const float depth = vdk::GuestPtr<vdk::be_f32>(depth_source)[2];
  vdk::guest::StackLocal<LineVertices> line;
  const vdk::GuestPtr<vdk::be_f32> ends[2] = {from, to};
  for (int i = 0; i < 2; ++i) {
    LineVertex& vertex = line->v[i];
    vertex.x = clip(ends[i][0]);
    vertex.y = clip(ends[i][1]);
    vertex.z = depth;
    vertex.colour = kLineColour;
  }
  const uint32_t device = *core::kRenderDevice;
  const parameters::RenderParameterBlocks& tables = *parameters::kRenderParameterBlocks;
  g::SetVertexShader(device, tables.vertex_shaders.slot[kLineVertexShader]);
  g::SetVertexDeclaration(device, tables.vertex_declarations.slot[kLineVertexShader]);
  g::SetPixelShader(device, tables.pixel_shaders.slot[kLinePixelShader]);
  g::DrawVerticesFromMemory(device, g::primitive::kLineList, 2, line.address(),
                            sizeof(LineVertex));
}

// The frame's first slot pass with the drawing callbacks (which then clears the cached vertex and
// pixel shaders), then the frame begin.
void PrepareRendererForScene() {
  vdk::guest::Enter<"PrepareRendererForScene">();
  core::DrawParamSlotsPass0();
  core::kBeginFrame();
}

// The object drawing marks what it is drawing: 0 none, 1 ordinary, 2 persistent object.
void SetDrawOwnerClass(uint8_t owner_class) {
  vdk::guest::Enter(kSetDrawOwnerClass);
  *kDrawOwnerClass = owner_class;
}
VDK_GUEST_FUNCTION(kSetDrawOwnerClass, SetDrawOwnerClass);

uint8_t SetRenderOptionFlag(uint8_t value) {
  vdk::guest::Enter<"SetRenderOptionFlag">();
  *kRenderOptionFlag = value;
  return value;
}

uint8_t GetRenderOptionFlag() {
  vdk::guest::Enter<"GetRenderOptionFlag">();
  return *kRenderOptionFlag;
}

void NoOperationA() {
  vdk::guest::Enter<"NoOperationA">();
}
void NoOperationB() {
  vdk::guest::Enter<"NoOperationB">();
}
void NoOperationC() {
  vdk::guest::Enter<"NoOperationC">();
}
uint32_t ReturnZero() {
  vdk::guest::Enter<"ReturnZero">();
  return 0;
}
void RecordWordsRestored(uint32_t /*record*/) {
  vdk::guest::Enter(kRecordWordsRestored);
}
VDK_GUEST_FUNCTION(kRecordWordsRestored, RecordWordsRestored);

// The view closing step between the flush of the lists and the flicker sprite groups: the view
// is not read and nothing changes.
void CloseViewStepC(uint32_t /*view*/) {
  vdk::guest::Enter(kCloseViewStepC);
}
VDK_GUEST_FUNCTION(kCloseViewStepC, CloseViewStepC);

}  // namespace tavo::render::context
