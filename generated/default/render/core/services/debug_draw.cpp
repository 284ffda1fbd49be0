// The debug drawing: one line between two points and a sphere, each with its matrix in vertex
// constants 0 to 3 and the effect-quad shaders, recorded in the render-state cache as they are set
// (unconditionally).
#include <vdkruntime/graphics/declarations.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/sphere_mesh.h>

#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/services/services_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::core {

namespace {

namespace g = vdk::graphics;

// The render-state cache's words for the shaders and the declaration.
inline constexpr uint32_t kCachedVertexShader = 64;
inline constexpr uint32_t kCachedPixelShader = 68;
inline constexpr uint32_t kCachedDeclaration = 72;

// A debug line vertex: the point, then three floats the line does not set.
inline constexpr uint32_t kLineVertexBytes = 24;
inline constexpr uint32_t kLineVertices = 2;
// The sphere: radius the maximum depth (the image's 1.0), 10 slices and 10 stacks.
inline constexpr auto kSphereRadius = image::kOne;
inline constexpr uint32_t kSphereSlices = 10;
inline constexpr uint32_t kSphereStacks = 10;
inline constexpr uint32_t kDeclarationElementBytes = 12;

inline constexpr uint32_t kMatrixRegisters = 4;

// The shader slots of the debug drawing: the effect quad's vertex shader and declaration, and the
// debug colour pixel shader.
inline constexpr uint32_t kEffectQuadVertexShader = 1;
inline constexpr uint32_t kEffectQuadDeclaration = 1;
inline constexpr uint32_t kDebugColourPixelShader = 56;

vdk::be_u32& Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// The three shader objects bound and recorded in the cache: vertex shader, declaration, pixel
// shader, in that order.
void BindShaders(const DebugDrawBindings& b, uint32_t declaration) {
  g::SetVertexShader(b.device, b.vertex_shader);
  Word(b.state_cache + kCachedVertexShader) = b.vertex_shader;
  g::SetVertexDeclaration(b.device, declaration);
  Word(b.state_cache + kCachedDeclaration) = declaration;
  g::SetPixelShader(b.device, b.pixel_shader);
  Word(b.state_cache + kCachedPixelShader) = b.pixel_shader;
}

// The 4 x 4 matrix transposed in place, its words moved as they are.
void TransposeInPlace(uint32_t matrix) {
  for (uint32_t r = 0; r < 4; ++r) {
    for (uint32_t c = r + 1; c < 4; ++c) {
      vdk::be_u32& upper = Word(matrix + 4 * (4 * r + c));
      vdk::be_u32& lower = Word(matrix + 4 * (4 * c + r));
      const uint32_t word = upper;
      upper = static_cast<uint32_t>(lower);
      lower = word;
    }
  }
}

}  // namespace

DebugDrawBindings CurrentDebugDrawBindings() {
  const uint32_t device = *kRenderDevice;
  if (device == 0) return {};  // no device yet: nothing is drawn
  const parameters::RenderParameterBlocks& blocks = *parameters::kRenderParameterBlocks;
  DebugDrawBindings b;
  b.device = device;
  b.state_cache = geometry::kRenderStateCache.address();
  b.vertex_shader = blocks.vertex_shaders.slot[kEffectQuadVertexShader];
  b.declaration = blocks.vertex_declarations.slot[kEffectQuadDeclaration];
  b.pixel_shader = blocks.pixel_shaders.slot[kDebugColourPixelShader];
  b.render_target = kRenderDeviceGlobals->frame_render_target_surface;
  return b;
}

void DrawDebugLineWith(const DebugDrawBindings& b, uint32_t matrix, uint32_t a, uint32_t p) {
  // Not cleared: only the points are set.
  vdk::guest::StackFrame frame(kLineVertices * kLineVertexBytes);
  const uint32_t vertices = frame.locals();
  for (uint32_t k = 0; k < 3; ++k) {
    Word(vertices + 4 * k) = static_cast<uint32_t>(Word(a + 4 * k));
    Word(vertices + kLineVertexBytes + 4 * k) = static_cast<uint32_t>(Word(p + 4 * k));
  }
  TransposeInPlace(matrix);
  g::SetVertexShaderConstantF(b.device, 0, matrix, kMatrixRegisters);
  BindShaders(b, b.declaration);
  g::DrawVerticesFromMemory(b.device, g::primitive::kLineList, kLineVertices, vertices,
                            kLineVertexBytes);
}

void DrawDebugSphereWith(const DebugDrawBindings& b, uint32_t matrix) {
  DebugSphereWords& sphere = *kDebugSphereWords;
  if (sphere.mesh == 0) {
    g::CreateSphere(b.device, *kSphereRadius, kSphereSlices, kSphereStacks,
                    vdk::guest::AddressOf(&sphere.mesh), 0);
    vdk::guest::StackFrame frame(g::kSphereDeclarationElements * kDeclarationElementBytes);
    g::GetMeshDeclaration(sphere.mesh, frame.locals());
    sphere.declaration = g::CreateVertexDeclaration(frame.locals());
  }
  g::SetRenderTarget(b.device, 0, b.render_target);
  BindShaders(b, sphere.declaration);
  g::SetVertexShaderConstantF(b.device, 0, matrix, kMatrixRegisters);
  g::DrawMeshSubset(sphere.mesh, 0);
}

void DrawDebugLine(uint32_t matrix, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"DrawDebugLine">();
  const DebugDrawBindings bindings = CurrentDebugDrawBindings();
  if (bindings.device == 0) return;
  DrawDebugLineWith(bindings, matrix, a, b);
}

void DrawDebugSphere(uint32_t matrix) {
  vdk::guest::Enter<"DrawDebugSphere">();
  const DebugDrawBindings bindings = CurrentDebugDrawBindings();
  if (bindings.device == 0) return;
  DrawDebugSphereWith(bindings, matrix);
}

}  // namespace tavo::render::core
