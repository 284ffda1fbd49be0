// The sprite lines (kinds 10 and 13): the set-up that refreshes a live line of the same key, the
// two draws (a fixed-length run of billboards stepping through a 4 x 4 atlas), the unnamed
// lowering finish, and the two empty updates.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/kinds/sprite_line/sprite_line_api.h"
#include "effects/classes/kinds/sprite_line/sprite_line_records.h"
#include "effects/particles/particles_records.h"
#include "engine/transform/transform_records.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::classes {

namespace {

using engine::transform::Vector3;
using vdk::ppc::Fmadd;

// What the two draws differ in.
struct SpriteLineStyle {
  int32_t count;                           // billboards
  vdk::GuestPtr<vdk::be_f32> step_factor;  // E: share of the run between two billboards
  vdk::GuestPtr<vdk::be_f32> z_offset;     // Z: added to the start point's height
  vdk::GuestPtr<vdk::be_f32> time_scale;   // T: atlas frames per clock unit
  vdk::GuestPtr<vdk::be_f32> width;
  vdk::GuestPtr<vdk::be_f32> height;
  bool flicker;  // a random alpha per billboard, else full alpha
};

// The styles hold guest pointers, not values, so each number is read from guest memory when
// DrawSpriteLine runs.
constexpr SpriteLineStyle kFlickerStyle{
    10,  image::kImageFloat56A4, image::kOne, image::kImageFloatFEA0, image::kOne, image::kTwo,
    true};
constexpr SpriteLineStyle kSteadyStyle{30,
                                       image::kImageFloatFE90,
                                       image::kTwo,
                                       image::kImageFloatFBB8,
                                       image::kImageFloat9398,
                                       image::kImageFloat9398,
                                       false};

// Builds a segment centred on the instance's position and aimed at its second point, then walks it
// from the near end, placing one billboard per step. The distance between the two points sets only
// the aim: the segment reaches the same length to either side however far apart they are.
void DrawSpriteLine(uint32_t address, const SpriteLineStyle& style) {
  const vdk::GuestPtr<EffectInstance> instance(address);
  const float ax = instance->position.x;
  const float ay = instance->position.y;
  const float az = instance->position.z;
  // The direction field holds a second point in space, not a vector, so the position has to be
  // subtracted first.
  const float dx = instance->direction.x - ax;
  const float dy = instance->direction.y - ay;
  const float dz = instance->direction.z - az;
  const float length = std::sqrt(Fmadd(dz, dz, Fmadd(dy, dy, dx * dx)));
  const float u = *image::kOne / length;
  const float reach = *image::kImageFloat91D4;
  const float sx = reach * (u * dx);
  const float sy = reach * (u * dy);
  const float sz = reach * (u * dz);
  // The run starts one reach behind the position, so the whole span is twice the reach. The step
  // below is that span times the style's share, which puts billboard i at about lo + i * step.
  const float lo_x = ax - sx;
  const float lo_y = ay - sy;
  const float lo_z = az - sz;
  const float e = *style.step_factor;
  const float step_x = ((ax + sx) - lo_x) * e;
  const float step_y = ((ay + sy) - lo_y) * e;
  const float step_z = ((az + sz) - lo_z) * e;

  vdk::guest::StackLocal<Vector3> point;
  // The first billboard sits at the low end itself. The height offset is added only here, yet it
  // lifts the whole run, because later points are reached by adding steps to this one.
  const float start = *image::kZero;
  point->x = Fmadd(step_x, start, lo_x);
  point->y = Fmadd(step_y, start, lo_y);
  point->z = Fmadd(step_z, start, lo_z) + *style.z_offset;

  const int32_t spawn_time = instance->creation_time;
  const float elapsed =
      (*particles::kEffectTime - static_cast<float>(spawn_time)) * *style.time_scale;
  // Keeps only the part after the point, so the animation repeats each time elapsed passes a whole
  // number: 2.75 gives 0.75, and so does 3.75. The fraction is then scaled and truncated to the
  // first billboard's atlas frame.
  const float frac = elapsed - static_cast<float>(vdk::ppc::ConvertToInt32TowardZero(elapsed));
  int32_t frame = vdk::ppc::ConvertToInt32TowardZero(frac * *image::kImageFloat9B40);

  for (int32_t i = 0; i < style.count; ++i) {
    const float cell = *image::kImageFloatF41C;
    // The low two bits of the frame choose the column and the remaining bits the row: frame 6 is
    // column 2, row 1.
    const float tu0 = static_cast<float>(frame & 3) * cell;
    const float tv0 = static_cast<float>(frame >> 2) * cell;
    const float tu1 = cell + tu0;
    const float tv1 = tv0 + cell;
    if (style.flicker) {
      // One random value is drawn per billboard. The steady style draws none, so it leaves the
      // random sequence where it was.
      const float r = static_cast<float>(vdk::crt::Rand());
      render::passes::kSetRenderAlpha(
          Fmadd(r * *image::kImageFloat93B4, *image::kRandomScale, *image::kImageFloatDD54));
    } else {
      render::passes::kSetRenderAlpha(*image::kColourByteScale);
    }
    // The billboard call takes no alpha argument, so the render alpha has to be set before it on
    // each pass.
    render::passes::kAddMaterialBillboard(point.address(), instance->material, *style.width,
                                          *style.height, tu0, tv0, tu1, tv1, *kCurrentEffectView,
                                          static_cast<uint32_t>(spawn_time));
    // Wraps in 32 bits as the guest's add does.
    frame = static_cast<int32_t>(static_cast<uint32_t>(frame) + static_cast<uint32_t>(i) + 10u);
    // The growing advance makes neighbouring billboards show different frames. Starting at frame
    // 3: 3 + 0 + 10 = 13, then 13 + 1 + 10 = 24, which wraps to 8, then 8 + 2 + 10 = 20, which
    // wraps to 4.
    if (frame > 15) frame &= 15;
    // The point is accumulated step by step; computing it from the index instead could round
    // differently.
    point->x = point->x + step_x;
    point->y = point->y + step_y;
    point->z = point->z + step_z;
  }
  // Marks the line for removal after a single draw. CreateSpriteLine undoes this when a spawn with
  // the same kind and key arrives, because it sets the flags of the matching line to 0.
  instance->flags = instance->flags | kEffectInstanceRemove;
}

}  // namespace

