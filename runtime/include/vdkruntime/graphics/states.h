// Render-state and sampler-state codes. A code is the byte offset of the state's slot in the
// device's setter and getter tables (device_record.h). The named codes are the states the game's
// renderer uses; every other code of the range is a plain 32-bit state that its setter stores and
// its getter returns. A setter keeps only the bits its state has (a comparison is 3 bits, a blend
// factor 5, an enable 1, the stencil reference 8); the getter returns the stored value.
#pragma once

#include <cstdint>

#include "vdkruntime/graphics/device_record.h"

namespace vdk::graphics {

namespace rs {
inline constexpr uint32_t kDepthEnable = 0;
inline constexpr uint32_t kDepthWriteEnable = 4;
inline constexpr uint32_t kDepthFunction = 8;
inline constexpr uint32_t kStencilEnable = 12;
inline constexpr uint32_t kStencilFunction = 16;
inline constexpr uint32_t kStencilFail = 20;
inline constexpr uint32_t kStencilDepthFail = 24;
inline constexpr uint32_t kStencilPass = 28;
inline constexpr uint32_t kStencilReference = 32;
inline constexpr uint32_t kStencilReadMask = 36;
inline constexpr uint32_t kStencilWriteMask = 40;
inline constexpr uint32_t kAlphaTestEnable = 44;
inline constexpr uint32_t kAlphaReference = 48;
inline constexpr uint32_t kAlphaFunction = 52;
inline constexpr uint32_t kAlphaBlendEnable = 56;
inline constexpr uint32_t kSourceBlend = 60;
inline constexpr uint32_t kDestinationBlend = 64;
inline constexpr uint32_t kBlendOperation = 68;
inline constexpr uint32_t kCullMode = 72;
inline constexpr uint32_t kFillMode = 76;
inline constexpr uint32_t kColorWriteEnable0 = 80;  // 84, 88, 92: render targets 1..3
inline constexpr uint32_t kViewportEnable = 96;
inline constexpr uint32_t kLastCode = 400;
}  // namespace rs

namespace ss {
inline constexpr uint32_t kAddressU = 0;
inline constexpr uint32_t kAddressV = 4;
inline constexpr uint32_t kAddressW = 8;
inline constexpr uint32_t kMagFilter = 12;
inline constexpr uint32_t kMinFilter = 16;
inline constexpr uint32_t kMipFilter = 20;
inline constexpr uint32_t kWalkFlagA = 36;
inline constexpr uint32_t kWalkFlagB = 40;
inline constexpr uint32_t kLastCode = 76;
}  // namespace ss

// Comparison functions and the values the renderer passes.
namespace cmp {
inline constexpr uint32_t kNever = 0, kLess = 1, kEqual = 2, kLessEqual = 3, kGreater = 4,
                          kNotEqual = 5, kGreaterEqual = 6, kAlways = 7;
}

constexpr bool IsRenderStateCode(uint32_t code) {
  return (code & 3) == 0 && code <= rs::kLastCode;
}
constexpr bool IsSamplerStateCode(uint32_t code) {
  return (code & 3) == 0 && code <= ss::kLastCode;
}

// The bits a render state keeps (all 32 for an unnamed code).
uint32_t RenderStateMask(uint32_t code);
// The value each render state has after device creation.
uint32_t RenderStateDefault(uint32_t code);
uint32_t SamplerStateMask(uint32_t code);

// The console image's own setter routines (guest entries of the device library) and the codes
// they set; the device tables hold these addresses for their codes. The routine at 0x82309600,
// first of the run, sets the cull mode: the stencil presets store the two windings (6, 2) through
// it into the renderer's cull-mode cache word.
struct KnownSetter {
  uint32_t address;
  uint32_t code;
};
inline constexpr KnownSetter kKnownRenderStateSetters[] = {
    {0x82309600, rs::kCullMode},         {0x82309710, rs::kAlphaBlendEnable},
    {0x82309830, rs::kSourceBlend},      {0x823098C0, rs::kDestinationBlend},
    {0x82309DE0, rs::kDepthWriteEnable}, {0x82309E48, rs::kStencilEnable},
    {0x82309EC0, rs::kStencilFunction},  {0x82309EF0, rs::kStencilFail},
    {0x82309F28, rs::kStencilDepthFail}, {0x82309F60, rs::kStencilPass},
    {0x8230A060, rs::kStencilReference},
};

}  // namespace vdk::graphics
