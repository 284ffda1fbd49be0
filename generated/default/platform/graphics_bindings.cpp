// The graphics device routines whose guest entry addresses the game's code and data use, each
// registered at its address, and the device's render-state and sampler-state setters and getters
// at the addresses the device record's tables hold (the console image's own setter entries where
// it has them, our own entries from vdkruntime/own_entries.h for the rest).
#include <cstdint>
#include <utility>

#include <vdk/guest/registry.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/own_entries.h>

namespace {

namespace g = vdk::graphics;

// Vertex stream (device, stream, buffer, offset, stride, fetch mask) and index buffer.
VDK_GUEST_FUNCTION(0x8230BC28, g::SetStreamSource);
VDK_GUEST_FUNCTION(0x8230BDD0, g::SetIndices);
// Shaders and the vertex declaration (device, object).
VDK_GUEST_FUNCTION(0x8231AD58, g::SetVertexShader);
VDK_GUEST_FUNCTION(0x8231AB50, g::SetPixelShader);
VDK_GUEST_FUNCTION(0x8231AF78, g::SetVertexDeclaration);
// Texture of a sampler (device, sampler, texture, fetch mask).
VDK_GUEST_FUNCTION(0x823101B0, g::SetTexture);
// Shader constants (device, start register, data, register count).
VDK_GUEST_FUNCTION(0x8231A608, g::SetVertexShaderConstantF);
VDK_GUEST_FUNCTION(0x8231A6E0, g::SetPixelShaderConstantF);
// Draws from the bound streams: (device, primitive, start vertex, vertex count) and (device,
// primitive, base vertex, start index, index count).
VDK_GUEST_FUNCTION(0x823262C8, g::DrawVertices);
VDK_GUEST_FUNCTION(0x823266E0, g::DrawIndexedVertices);
// Clear (device, rectangle count, rectangles, flags, colour, depth, stencil, final flag word).
VDK_GUEST_FUNCTION(0x82325150, g::Clear);
// The GPU polling routine: one poll (the host shell's throttle step, when installed).
VDK_GUEST_FUNCTION(0x82316B40, g::GpuWait);

// One setter and getter per state code, each its own function so that its address names the
// state.
template <uint32_t Code>
void SetRenderStateOf(uint32_t device, uint32_t value) {
  g::SetRenderState(device, Code, value);
}
template <uint32_t Code>
uint32_t GetRenderStateOf(uint32_t device) {
  return g::GetRenderState(device, Code);
}
template <uint32_t Code>
void SetSamplerStateOf(uint32_t device, uint32_t sampler, uint32_t value) {
  g::SetSamplerState(device, sampler, Code, value);
}
template <uint32_t Code>
uint32_t GetSamplerStateOf(uint32_t device, uint32_t sampler) {
  return g::GetSamplerState(device, sampler, Code);
}

template <auto Address, auto Fn>
bool Register(const char* name) {
  return vdk::guest::detail::RegisterAtAddress<Address, Fn>(vdk::guest::Registry::Global(), name,
                                                            __FILE__, __LINE__);
}

template <size_t... I>
bool RegisterStateTables(std::index_sequence<I...>) {
  constexpr auto& rs_set = vdk::own::kRenderStateSetters;
  constexpr auto& rs_get = vdk::own::kRenderStateGetters;
  return (Register<rs_set.Address(I), &SetRenderStateOf<4 * I>>("SetRenderState") && ...) &&
         (Register<rs_get.Address(I), &GetRenderStateOf<4 * I>>("GetRenderState") && ...);
}

template <size_t... I>
bool RegisterSamplerTables(std::index_sequence<I...>) {
  constexpr auto& ss_set = vdk::own::kSamplerStateSetters;
  constexpr auto& ss_get = vdk::own::kSamplerStateGetters;
  return (Register<ss_set.Address(I), &SetSamplerStateOf<4 * I>>("SetSamplerState") && ...) &&
         (Register<ss_get.Address(I), &GetSamplerStateOf<4 * I>>("GetSamplerState") && ...);
}

template <size_t... K>
bool RegisterKnownSetters(std::index_sequence<K...>) {
  return (Register<g::kKnownRenderStateSetters[K].address,
                   &SetRenderStateOf<g::kKnownRenderStateSetters[K].code>>("SetRenderState") &&
          ...);
}

static_assert(vdk::own::kRenderStateSetters.count == g::kRenderStateCount &&
              vdk::own::kSamplerStateSetters.count == g::kSamplerStateCount);

[[maybe_unused]] const bool g_state_tables_registered =
    RegisterStateTables(std::make_index_sequence<g::kRenderStateCount>{}) &&
    RegisterSamplerTables(std::make_index_sequence<g::kSamplerStateCount>{}) &&
    RegisterKnownSetters(std::make_index_sequence<std::size(g::kKnownRenderStateSetters)>{});

}  // namespace
