/*
 * Answers which bits a render or sampler state keeps and which value a render state starts with,
 * from constant tables keyed by state code. Render state masks are spread at compile time into an
 * array indexed by code / 4, so that lookup needs no search. Render state defaults and sampler
 * masks are found by walking their tables. A code that no table names gets a full 32-bit mask and,
 * for render states, a default of 0. Nothing here changes at run time.
 */
#include "vdkruntime/graphics/states.h"

namespace vdk::graphics {

namespace {

struct StateTraits {
  uint32_t code;
  uint32_t mask;
  uint32_t initial;
};

// The named render states: the bits each keeps and its value after creation. Unnamed codes keep
// 32 bits and start at 0.
constexpr StateTraits kRenderStateTraits[] = {
    {rs::kDepthEnable, 0x1, 1},
    {rs::kDepthWriteEnable, 0x1, 1},
    {rs::kDepthFunction, 0x7, cmp::kLessEqual},
    {rs::kStencilEnable, 0x1, 0},
    {rs::kStencilFunction, 0x7, cmp::kAlways},
    {rs::kStencilFail, 0x7, 0},
    {rs::kStencilDepthFail, 0x7, 0},
    {rs::kStencilPass, 0x7, 0},
    {rs::kStencilReference, 0xFF, 0},
    {rs::kStencilReadMask, 0xFF, 0xFF},
    {rs::kStencilWriteMask, 0xFF, 0xFF},
    {rs::kAlphaTestEnable, 0x1, 0},
    {rs::kAlphaReference, 0xFF, 0},
    {rs::kAlphaFunction, 0x7, cmp::kAlways},
    {rs::kAlphaBlendEnable, 0x1, 0},
    {rs::kSourceBlend, 0x1F, 1},
    {rs::kDestinationBlend, 0x1F, 0},
    {rs::kBlendOperation, 0x7, 0},
    {rs::kCullMode, 0x7, 0},  // 0 none, 2 and 6 the two windings
    {rs::kColorWriteEnable0, 0xF, 0xF},
    {rs::kColorWriteEnable0 + 4, 0xF, 0xF},
    {rs::kColorWriteEnable0 + 8, 0xF, 0xF},
    {rs::kColorWriteEnable0 + 12, 0xF, 0xF},
    {rs::kViewportEnable, 0x1, 1},
};

constexpr StateTraits kSamplerStateTraits[] = {
    {ss::kAddressU, 0x7, 0},  {ss::kAddressV, 0x7, 0},  {ss::kAddressW, 0x7, 0},
    {ss::kMagFilter, 0x3, 0}, {ss::kMinFilter, 0x3, 0}, {ss::kMipFilter, 0x3, 0},
    {ss::kWalkFlagA, 0x1, 0}, {ss::kWalkFlagB, 0x1, 0},
};

// Returns null for a code not in the table; the callers turn that into their fallback values.
template <size_t N>
const StateTraits* Find(const StateTraits (&table)[N], uint32_t code) {
  for (const StateTraits& traits : table) {
    if (traits.code == code) return &traits;
  }
  return nullptr;
}

// The masks by code / 4, built once from the table.
struct MaskTable {
  uint32_t masks[kRenderStateCount];
  constexpr MaskTable() : masks() {
    for (uint32_t& mask : masks)
      mask = 0xFFFFFFFFu;
    // Runs after the fill, so named states override the full mask. A state with code 8 lands in
    // slot 2.
    for (const StateTraits& traits : kRenderStateTraits)
      masks[traits.code / 4] = traits.mask;
  }
};
constexpr MaskTable kRenderStateMasks;

}  // namespace

// The range check guards the array; codes past the last one get the full mask like unnamed ones.
uint32_t RenderStateMask(uint32_t code) {
  return code <= rs::kLastCode ? kRenderStateMasks.masks[code / 4] : 0xFFFFFFFFu;
}

uint32_t RenderStateDefault(uint32_t code) {
  const StateTraits* traits = Find(kRenderStateTraits, code);
  return traits != nullptr ? traits->initial : 0;
}

uint32_t SamplerStateMask(uint32_t code) {
  const StateTraits* traits = Find(kSamplerStateTraits, code);
  return traits != nullptr ? traits->mask : 0xFFFFFFFFu;
}

}  // namespace vdk::graphics
