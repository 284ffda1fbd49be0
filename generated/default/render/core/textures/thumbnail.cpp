// The save thumbnail: the last captured view scaled down into a 512 x 512 block-compressed
// texture whose level-0 surface the save code reads, and the release of the captured textures.
#include <vdk/guest/registry.h>
#include <vdk/guest/frame.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/surface_loads.h>
#include <vdkruntime/graphics/textures.h>

#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/textures/thumbnail_records.h"

namespace tavo::render::core {

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kCaptureLevels = 1;
constexpr uint32_t kCaptureFilter = g::load_filter::kLinear;

// Releases one captured pair when its surface is set (a pair without a surface stays as it is).
void ReleaseCapturedPair(vdk::be_u32& texture, vdk::be_u32& surface) {
  if (surface == 0) return;
  kThumbnailWords->captured_count -= 1;
  g::Release(surface);
  g::Release(texture);
  surface = 0;
  texture = 0;
}

// The columns of the source the capture keeps: all of them, or with crop the centred part of the
// display's aspect ratio. The cut is W - W x aspect as one fused multiply-add, rounded to single
// precision and truncated to an integer whose low 32 bits are used.
g::TexelRect* SourceRect(g::TexelRect* rect, uint32_t width, uint32_t height, uint32_t crop) {
  const RenderDeviceGlobals& frame = *kRenderDeviceGlobals;
  const float aspect = crop == 0 ? static_cast<float>(*image::kOne)
                                 : static_cast<float>(static_cast<uint32_t>(frame.display_height)) /
                                       static_cast<float>(static_cast<uint32_t>(frame.display_width));
  const double w = static_cast<float>(width);
  const float cut = static_cast<float>(vdk::ppc::NegativeMultiplySubtract(w, aspect, w));
  const uint32_t d = static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(cut));
  rect->left = static_cast<int32_t>(d / 2);
  rect->top = 0;
  rect->right = static_cast<int32_t>(width - d + d / 2);
  rect->bottom = static_cast<int32_t>(height);
  return rect;
}

}  // namespace

uint32_t CaptureFrameToTexture(uint32_t width, uint32_t height, uint32_t texture_out,
                               uint32_t surface_out, uint32_t crop) {
  vdk::guest::Enter<"CaptureFrameToTexture">();
  kThumbnailWords->captured_count += 1;
  vdk::be_u32& texture = vdk::guest::At<vdk::be_u32>(texture_out);
  vdk::be_u32& surface = vdk::guest::At<vdk::be_u32>(surface_out);
  texture = g::CreateTexture(width, height, 1, kCaptureLevels, 0, kCaptureFormat, 0,
                             g::create_type::kTexture);
  if (texture == 0) return 0;
  surface = g::GetSurfaceLevel(texture, 0);
  if (surface == 0) return 0;

  // The screen copy's level-0 surface; without one there is nothing to capture.
  const uint32_t source = g::GetSurfaceLevel(kFrameSurfaceGlobals->screen_copy_source_texture, 0);
  if (source == 0) return 0;
  vdk::guest::StackLocal<g::SurfaceDescription> description;
  vdk::guest::StackLocal<g::TexelRect> rect;
  vdk::guest::StackLocal<g::LockedRect> locked;
  uint32_t result = 0;
  if (g::GetSurfaceDesc(source, description.address()) == 0) {
    const uint32_t source_width = description->width;
    const uint32_t source_height = description->height;
    SourceRect(&*rect, source_width, source_height, crop);
    if (g::LockSurfaceRect(source, locked.address(), 0, g::lock_flag::kReadOnly) == 0) {
      const uint32_t status = g::LoadSurfaceFromMemory(
          surface, 0, 0, locked->bits, kCaptureSourceFormat, static_cast<uint32_t>(locked->pitch),
          0, rect.address(), 0, source_width, source_height, kCaptureFilter, 0);
      g::UnlockSurfaceRect(source);
      result = static_cast<int32_t>(status) >= 0 ? 1 : 0;
    }
  }
  g::Release(source);
  return result;
}

uint32_t CaptureSaveThumbnail() {
  vdk::guest::Enter(kCreateAuxiliaryTextures);
  SaveThumbnailInfo& info = *kSaveThumbnailInfo;
  info.width = kThumbnailSize;
  info.height = kThumbnailSize;
  info.byte_8 = 0;
  info.byte_9 = 3;
  info.format_word = 888;
  ReleaseAuxiliaryTextures();
  return CaptureFrameToTexture(info.width, info.height, kThumbnailTexture.address(),
                               kThumbnailSurface.address(), 0);
}
VDK_GUEST_FUNCTION(kCreateAuxiliaryTextures, CaptureSaveThumbnail);

void ReleaseAuxiliaryTextures() {
  vdk::guest::Enter(kReleaseAuxiliaryTextures);
  ReleaseCapturedPair(*kThumbnailTexture, *kThumbnailSurface);
  ThumbnailWords& words = *kThumbnailWords;
  ReleaseCapturedPair(words.second_texture, words.second_surface);
}
VDK_GUEST_FUNCTION(kReleaseAuxiliaryTextures, ReleaseAuxiliaryTextures);

}  // namespace tavo::render::core
