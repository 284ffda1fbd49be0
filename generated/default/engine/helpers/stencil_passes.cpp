// The device call wrappers and the stencil pass presets. The presets keep the renderer's
// depth-write and cull-mode cache words true, and set the cull mode only when its word differs.
#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/state_cache/state_cache_records.h"

namespace tavo::engine::helpers {

namespace {

using vdk::guest::Entry;
using StateSetter = void(uint32_t device, uint32_t value);

// The device library's routines.
inline constexpr Entry<0x82325150, uint32_t(uint32_t device, uint32_t count, uint32_t rects,
                                            uint32_t flags, uint32_t colour, float depth,
                                            uint32_t stencil, uint32_t final_flags)>
    kClearDevice;
inline constexpr Entry<0x82309DE0, StateSetter> kSetDepthWriteEnable;
inline constexpr Entry<0x82309E48, StateSetter> kSetStencilEnable;
inline constexpr Entry<0x82309710, StateSetter> kSetAlphaBlendEnable;
inline constexpr Entry<0x82309830, StateSetter> kSetSourceBlend;
inline constexpr Entry<0x823098C0, StateSetter> kSetDestinationBlend;
inline constexpr Entry<0x82309EC0, StateSetter> kSetStencilFunction;
inline constexpr Entry<0x82309F60, StateSetter> kSetStencilPass;
inline constexpr Entry<0x82309EF0, StateSetter> kSetStencilFail;
inline constexpr Entry<0x82309F28, StateSetter> kSetStencilDepthFail;
inline constexpr Entry<0x8230A060, StateSetter> kSetStencilReference;
inline constexpr Entry<0x82309600, StateSetter> kSetCullMode;

// The render-state setter table of the device record starts at +0x40.
constexpr uint32_t kRenderStateSetterTable = 0x40;

constexpr uint32_t kClearStencil = 0x20;
constexpr uint32_t kCompareLess = 1;
constexpr uint32_t kCompareAlways = 7;
constexpr uint32_t kStencilKeep = 0;
constexpr uint32_t kBlendZero = 0;
constexpr uint32_t kBlendOne = 1;
constexpr uint32_t kStencilPassReference = 1;

// The device is read again before every call.
uint32_t Device() {
  return *render::core::kRenderDevice;
}

// Sent to the device on each call without comparing with the cache; the cache word is then updated
// so that later readers of it see the real state.
void SetDepthWrite(uint32_t enable) {
  kSetDepthWriteEnable(Device(), enable);
  render::geometry::kRenderStateCache->depth_write_enable = enable;
}

// Alpha blending on with the factors (zero, one): colour writes leave the target unchanged.
void KeepTargetColour() {
  // The blend gives source * 0 + target * 1, so a target value of 0.6 stays 0.6 whatever is drawn.
  kSetAlphaBlendEnable(Device(), 1);
  kSetSourceBlend(Device(), kBlendZero);
  kSetDestinationBlend(Device(), kBlendOne);
}

// The skip is right only while the cached word matches the device. Code that sets the cull mode
// directly must update the word too, or a needed change is dropped here.
void SetCachedCull(uint32_t mode) {
  vdk::be_u32& cached = render::geometry::kRenderStateCache->cull_mode;
  if (cached == mode) return;
  kSetCullMode(Device(), mode);
  cached = mode;
}

// The code is a byte offset into the table, not an index: code 8 reads the setter at device +
// 0x48. The setter is then called with the device and the value.
uint32_t CallStateSetter(uint32_t device, uint32_t code, uint32_t value) {
  const uint32_t setter = vdk::guest::At<vdk::be_u32>(device + kRenderStateSetterTable + code);
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(setter, device, value);
}

}  // namespace

// Hands back whatever the setter returned, unlike the variant below, which drops it and reports 0.
uint32_t DeviceSetRenderState(uint32_t device, uint32_t code, uint32_t value) {
  vdk::guest::Enter(kDeviceSetRenderState);
  return CallStateSetter(device, code, value);
}
VDK_GUEST_FUNCTION(kDeviceSetRenderState, DeviceSetRenderState);

uint32_t DeviceSetRenderStateOk(uint32_t device, uint32_t code, uint32_t value) {
  vdk::guest::Enter(kDeviceSetRenderStateOk);
  CallStateSetter(device, code, value);
  return 0;
}
VDK_GUEST_FUNCTION(kDeviceSetRenderStateOk, DeviceSetRenderStateOk);

uint32_t DeviceClear(uint32_t device, uint32_t count, uint32_t rects, uint32_t flags,
                     uint32_t colour, float depth, uint32_t stencil) {
  vdk::guest::Enter(kDeviceClear);
  kClearDevice(device, count, rects, flags, colour, depth, stencil, 0);
  return 0;
}
VDK_GUEST_FUNCTION(kDeviceClear, DeviceClear);

// Passes no rectangles and only the stencil flag, with 0 as the new stencil value; the colour and
// depth arguments are zero as well.
void ClearStencilBuffer() {
  vdk::guest::Enter(kClearStencilBuffer);
  kClearDevice(Device(), 0, 0, kClearStencil, 0, *image::kZero, 0, 0);
}
VDK_GUEST_FUNCTION(kClearStencilBuffer, ClearStencilBuffer);

// Restores only the stencil enable and depth writing. Blending, its factors and the cull mode stay
// as the passes left them, so the next drawing code has to set what it needs.
void EndStencilWritePass() {
  vdk::guest::Enter(kEndStencilWritePass);
  kSetStencilEnable(Device(), 0);
  SetDepthWrite(1);
}
VDK_GUEST_FUNCTION(kEndStencilWritePass, EndStencilWritePass);

// Sets up the first half of a two-part stencil write; SwitchStencilWriteOp then changes to the
// second half. Depth and colour stay untouched, so the draws leave their mark in the stencil
// alone.
void BeginStencilWritePass() {
  vdk::guest::Enter(kBeginStencilWritePass);
  SetDepthWrite(0);
  KeepTargetColour();
  kSetStencilEnable(Device(), 1);
  // With the comparison always passing, the depth test alone decides whether the pass operation
  // runs; a depth failure keeps the old stencil value.
  kSetStencilFunction(Device(), kCompareAlways);
  kSetStencilReference(Device(), kStencilPassReference);
  kSetStencilDepthFail(Device(), kStencilKeep);
  kSetStencilFail(Device(), kStencilKeep);
  // The operation is read from a word in memory at each call, not fixed here as the keep
  // operations are.
  kSetStencilPass(Device(), *kStencilWriteOpFirst);
  SetCachedCull(render::geometry::kCullCounterClockwise);
}
VDK_GUEST_FUNCTION(kBeginStencilWritePass, BeginStencilWritePass);

// Changes just the pass operation and the cull mode, so it relies on BeginStencilWritePass having
// set the rest. The cached cull word then holds the other winding, so the device call is made.
void SwitchStencilWriteOp() {
  vdk::guest::Enter(kSwitchStencilWriteOp);
  kSetStencilPass(Device(), *kStencilWriteOpSecond);
  SetCachedCull(render::geometry::kCullClockwise);
}
VDK_GUEST_FUNCTION(kSwitchStencilWriteOp, SwitchStencilWriteOp);

// Does not enable the stencil itself, so it has to run while the write pass still has it on,
// before EndStencilWritePass. The fail and depth-fail operations and the cull mode also carry
// over.
void BeginStencilTestPass() {
  vdk::guest::Enter(kBeginStencilTestPass);
  SetDepthWrite(0);
  KeepTargetColour();
  kSetStencilReference(Device(), kStencilPassReference);
  kSetStencilFunction(Device(), kCompareLess);
  // Keeping the value on a pass lets the draws read the stencil without altering it.
  kSetStencilPass(Device(), kStencilKeep);
  // Undoes the enable made by KeepTargetColour, so draws in this pass do write colour. The factors
  // remain (zero, one), and code that turns blending on later must set its own.
  kSetAlphaBlendEnable(Device(), 0);
}
VDK_GUEST_FUNCTION(kBeginStencilTestPass, BeginStencilTestPass);

}  // namespace tavo::engine::helpers
