// Points in a camera's space projected to the screen by the camera's kind: parallel (scale and
// shift) or perspective (divide by depth, then scale and shift).
#include <vdk/ppc/fpu.h>

#include "render/resources/point_transforms_api.h"

namespace tavo::render::resources {

namespace {

using vdk::ppc::Fmadd;

struct PerspectiveTerms {
  float focal, scale_x, scale_y, mid_x, mid_y;
};

PerspectiveTerms TermsOf(const core::Camera& camera) {
  return {camera.focal_x, camera.screen_div_x, camera.screen_div_y, camera.screen_mid_x,
          camera.screen_mid_y};
}

// The point's z, x and y are read before anything of it is written, so in may be out.
[[gnu::always_inline]] inline void ProjectPerspective(const PerspectiveTerms& t, bool centred,
                                                      const PaddedPoint& in, PaddedPoint& out) {
  const float z = in.z;
  const float x = in.x, y = in.y;
  const float r = kProjectionNumerator / z;
  const float k = r * t.focal;
  out.z = r * kProjectionDepthScale;
  if (centred) {
    out.x = (x * k) * t.scale_x;
    out.y = (y * k) * t.scale_y;
  } else {
    out.x = Fmadd(x * k, t.scale_x, t.mid_x);
    out.y = Fmadd(y * k, t.scale_y, t.mid_y);
  }
}

// body(input i, output i) while output i lies below the output just past count entries
// (addresses compared unsigned, so a count of 0 does nothing).
template <typename Body>
void ForEachOutput(int32_t count, vdk::GuestPtr<PaddedPoint> in, vdk::GuestPtr<PaddedPoint> out,
                   Body body) {
  const uint32_t start = out.address();
  const uint32_t end = start + static_cast<uint32_t>(count) * sizeof(PaddedPoint);
  if (!(start < end)) return;
  const uint32_t n = (end - start) / sizeof(PaddedPoint);
  for (uint32_t i = 0; i < n; ++i)
    body(in[static_cast<int32_t>(i)], out[static_cast<int32_t>(i)]);
}

}  // namespace

void ProjectPointArray(vdk::GuestPtr<core::Camera> camera, int32_t count,
                       vdk::GuestPtr<PaddedPoint> in, vdk::GuestPtr<PaddedPoint> out) {
  vdk::guest::Enter<"ProjectPointArray">();
  const uint32_t kind = camera->kind;
  if (kind - core::kCameraFlatA > 3) return;
  if (kind == core::kCameraFlatA || kind == core::kCameraFlatB) {
    const float scale_x = camera->screen_div_x, scale_y = camera->screen_div_y;
    const float mid_x = camera->screen_mid_x, mid_y = camera->screen_mid_y;
    for (int32_t i = 0; i < count; ++i) {
      const PaddedPoint& p = in[i];
      PaddedPoint& o = out[i];
      const float x = p.x, y = p.y;
      o.z = kProjectionNumerator;
      o.x = Fmadd(x, scale_x, mid_x);
      o.y = Fmadd(y, scale_y, mid_y);
    }
    return;
  }
  const PerspectiveTerms terms = TermsOf(*camera);
  ForEachOutput(count, in, out, [&](const PaddedPoint& p, PaddedPoint& o) {
    ProjectPerspective(terms, false, p, o);
  });
}

void ProjectPointArrayCentred(vdk::GuestPtr<core::Camera> camera, int32_t count,
                              vdk::GuestPtr<PaddedPoint> in, vdk::GuestPtr<PaddedPoint> out) {
  vdk::guest::Enter<"ProjectPointArrayCentred">();
  const PerspectiveTerms terms = TermsOf(*camera);
  ForEachOutput(count, in, out, [&](const PaddedPoint& p, PaddedPoint& o) {
    ProjectPerspective(terms, true, p, o);
  });
}

}  // namespace tavo::render::resources
