// The object search built-in: the nearest object of some categories around the target, the
// nearest one on the side its second axis points to (from its own place or an offset origin,
// optionally of one class), or the best-scored one inside a viewing cone; over the target's
// volume and the volumes its portals lead to. Ties keep the candidate met first.
#include <cmath>
#include <cstdint>
#include <optional>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "image_constants.h"
#include "render/scene_driver/scene_driver_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/object_search_records.h"
#include "script/queries/queries_api.h"
#include "script/queries/search_geometry.h"
#include "script/queries/segment_trace_records.h"
#include "script/typed_values/object_procedure_records.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::queries {

namespace {

using engine::objects::GameObject;
using engine::objects::ObjectInfo;
using engine::objects::VolumeDescriptor;
using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::Vector3;
using vdk::ppc::Fmadd;
using NodePtr = vdk::GuestPtr<SceneNode>;
using Vec3Ptr = vdk::GuestPtr<Vector3>;
using FloatPtr = vdk::GuestPtr<vdk::be_f32>;

enum SearchIndex : int32_t {
  kFirstSearch = 154,
  kLastNearest = 155,
  kFirstSector = 158,
  kFirstClassSector = 160,
  kFirstOffsetSector = 162,
  kFirstClassOffsetSector = 164,
  kLastSector = 165,
  kFirstView = 167,
  kFirstCone = 169,
  kLastSearch = 170,
};

bool Served(int32_t index) {
  return index >= kFirstSearch && index <= kLastSearch && index != 156 && index != 157 &&
         index != 166;
}
// Category mask B for 155, 159, 161, 163, 165, 168 and 170; mask A for the others.
bool UsesMaskB(int32_t index) {
  return index <= kLastSector ? (index & 1) != 0 : (index & 1) == 0;
}

// The search distance bounds, each off when its magnitude is below the image's threshold.
struct Range {
  float min;
  float max;
  bool min_on;
  bool max_on;
  bool Admits(float x) const {
    if (min_on && x <= min) return false;
    if (max_on && x >= max) return false;
    return true;
  }
};
Range ReadRange() {
  const float off = *image::kImageFloat5DA0;
  Range r{};
  r.min = typed_values::kGetScriptFloatA();
  r.max = typed_values::kGetScriptFloatB();
  r.min_on = !(std::fabs(r.min) < off);
  r.max_on = !(std::fabs(r.max) < off);
  return r;
}

float AtLeastOne(float x) {
  const float one = *image::kOne;
  return x > one ? x : one;
}

// The class id of a candidate's object: its class record's word +20 (0 without one).
uint32_t ClassId(uint32_t object) {
  const uint32_t class_record = vdk::GuestPtr<GameObject>(object)->animation;
  return class_record == 0 ? 0u : static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(class_record + 20));
}

// The volume node's record (0 without a node).
vdk::GuestPtr<VolumeDescriptor> RecordOf(uint32_t volume_node) {
  return vdk::GuestPtr<VolumeDescriptor>(
      volume_node == 0 ? 0u : static_cast<uint32_t>(NodePtr(volume_node)->owner));
}

// What a candidate must be to be scored: another node than the target and the excluded one,
// with an object (of the class asked for, when one is) and a descriptor that lets searches see
// it and holds every bit of the mask, and a global transform.
struct CandidateFilter {
  uint32_t target;
  uint32_t excluded;
  uint32_t class_filter;
  uint32_t mask;
  bool mask_b;

  bool Admits(uint32_t node, SearchPoint& at) const {
    if (node == 0 || node == target) return false;
    const uint32_t object = NodePtr(node)->owner;
    if (object == 0) return false;
    if (class_filter != 0 && ClassId(object) != class_filter) return false;
    if (node == excluded) return false;
    const uint32_t info_at = vdk::GuestPtr<GameObject>(object)->descriptor;
    if (info_at == 0) return false;
    const vdk::GuestPtr<ObjectInfo> info(info_at);
    if ((info->flags & kNeverSearchedBit) != 0) return false;
    const uint32_t category =
        mask_b ? static_cast<uint32_t>(info->value) : static_cast<uint32_t>(info->behaviour_flags);
    if ((category & mask) != mask) return false;
    return NodePosition(node, at);
  }
};

