// The moves' shared helpers: length, the translation write and the bounded collision step.
#include <cmath>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "motion/camera/moves/moves_internal.h"

namespace tavo::motion::camera::moves {

float Length(HostVec a) {
  return std::sqrt(Dot(a, a));
}

void PlaceTransform(Transform& t, HostVec p) {
  if (t.kind == engine::transform::kKindIdentity) t.kind = engine::transform::kKindTranslation;
  t.matrix.m[12] = p.x;
  t.matrix.m[13] = p.y;
  t.matrix.m[14] = p.z;
  t.matrix.m[15] = *image::kOne;
}

QueryResult Collide(uint32_t count_word, uint32_t buffer, uint32_t record, uint32_t node,
                    uint32_t start, uint32_t end, uint32_t flag, int32_t limit) {
  vdk::guest::At<vdk::be_s32>(count_word) = 0;
  const uint32_t found =
      kCollideMovingObject(count_word, buffer, record, node, start, end, flag);
  // The query's count may say anything; the buffer holds no more than its records.
  return {found, BoundCount(vdk::guest::At<vdk::be_s32>(count_word), limit)};
}

}  // namespace tavo::motion::camera::moves
