// The render-target scratch buffers lent out: parts A and B to one user at a time, texture C, and
// rendering redirected into surface A and back.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>

#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;

// Null when the buffers were never made or have been destroyed; callers test it before use.
vdk::GuestPtr<ScratchBufferSet> Set() {
  return vdk::GuestPtr<ScratchBufferSet>(kRenderObjectWords->scratch_buffers);
}

// A zero address means the caller does not want that value.
void WriteOut(uint32_t out, uint32_t value) {
  if (out != 0) *vdk::GuestPtr<vdk::be_u32>(out) = value;
}

// A part lent out, or no set at all, lends nothing.
void Acquire(vdk::be_u8 ScratchBufferSet::*in_use, vdk::be_u32 ScratchBufferSet::*surface,
             vdk::be_u32 ScratchBufferSet::*texture, uint32_t surface_out, uint32_t texture_out) {
  const auto set = Set();
  if (!set || (*set).*in_use != 0) {
    WriteOut(surface_out, 0);
    WriteOut(texture_out, 0);
    return;
  }
  (*set).*in_use = 1;
  WriteOut(surface_out, (*set).*surface);
  WriteOut(texture_out, (*set).*texture);
}

}  // namespace

void AcquireScratchBufferA(uint32_t surface_out, uint32_t texture_out) {
  vdk::guest::Enter<"AcquireScratchBufferA">();
  Acquire(&ScratchBufferSet::part_a_in_use, &ScratchBufferSet::surface_a,
          &ScratchBufferSet::texture_a, surface_out, texture_out);
}

void AcquireScratchBufferB(uint32_t surface_out, uint32_t texture_out) {
  vdk::guest::Enter<"AcquireScratchBufferB">();
  Acquire(&ScratchBufferSet::part_b_in_use, &ScratchBufferSet::surface_b,
          &ScratchBufferSet::texture_b, surface_out, texture_out);
}

// Nothing checks who holds the part, so a release by anyone but its user lets it be lent again
// while still in use.
void ReleaseScratchBufferA() {
  vdk::guest::Enter<"ReleaseScratchBufferA">();
  if (const auto set = Set()) set->part_a_in_use = 0;
}

void ReleaseScratchBufferB() {
  vdk::guest::Enter<"ReleaseScratchBufferB">();
  if (const auto set = Set()) set->part_b_in_use = 0;
}

// Texture C has no in-use mark, so several users can hold it at once.
void GetScratchTextureC(uint32_t out) {
  vdk::guest::Enter<"GetScratchTextureC">();
  const auto set = Set();
  WriteOut(out, set ? uint32_t{set->texture_c} : 0u);
}

// The set has room for one saved pair, so redirections do not nest: a second begin would save
// surface A over the real target. Part A is not marked in use here; that is left to
// AcquireScratchBufferA.
void BeginScratchTargetA() {
  vdk::guest::Enter<"BeginScratchTargetA">();
  const auto set = Set();
  if (!set) return;
  const uint32_t device = set->device;
  g::GetRenderTarget(device, 0, vdk::guest::AddressOf(&set->saved_target));
  g::GetDepthStencilSurface(device, vdk::guest::AddressOf(&set->saved_depth));
  g::SetRenderTarget(device, 0, set->surface_a);
  // The depth surface bound before the redirect serves surface A too.
  g::SetDepthStencilSurface(device, set->saved_depth);
}

// Has to be paired one to one with BeginScratchTargetA.
void EndScratchTargetA() {
  vdk::guest::Enter<"EndScratchTargetA">();
  const auto set = Set();
  if (!set) return;
  const uint32_t device = set->device;
  g::SetRenderTarget(device, 0, set->saved_target);
  g::SetDepthStencilSurface(device, set->saved_depth);
  // The two get calls in the begin each took a reference, given back here once the surfaces are
  // bound again.
  g::Release(set->saved_target);
  g::Release(set->saved_depth);
}

}  // namespace tavo::render::resources