enum class Scoring { kNearest, kSector, kView };

// The view search's inputs: the frame candidates are seen in, the cone's cosines and the weights.
struct ViewCone {
  uint32_t frame_at;
  float w1, w2, w3, c1, c2;
};

// One volume's object list walked with one way of scoring. The best score lives in a register
// for the walk and is written to its cell with each better candidate, as the cell is the only
// record of it the callers see.
template <Scoring kScoring>
uint32_t WalkObjects(CellBudget& budget, uint32_t cell, const CandidateFilter filter,
                     const Range range, const SearchPoint origin, uint32_t axis_at,
                     const ViewCone cone, FloatPtr best_cell, uint32_t best) {
  float best_value = *best_cell;
  SearchPoint axis{};
  float one = 0.0f, half = 0.0f;
  if constexpr (kScoring == Scoring::kSector) {
    const Vec3Ptr a(axis_at);
    axis = {a->x, a->y, a->z};
    one = *image::kOne;
    half = *image::kHalf;
  }
  std::optional<vdk::guest::StackLocal<Vector3>> local;
  if constexpr (kScoring == Scoring::kView) local.emplace();
  CellBudget walk = budget;
  while (cell != 0 && walk.Take()) {
    const vdk::GuestPtr<render::scene_driver::ListCell> c(cell);
    const uint32_t node = c->item;
    cell = c->next.get().address();
    SearchPoint candidate;
    if (!filter.Admits(node, candidate)) continue;

    if constexpr (kScoring != Scoring::kView) {
      if constexpr (kScoring == Scoring::kSector) {
        const float ux = origin.x - candidate.x;
        const float uy = origin.y - candidate.y;
        const float uz = origin.z - candidate.z;
        const float scale = one / std::sqrt(SquaredLength(ux, uy, uz));
        float dot = (ux * scale) * axis.x;
        dot = Fmadd(uy * scale, axis.y, dot);
        dot = Fmadd(uz * scale, axis.z, dot);
        if (!(dot > half)) continue;
      }
      const float d = std::sqrt(SquaredDistanceYZX(origin, candidate));
      if (!(d < best_value)) continue;
      if (!range.Admits(d)) continue;
      best_value = d;
      *best_cell = d;
      best = node;
    } else {
      // The candidate in the view frame, inside both cone halves.
      const Vec3Ptr at = (*local).ptr();
      at->x = candidate.x;
      at->y = candidate.y;
      at->z = candidate.z;
      engine::transform::kTransformPoint(at, vdk::GuestPtr<Transform>(cone.frame_at), at);
      const float lx = at->x, ly = at->y, lz = at->z;
      const float across = std::sqrt(Fmadd(ly, ly, lx * lx));
      const float up = std::sqrt(Fmadd(lz, lz, ly * ly));
      if (!(-ly > across * cone.c1) || !(-ly > up * cone.c2)) continue;
      const float sum = (lx * lx + ly * ly) + lz * lz;
      const float dist = static_cast<float>(std::sqrt(static_cast<double>(sum)));
      const float score = (cone.w2 / AtLeastOne(across) + cone.w1 / AtLeastOne(std::fabs(lx))) +
                          cone.w3 / AtLeastOne(dist);
      if (!(score > best_value)) continue;
      if (!range.Admits(dist)) continue;
      best_value = score;
      *best_cell = score;
      best = node;
    }
  }
  budget = walk;
  return best;
}

