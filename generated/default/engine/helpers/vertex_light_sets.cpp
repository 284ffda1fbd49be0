// Vertex light sets: a mesh's per-level arrays of vertex colours (four 16-bit channels) and
// intensities (one float), their constructors, accessors and release, and the set that blends one
// level of two sets. Everything comes from the first engine channel, zero-filled.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_internal.h"
#include "engine/helpers/helpers_records.h"
#include "engine/memory/memory_api.h"

namespace tavo::engine::helpers {

namespace {

using LevelPtr = vdk::GuestPtr<VertexLightLevel>;
using SetPtr = vdk::GuestPtr<VertexLightSet>;

// The level's record: the level array + 12 x level, unchecked as the accessors are.
LevelPtr Level(uint32_t set, int16_t level) {
  // The pointer steps by whole records, so level 2 lies 24 bytes in. Callers must make sure that
  // the set has a level block and that the level is in it.
  return LevelPtr(SetPtr(set)->levels) + level;
}

// A count the arrays are made for: a negative one makes empty arrays.
uint32_t ElementsOf(int16_t count) {
  return count > 0 ? static_cast<uint32_t>(count) : 0;
}

// The engine's free takes the address of the word that holds the block, not the block itself, and
// sets that word to 0 once it has freed it. Passing the field's own address therefore clears the
// field as well.
void FreeField(vdk::be_u32& field) {
  memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(vdk::guest::AddressOf(&field)), 0);
}

int16_t BlendChannel(int16_t a, int16_t b, float keep, float weight) {
  // Computes a * keep + b * weight: channels 100 and 200 with a weight of 0.25 give 75 + 50 = 125.
  const float r = vdk::ppc::MultiplyAddSingle(static_cast<float>(a), keep,
                                              static_cast<float>(b) * weight);
  // The cast keeps the low 16 bits and does not saturate; with a weight in 0..1 the result lies
  // between the two channels and fits.
  return static_cast<int16_t>(vdk::ppc::ConvertToInt32TowardZero(r));
}

}  // namespace

uint32_t CreateVertexLightSet(int16_t level_count) {
  vdk::guest::Enter(kCreateVertexLightSet);
  const uint32_t set = memory::kEngineAlloc(sizeof(VertexLightSet), 0);
  if (set == 0) return 0;
  const uint32_t n = ElementsOf(level_count);
  const uint32_t levels = memory::kEngineAlloc(n * sizeof(VertexLightLevel), 0);
  const SetPtr record(set);
  // Without its level block the set is one of no levels.
  record->level_count = levels != 0 ? static_cast<uint16_t>(level_count) : 0;
  record->levels = levels;
  // The set is still returned, so a caller must expect one with no levels as well as a result of
  // 0.
  if (levels == 0) return set;
  for (uint32_t d = 0; d < n; ++d) {
    const LevelPtr level = LevelPtr(levels) + static_cast<int32_t>(d);
    // Zero addresses mark arrays that have not been made, which is what FreeVertexLightSet tests
    // before it frees them.
    level->vertex_count = 0;
    level->colours = 0;
    level->intensities = 0;
  }
  return set;
}
VDK_GUEST_FUNCTION(kCreateVertexLightSet, CreateVertexLightSet);

void AllocLevelColourArray(uint32_t set, int16_t level, int16_t vertex_count) {
  vdk::guest::Enter(kAllocLevelColourArray);
  // Only the set and its level block are tested; the level must be below the set's level count.
  if (set == 0 || SetPtr(set)->levels == 0) return;
  const LevelPtr record = Level(set, level);
  // The level counts the vertices its arrays are made for: a negative count makes none, so that
  // no walk over the level's count runs past its arrays.
  const uint32_t n = ElementsOf(vertex_count);
  // The count is stored before the allocation and stays if that fails, so a reader must test the
  // array's address and not rely on the count alone.
  record->vertex_count = static_cast<uint16_t>(n);
  const uint32_t colours = memory::kEngineAlloc(n * kVertexColourSize, 0);
  record->colours = colours;
  if (colours == 0) return;
  for (uint32_t i = 0; i < n; ++i) {
    const vdk::GuestPtr<vdk::be_s16> element(colours + i * kVertexColourSize);
    // The first three channels start at the same value, so a new colour is grey, and the fourth
    // starts at 0.
    element[0] = kColourStartValue;
    element[1] = kColourStartValue;
    element[2] = kColourStartValue;
    element[3] = 0;
  }
}
VDK_GUEST_FUNCTION(kAllocLevelColourArray, AllocLevelColourArray);