void EmptyEffectUpdate(uint32_t /*instance*/) {
  vdk::guest::Enter(kEmptyEffectUpdate);
}
VDK_GUEST_FUNCTION(kEmptyEffectUpdate, EmptyEffectUpdate);

void EmptyEffectUpdateB(uint32_t /*instance*/) {
  vdk::guest::Enter(kEmptyEffectUpdateB);
}
VDK_GUEST_FUNCTION(kEmptyEffectUpdateB, EmptyEffectUpdateB);

// Reads only the instance address and the key from its arguments. The caller must already have
// filled in the new instance's kind, position and direction, since those are taken from the
// record.
uint32_t CreateSpriteLine(uint32_t /*kind*/, uint32_t address, uint32_t /*position*/,
                          uint32_t /*direction*/, uint32_t /*word_a*/, uint32_t /*word_b*/,
                          uint32_t /*word_c*/, uint32_t /*word_d*/, uint32_t /*material*/,
                          uint32_t /*word10*/, float key, float /*f2*/, float /*f3*/, float /*f4*/,
                          uint32_t /*word15*/, uint32_t /*count*/) {
  vdk::guest::Enter(kCreateSpriteLine);
  const vdk::GuestPtr<EffectInstance> fresh(address);
  const uint32_t kind = fresh->kind;
  // Truncation makes nearby keys equal: 7.2 and 7.9 both match as 7, and -0.5 and 0.5 both match
  // as 0.
  const int32_t key_value = vdk::ppc::ConvertToInt32TowardZero(key);
  // The live count comes from guest memory: never walk past the table.
  uint32_t live = *kEffectInstanceCount;
  if (live > kEffectInstanceCapacity) live = kEffectInstanceCapacity;

  vdk::GuestPtr<EffectInstance> target = fresh;
  bool refreshed = false;
  for (uint32_t i = 0; i < live; ++i) {
    const vdk::GuestPtr<EffectInstance> other = kEffectInstanceTable + i;
    const float other_key = vdk::GuestPtr<SpriteLineInstance>(other.address())->key;
    if (other->kind == kind && vdk::ppc::ConvertToInt32TowardZero(other_key) == key_value) {
      // The new instance may itself lie within the counted part of the table. If it is the match,
      // its points are already in place and only the flags are cleared, but the result is still 0.
      if (other.address() != fresh.address()) {
        other->position = fresh->position;
        other->direction = fresh->direction;
      }
      other->flags = 0;
      target = other;
      refreshed = true;
      break;
    }
  }
  // Runs for a refreshed line as well as a new one, and stores the key untruncated: a line keyed
  // 7.2 and refreshed with 7.9 now holds 7.9 and still matches on 7. The creation time is not
  // touched here, so a refreshed line's animation carries on instead of restarting. The write has
  // to follow the search, which compares the keys already stored.
  vdk::GuestPtr<SpriteLineInstance>(target.address())->key = key;
  target->width = *image::kOne;
  target->height = *image::kOne;
  target->alpha = *image::kColourByteScale;
  return refreshed ? 0 : 1;
}
VDK_GUEST_FUNCTION(kCreateSpriteLine, CreateSpriteLine);

void DrawFlickerSpriteLine(uint32_t instance) {
  vdk::guest::Enter(kDrawFlickerSpriteLine);
  DrawSpriteLine(instance, kFlickerStyle);
}
VDK_GUEST_FUNCTION(kDrawFlickerSpriteLine, DrawFlickerSpriteLine);

void DrawSteadySpriteLine(uint32_t instance) {
  vdk::guest::Enter(kDrawSteadySpriteLine);
  DrawSpriteLine(instance, kSteadyStyle);
}
VDK_GUEST_FUNCTION(kDrawSteadySpriteLine, DrawSteadySpriteLine);

// Lowers both points by the same amount, so the line keeps its slope and length. It draws nothing
// itself, and the render alpha is left at the instance's alpha on return.
void LowerLineAndFinish(uint32_t address) {
  vdk::guest::Enter(kLowerLineAndFinish);
  const vdk::GuestPtr<EffectInstance> instance(address);
  instance->direction.z = instance->direction.z - *image::kImageFloat5D9C;
  instance->position.z = instance->position.z - *image::kImageFloat5D9C;
  for (int k = 0; k < 3; ++k)
    render::passes::kSetRenderAlpha(instance->alpha);
  instance->flags = instance->flags | kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kLowerLineAndFinish, LowerLineAndFinish);

}  // namespace tavo::effects::classes