// The search of one volume's objects, stepping through at most the cells budget has left (one
// budget serves a whole search over a volume and its portals).
uint32_t SearchVolume(CellBudget& budget, uint32_t best, uint32_t best_distance,
                      uint32_t best_score, uint32_t target, uint32_t origin_at, uint32_t axis_at,
                      uint32_t frame_at, uint32_t volume, uint32_t index_word,
                      uint32_t class_filter, uint32_t mask, float w1, float w2, float w3, float c1,
                      float c2) {
  vdk::guest::Enter(kSearchVolumeObjects);
  const vdk::GuestPtr<VolumeDescriptor> record = RecordOf(volume);
  if (!record) return best;
  const int32_t index = static_cast<int32_t>(index_word);
  const bool nearest = index <= kLastNearest;
  const bool sector = index >= kFirstSector && index <= kLastSector;
  const Range range = ReadRange();
  // The object the searches skip (set by the script that runs): read once per volume.
  const CandidateFilter filter{target, *typed_values::kScriptMarker, class_filter, mask,
                               UsesMaskB(index)};
  const Vec3Ptr origin_vector(origin_at);
  const SearchPoint origin{origin_vector->x, origin_vector->y, origin_vector->z};
  const ViewCone cone{frame_at, w1, w2, w3, c1, c2};
  const uint32_t cell = record->first_object_cell;
  if (nearest)
    return WalkObjects<Scoring::kNearest>(budget, cell, filter, range, origin, axis_at, cone,
                                          FloatPtr(best_distance), best);
  if (sector)
    return WalkObjects<Scoring::kSector>(budget, cell, filter, range, origin, axis_at, cone,
                                         FloatPtr(best_distance), best);
  return WalkObjects<Scoring::kView>(budget, cell, filter, range, origin, axis_at, cone,
                                     FloatPtr(best_score), best);
}

}  // namespace

uint32_t SearchVolumeObjects(uint32_t best, uint32_t best_distance, uint32_t best_score,
                             uint32_t target, uint32_t origin_at, uint32_t axis_at,
                             uint32_t frame_at, uint32_t volume, uint32_t index_word,
                             uint32_t class_filter, uint32_t mask, float w1, float w2, float w3,
                             float c1, float c2) {
  CellBudget budget;
  return SearchVolume(budget, best, best_distance, best_score, target, origin_at, axis_at,
                      frame_at, volume, index_word, class_filter, mask, w1, w2, w3, c1, c2);
}
VDK_GUEST_FUNCTION(kSearchVolumeObjects, SearchVolumeObjects);