void AllocLevelIntensityArray(uint32_t set, int16_t level, int16_t vertex_count) {
  vdk::guest::Enter(kAllocLevelIntensityArray);
  if (set == 0 || SetPtr(set)->levels == 0) return;
  // This count is not recorded in the level, so it must match the one given to
  // AllocLevelColourArray, whose count the blend uses for both arrays.
  const uint32_t n = ElementsOf(vertex_count);
  const uint32_t intensities = memory::kEngineAlloc(n * kVertexIntensitySize, 0);
  // Stored before the test for failure, so a failed allocation leaves 0 in the field. An earlier
  // array's address would be overwritten without being freed, so this belongs once to each level.
  Level(set, level)->intensities = intensities;
  if (intensities == 0) return;
  // The image's 0.5 is copied as a word, without passing through a float.
  const uint32_t start = image::kHalf.As<vdk::be_u32>()->get();
  for (uint32_t i = 0; i < n; ++i)
    vdk::guest::At<vdk::be_u32>(intensities + i * kVertexIntensitySize) = start;
}
VDK_GUEST_FUNCTION(kAllocLevelIntensityArray, AllocLevelIntensityArray);

uint32_t AllocQuadFloatArray(uint32_t count) {
  vdk::guest::Enter(kAllocQuadFloatArray);
  // The product needs 64 bits: a count of 0x10000000 gives 0x100000000, which 32 bits would cut to
  // 0.
  const uint64_t size = uint64_t{count} * 16;
  if (size > 0xFFFFFFFFu) return 0;  // no block that large: nothing to write past
  return memory::kEngineAlloc(static_cast<uint32_t>(size), 0);
}
VDK_GUEST_FUNCTION(kAllocQuadFloatArray, AllocQuadFloatArray);

void FreeVertexLightSet(uint32_t set) {
  vdk::guest::Enter(kFreeVertexLightSet);
  const SetPtr record(set);
  // The count is read back as signed: a set made with -2 levels holds 0xFFFE, which is -2 again
  // here, so the loop is skipped.
  if (static_cast<int16_t>(record->level_count.get()) > 0) {
    int16_t i = 0;
    do {
      const LevelPtr level = Level(set, i);
      // The arrays go first, then the level block, then the set, because each address is kept in
      // the block that is freed after it.
      if (level->colours != 0) FreeField(level->colours);
      if (level->intensities != 0) FreeField(level->intensities);
      i = static_cast<int16_t>(i + 1);
    } while (i < static_cast<int16_t>(record->level_count.get()));
  }
  FreeField(record->levels);
  // The set's address came by value, so a guest stack word holds it for the free. Only that word
  // is cleared; the caller must drop its own copy.
  vdk::guest::StackLocal<vdk::be_u32> copy;
  *copy = set;
  memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(copy.address()), 0);
}
VDK_GUEST_FUNCTION(kFreeVertexLightSet, FreeVertexLightSet);

uint32_t GetVertexLightLevelCount(uint32_t set) {
  vdk::guest::Enter(kGetVertexLightLevelCount);
  // The 16-bit count is returned unsigned, so a stored -2 comes back as 65534.
  return SetPtr(set)->level_count;
}
VDK_GUEST_FUNCTION(kGetVertexLightLevelCount, GetVertexLightLevelCount);

uint32_t GetTableEntryShort(uint32_t set, int16_t level) {
  vdk::guest::Enter(kGetTableEntryShort);
  // The short is the level's vertex count.
  return Level(set, level)->vertex_count;
}
VDK_GUEST_FUNCTION(kGetTableEntryShort, GetTableEntryShort);

uint32_t GetLevelColourArray(uint32_t set, int16_t level) {
  vdk::guest::Enter(kGetLevelColourArray);
  return Level(set, level)->colours;
}
VDK_GUEST_FUNCTION(kGetLevelColourArray, GetLevelColourArray);

uint32_t GetTableEntryWord(uint32_t set, int16_t level) {
  vdk::guest::Enter(kGetTableEntryWord);
  // The word is the address of the level's intensity array, or 0 when it has none.
  return Level(set, level)->intensities;
}
VDK_GUEST_FUNCTION(kGetTableEntryWord, GetTableEntryWord);

uint32_t GetFirstLevelVertexCount(uint32_t set) {
  vdk::guest::Enter(kGetFirstLevelVertexCount);
  return Level(set, 0)->vertex_count;
}
VDK_GUEST_FUNCTION(kGetFirstLevelVertexCount, GetFirstLevelVertexCount);

