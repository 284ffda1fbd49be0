// The render alpha: the one float of drawing state every immediate drawer folds into its colour,
// stored in the render context between 0 and 1 and given to the callers in 0..255.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::passes {

namespace {

vdk::be_f32& StoredAlpha() {
  return vdk::GuestPtr<core::RenderContext>(*core::kRenderContextPointer)->render_alpha;
}

// A bound stored as the image holds it, bit for bit.
void StoreBound(vdk::be_f32& stored, vdk::GuestPtr<vdk::be_f32> bound) {
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&stored)) =
      vdk::guest::At<vdk::be_u32>(bound.address()).get();
}

}  // namespace

void SetRenderAlpha(double alpha) {
  vdk::guest::Enter(kSetRenderAlpha);
  vdk::be_f32& stored = StoredAlpha();
  // Ordered comparisons: a NaN passes neither and is scaled (to a NaN).
  if (alpha > double{float{*image::kColourByteScale}}) {
    StoreBound(stored, image::kOne);
  } else if (alpha < double{float{*image::kZero}}) {
    StoreBound(stored, image::kZero);
  } else {
    stored = static_cast<float>(alpha * double{float{*image::kColourUnpackScale}});
  }
}
VDK_GUEST_FUNCTION(kSetRenderAlpha, SetRenderAlpha);

float GetRenderAlpha() {
  vdk::guest::Enter(kGetRenderAlpha);
  return float{StoredAlpha()} * float{*image::kColourByteScale};
}
VDK_GUEST_FUNCTION(kGetRenderAlpha, GetRenderAlpha);

float SaveRenderAlpha() {
  vdk::guest::Enter(kSaveRenderAlpha);
  return StoredAlpha();
}
VDK_GUEST_FUNCTION(kSaveRenderAlpha, SaveRenderAlpha);

void RestoreRenderAlpha(double value) {
  vdk::guest::Enter(kRestoreRenderAlpha);
  vdk::be_f32& stored = StoredAlpha();
  if (value > double{float{*image::kOne}}) {
    StoreBound(stored, image::kOne);
  } else if (value < double{float{*image::kZero}}) {
    StoreBound(stored, image::kZero);
  } else {
    stored = static_cast<float>(value);
  }
}
VDK_GUEST_FUNCTION(kRestoreRenderAlpha, RestoreRenderAlpha);

}  // namespace tavo::render::passes