uint32_t FnFindObject(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnFindObject);
  builtins::ArgumentReader args(owner, first);
  const int32_t index = static_cast<int32_t>(args.own_index());
  vdk::guest::StackLocal<vdk::be_u32> target_word;
  *target_word = owner;
  interpreter::kResolveBuiltinTarget(interpreter::kGetFunctionFlags(static_cast<uint32_t>(index)),
                                     owner, target_word.address());
  const uint32_t target = *target_word;
  float w1 = *image::kZero, w2 = *image::kZero, w3 = *image::kZero;
  float c1 = *kDefaultConeCosine, c2 = *kDefaultConeCosine;
  vdk::guest::StackLocal<vdk::be_f32> best_distance;
  vdk::guest::StackLocal<vdk::be_f32> best_score;
  *best_distance = *image::kFarDistance;
  *best_score = *kSearchScoreStart;
  uint32_t class_filter = 0;
  vdk::guest::StackLocal<Vector3> origin;
  vdk::guest::StackLocal<Vector3> axis;
  vdk::guest::StackLocal<Vector3> vector;
  vdk::guest::StackLocal<Transform> view;
  vdk::guest::StackLocal<Transform> frame;

  const uint32_t mask = static_cast<uint32_t>(args.Integer());
  if (!Served(index)) {
    interpreter::kReportScriptError(39, 0);
    return args.next();
  }
  const vdk::GuestPtr<interpreter::ScriptValue> value(result);
  value->word[0] = 0;
  value->type = interpreter::kObjectValue;
  // A target without a node, an object or a transform has nothing around it to search.
  const uint32_t global = target == 0 ? 0u : NodePtr(target)->global.get().address();
  const vdk::GuestPtr<Transform> transform(global);
  if (global != 0) {
    origin->x = transform->matrix.m[12];
    origin->y = transform->matrix.m[13];
    origin->z = transform->matrix.m[14];
  }
  if (index >= kFirstSector && index <= kLastSector) {
    if (index >= kFirstClassSector && index < kFirstOffsetSector) class_filter = args.RawWord();
    if (index >= kFirstClassOffsetSector) class_filter = args.RawWord();
    if (global != 0) engine::transform::kGetTransformAxisY(transform, axis.ptr());
    if (index >= kFirstOffsetSector) {
      args.Vector(vector.ptr());
      if (global != 0) {
        engine::transform::kTransformDirection(vector.ptr(), transform, vector.ptr());
        origin->x = origin->x + vector->x;
        origin->y = origin->y + vector->y;
        origin->z = origin->z + vector->z;
      }
    }
  } else if (index >= kFirstView) {
    w1 = args.Float();
    w2 = args.Float();
    w3 = args.Float();
    args.Vector(vector.ptr());
    if (index >= kFirstCone) {
      const float a = args.Float();
      const float b = args.Float();
      c1 = vdk::crt::Cosf(a * *image::kAngleArgumentScale);
      c2 = vdk::crt::Cosf(b * *image::kAngleArgumentScale);
    }
    if (global != 0) {
      *view = *transform;
      const auto zero = [](const vdk::be_f32& f) {
        return (std::bit_cast<uint32_t>(float(f)) & 0x7FFFFFFFu) == 0;
      };
      if (!zero(vector->x) || !zero(vector->y) || !zero(vector->z)) {
        vdk::guest::StackLocal<Vector3> x, y, z, n;
        engine::transform::kGetTransformAxes(view.ptr(), x.ptr(), y.ptr(), z.ptr());
        const float q = SquaredLength(vector->x, vector->y, vector->z);
        const float length = static_cast<float>(std::sqrt(static_cast<double>(q)));
        const float scale = *image::kOne / length;
        n->x = -vector->x * scale;
        n->y = -vector->y * scale;
        n->z = -vector->z * scale;
        const auto cross = [](Vec3Ptr out, Vec3Ptr a, Vec3Ptr b) {
          const float ox = a->y * b->z - a->z * b->y;
          const float oy = a->z * b->x - a->x * b->z;
          const float oz = a->x * b->y - a->y * b->x;
          out->x = ox;
          out->y = oy;
          out->z = oz;
        };
        float dot = n->x * z->x;
        dot = Fmadd(n->y, z->y, dot);
        dot = Fmadd(n->z, z->z, dot);
        if (std::fabs(dot - *image::kOne) < *image::kImageFloat1502C) {
          cross(z.ptr(), x.ptr(), n.ptr());
          cross(x.ptr(), n.ptr(), z.ptr());
        } else {
          cross(x.ptr(), n.ptr(), z.ptr());
          cross(z.ptr(), x.ptr(), n.ptr());
        }
        engine::transform::kSetTransformAxes(view.ptr(), x.ptr(), n.ptr(), z.ptr());
      }
      engine::transform::kInvertRigidTransform(frame.ptr(), view.ptr());
    }
  }
  if (global == 0) return args.next();
  const uint32_t object = NodePtr(target)->owner;
  const uint32_t place = object == 0 ? 0u : static_cast<uint32_t>(vdk::GuestPtr<GameObject>(object)->volume);
  const uint32_t volume = place == 0 ? 0u : engine::objects::kReadRecordWord(place);
  if (volume == 0) return args.next();

  // The own volume's list has a budget of its own; the portal list and the volumes it leads to
  // share one.
  CellBudget own, budget;
  const auto search = [&](CellBudget& walk, uint32_t best, uint32_t in) {
    return SearchVolume(walk, best, best_distance.address(), best_score.address(), target,
                        origin.address(), axis.address(), frame.address(), in,
                        static_cast<uint32_t>(index), class_filter, mask, w1, w2, w3, c1, c2);
  };
  uint32_t best = search(own, 0, volume);
  const vdk::GuestPtr<VolumeDescriptor> record = RecordOf(volume);
  if (record) {
    uint32_t cell = record->first_portal_cell;
    const int32_t count = record->portal_count;
    for (int32_t k = 0; k < count && cell != 0 && budget.Take(); ++k) {
      const vdk::GuestPtr<PortalCell> portal(cell);
      best = search(budget, best, portal->target);
      cell = portal->next;
    }
  }
  if (best != 0 && NodePtr(best)->owner_kind == engine::scene::kOwnerGameObject)
    value->word[0] = static_cast<uint32_t>(NodePtr(best)->owner);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnFindObject, FnFindObject);

}  // namespace tavo::script::queries