uint32_t GetFirstLevelColourArray(uint32_t set) {
  vdk::guest::Enter(kGetFirstLevelColourArray);
  return Level(set, 0)->colours;
}
VDK_GUEST_FUNCTION(kGetFirstLevelColourArray, GetFirstLevelColourArray);

uint16_t SetLevelVertexColour(uint32_t set, uint32_t values, int16_t level, int16_t vertex) {
  vdk::guest::Enter(kSetLevelVertexColour);
  const vdk::GuestPtr<vdk::be_u16> from(values);
  // Neither index is checked, and the level must already have its colour array.
  const vdk::GuestPtr<vdk::be_u16> to(Level(set, level)->colours + kVertexColourSize * vertex);
  for (int k = 0; k < 4; ++k)
    to[k] = from[k].get();
  // The third channel's raw 16 bits are handed back, read from the source after the copy.
  return from[2];
}
VDK_GUEST_FUNCTION(kSetLevelVertexColour, SetLevelVertexColour);

// The blend covers the vertices of a's level; where b's level has fewer, the rest keeps a's
// values, so nothing past b's arrays is read. A level that is not one of both sets is left empty.
uint32_t BlendVertexLightSets(uint32_t a, uint32_t b, int16_t level, float weight) {
  vdk::guest::Enter(kBlendVertexLightSets);
  const SetPtr set_a(a);
  const SetPtr set_b(b);
  const int16_t levels_a = static_cast<int16_t>(set_a->level_count.get());
  // The result has as many levels as a, but only the requested one is filled; the others stay
  // empty. The caller owns the set and releases it with FreeVertexLightSet.
  const uint32_t blended = CreateVertexLightSet(levels_a);
  if (blended == 0 || SetPtr(blended)->levels == 0) return blended;
  if (level < 0 || level >= levels_a || set_a->levels == 0) return blended;
  if (level >= static_cast<int16_t>(set_b->level_count.get()) || set_b->levels == 0) {
    return blended;
  }
  const LevelPtr from_a = Level(a, level);
  const LevelPtr from_b = Level(b, level);
  const LevelPtr to = Level(blended, level);
  const int16_t count = static_cast<int16_t>(from_a->vertex_count.get());
  const uint32_t n = ElementsOf(count);
  to->vertex_count = static_cast<uint16_t>(count);
  // Both addresses go straight into the new set, so on an early return FreeVertexLightSet can
  // still release whichever array was made.
  to->colours = memory::kEngineAlloc(n * kVertexColourSize, 0);
  to->intensities = memory::kEngineAlloc(n * kVertexIntensitySize, 0);
  // When a lacks an array, the new ones keep the zeros they were allocated with.
  if (to->colours == 0 || to->intensities == 0 || from_a->colours == 0 ||
      from_a->intensities == 0) {
    return blended;
  }
  // A level of b that lacks either array shares no vertices. With 10 vertices in a and 6 in b,
  // vertices 0 to 5 are blended and 6 to 9 are copied from a.
  const uint32_t shared =
      from_b->colours != 0 && from_b->intensities != 0 ? from_b->vertex_count.get() : 0;
  // A weight of 0 gives a's values and a weight of 1 gives b's.
  const float keep = *image::kOne - weight;
  const vdk::GuestPtr<vdk::be_s16> ca(from_a->colours);
  const vdk::GuestPtr<vdk::be_s16> cb(from_b->colours);
  const vdk::GuestPtr<vdk::be_s16> cs(to->colours);
  const vdk::GuestPtr<vdk::be_f32> ia(from_a->intensities);
  const vdk::GuestPtr<vdk::be_f32> ib(from_b->intensities);
  const vdk::GuestPtr<vdk::be_f32> is(to->intensities);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t c = 4 * i;
    if (i < shared) {
      for (uint32_t k = 0; k < 4; ++k)
        cs[c + k] = BlendChannel(ca[c + k], cb[c + k], keep, weight);
      is[i] = static_cast<float>(vdk::ppc::MultiplyAddSingle(ia[i], keep, ib[i] * weight));
    } else {
      for (uint32_t k = 0; k < 4; ++k)
        cs[c + k] = ca[c + k].get();
      // Copied as a word, so the float's bits stay exactly as they were.
      is.As<vdk::be_u32>()[i] = ia.As<vdk::be_u32>()[i].get();
    }
  }
  return blended;
}
VDK_GUEST_FUNCTION(kBlendVertexLightSets, BlendVertexLightSets);

}  // namespace tavo::engine::helpers
