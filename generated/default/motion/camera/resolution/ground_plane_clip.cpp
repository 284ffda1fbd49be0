// A wanted displacement clipped against every distinct floor plane of the last query that faces
// it, planes most nearly along the motion first; the current transform moves by the result.
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>

#include "engine/transform/transform_api.h"
#include "motion/camera/resolution/resolution_api.h"
#include "motion/camera/resolution/resolution_internal.h"

namespace tavo::motion::camera {

using namespace resolution;
using engine::transform::Vector3;

namespace {

// |normal . sort reference| of the contact with that index of the contact array; false for an
// index outside the array.
bool MotionKey(uint32_t index, float& key) {
  if (index >= static_cast<uint32_t>(kContactListCapacity)) return false;
  const ContactPtr c = ContactAt(*kContactBufferPointer, static_cast<int32_t>(index));
  key = std::fabs(Dot(Load(c->normal), Load(*kContactSortReference)));
  return true;
}

int32_t CompareIndices(uint32_t a, uint32_t b) {
  float ka = 0.0f;
  float kb = 0.0f;
  if (!MotionKey(a, ka) || !MotionKey(b, kb)) return 0;
  if (ka < kb) return -1;
  if (ka > kb) return 1;
  return 0;
}

float PushLength(ContactPtr c) {
  return Length(Load(c->push_out));
}

}  // namespace

int32_t CompareContactsByMotion(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"CompareContactsByMotion">();
  return CompareIndices(vdk::guest::At<vdk::be_u32>(a), vdk::guest::At<vdk::be_u32>(b));
}

void ClipMotionByGroundPlanes(uint32_t out, uint32_t record, uint32_t displacement,
                              uint32_t extra_normal) {
  vdk::guest::Enter<"ClipMotionByGroundPlanes">();
  auto& result = vdk::guest::At<Vector3>(out);
  if (kIsNearZeroVector(displacement) != 0) {
    Store(result, {Zero(), Zero(), Zero()});
    return;
  }
  const HostVec d = LoadAt(displacement);
  HostVec v = d;
  Store(*kContactSortReference, d);

  // The distinct floor planes: one entry per normal, the earlier-met or deeper contact of a plane.
  // At most one entry per contact, so the array's capacity bounds the list.
  const uint32_t contacts = *kContactBufferPointer;
  const int32_t n = BoundedContactCount(*render::collision::kContactCount);
  uint32_t planes[kContactListCapacity];
  int32_t listed = 0;
  for (int32_t i = 0; i < n; ++i) {
    const ContactPtr c = ContactAt(contacts, i);
    if (!IsLiveContact(*c) || !IsFloor(record, c)) continue;
    const HostVec normal = Load(c->normal);
    bool found = false;
    for (int32_t j = 0; j < listed; ++j) {
      const ContactPtr l = ContactAt(contacts, static_cast<int32_t>(planes[j]));
      const HostVec ln = Load(l->normal);
      if (!(ln.x == normal.x && ln.y == normal.y && ln.z == normal.z)) continue;
      if (l->fraction > c->fraction || PushLength(l) < PushLength(c)) {
        planes[j] = static_cast<uint32_t>(i);
      }
      found = true;
      break;
    }
    if (!found) planes[listed++] = static_cast<uint32_t>(i);
  }

  // Ascending by |normal . d|; an insertion sort, which ends whatever the comparison answers.
  for (int32_t i = 1; i < listed; ++i) {
    for (int32_t j = i; j > 0 && CompareIndices(planes[j - 1], planes[j]) > 0; --j) {
      const uint32_t t = planes[j - 1];
      planes[j - 1] = planes[j];
      planes[j] = t;
    }
  }

  // Each plane facing against d takes away its share of v's normal part: all of it for a contact
  // already penetrating, the part of the move left after the contact otherwise.
  for (int32_t j = 0; j < listed; ++j) {
    const ContactPtr c = ContactAt(contacts, static_cast<int32_t>(planes[j]));
    const HostVec normal = Load(c->normal);
    if (!(Dot(normal, d) < Zero())) continue;
    const float fraction = c->fraction;
    const float w = fraction < Zero() ? One() : One() - fraction;
    v = v - normal * (Dot(v, normal) * w);
  }
  if (extra_normal != 0) {
    const HostVec extra = LoadAt(extra_normal);
    v = v - extra * Dot(v, extra);
  }
  Store(result, v);
  engine::transform::kTranslateTransform(
      engine::transform::TransformPtr(CurrentTransform(RecordPtr(record))),
      engine::transform::Vector3Ptr(out));
}

}  // namespace tavo::motion::camera
