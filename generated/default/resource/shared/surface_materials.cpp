// Surface material references (created, freed and copied through installed callbacks), surface
// material records, their accessors and flag tests, and the unset-pointer pattern.
#include <vdk/guest/call.h>

#include "engine/memory/memory_api.h"
#include "resource/shared/shared_api.h"
#include "script/errors/errors_api.h"

namespace tavo::resource::shared {

namespace errors = script::errors;

// Manages small references that pair a number with a material's address, and the material records
// they point to. References are created, freed and copied through three code pointers in guest
// memory, which this installer sets to the defaults; until then creation gives 0 and the other two
// do nothing. Copying a reference shares its material, and freeing one leaves the material
// allocated. The plain accessors use their pointer unchecked, while the flag tests that go through
// a reference first check that it has a material.
void InstallMaterialRefCallbacks() {
  vdk::guest::Enter(kInstallMaterialRefCallbacks);
  *kMaterialRefCreateSlot = kCreateMaterialRefDefault.kAddress;
  *kMaterialRefFreeSlot = kFreeMaterialRefDefault.kAddress;
  *kMaterialRefCopySlot = kCopyMaterialRefDefault.kAddress;
  RegisterMaterialModule();
}
VDK_GUEST_FUNCTION(kInstallMaterialRefCallbacks, InstallMaterialRefCallbacks);

void RegisterMaterialModule() {
  vdk::guest::Enter<"RegisterMaterialModule">();
  // Registers only while the number is still the unregistered one, so repeated installs keep the
  // same module number. RaiseMaterialError reports under that number.
  if (*kMaterialModuleNumber == errors::kUnregisteredModule) {
    *kMaterialModuleNumber = errors::kInitErrorRecords();
  }
}

uint32_t CreateMaterialRef() {
  vdk::guest::Enter<"CreateMaterialRef">();
  // The slot is read on each call, so a callback stored there later takes effect at the next
  // creation.
  const uint32_t create = *kMaterialRefCreateSlot;
  return create != 0 ? vdk::guest::Call<uint32_t()>(create) : 0;
}

void FreeMaterialRef(uint32_t ref) {
  vdk::guest::Enter<"FreeMaterialRef">();
  const uint32_t free = *kMaterialRefFreeSlot;
  if (free != 0) vdk::guest::Call<void(uint32_t)>(free, ref);
}

void CopyMaterialRef(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"CopyMaterialRef">();
  const uint32_t copy = *kMaterialRefCopySlot;
  if (copy != 0) vdk::guest::Call<void(uint32_t, uint32_t)>(copy, destination, source);
}

uint32_t CreateMaterialRefDefault() {
  vdk::guest::Enter(kCreateMaterialRefDefault);
  const MaterialRefPtr ref(engine::memory::kEngineAlloc(sizeof(MaterialRef), 0));
  if (!ref) return 0;
  // Both fields start as "none", so the flag tests treat a new reference as having no material
  // until one is set.
  ref->number = -1;
  ref->material = kNoMaterial;
  return ref.address();
}
VDK_GUEST_FUNCTION(kCreateMaterialRefDefault, CreateMaterialRefDefault);

void FreeMaterialRefDefault(uint32_t ref) {
  vdk::guest::Enter(kFreeMaterialRefDefault);
  // The engine's free takes the address of a word holding the pointer, not the block's address, so
  // the value needs a place in guest memory.
  vdk::guest::StackLocal<vdk::be_u32> copy;  // the caller's pointer keeps its value
  *copy = ref;
  engine::memory::kEngineFree(copy.ptr(), 0);
}
VDK_GUEST_FUNCTION(kFreeMaterialRefDefault, FreeMaterialRefDefault);

void CopyMaterialRefDefault(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kCopyMaterialRefDefault);
  const MaterialRefPtr to(destination), from(source);
  // Only the number and the address are copied. Both references then point to the same material,
  // and a flag change made through one shows through the other.
  to->number = from->number;
  to->material = from->material;
}
VDK_GUEST_FUNCTION(kCopyMaterialRefDefault, CopyMaterialRefDefault);

void RaiseMaterialError() {
  vdk::guest::Enter<"RaiseMaterialError">();
  errors::kRaiseError(kMaterialErrorThreshold, *kMaterialModuleNumber, 0, kMaterialErrorCode,
                      0xFFFFFFFFu, 255, 255, 0);
}

uint32_t CreateSurfaceMaterial() {
  vdk::guest::Enter<"CreateSurfaceMaterial">();
  const MaterialPtr material(engine::memory::kEngineAlloc(sizeof(SurfaceMaterial), 0));
  if (!material) return 0;
  // Each field is written here, without relying on what the allocator leaves in the block. Only
  // the two unused bytes at the end stay unwritten.
  material->flags = 0;
  material->number = 0xFFFF;
  material->extra = 0;
  material->value = 0.0f;
  for (vdk::be_f32& v : material->vector)
    v = 0.0f;
  return material.address();
}

int32_t GetMaterialRefNumber(MaterialRefPtr ref) {
  vdk::guest::Enter(kGetMaterialRefNumber);
  return ref->number;
}
VDK_GUEST_FUNCTION(kGetMaterialRefNumber, GetMaterialRefNumber);

void SetMaterialRefNumber(MaterialRefPtr ref, int32_t number) {
  vdk::guest::Enter<"SetMaterialRefNumber">();
  ref->number = number;
}

uint32_t GetMaterialOf(MaterialRefPtr ref) {
  vdk::guest::Enter(kGetMaterialOf);
  return ref->material;
}
VDK_GUEST_FUNCTION(kGetMaterialOf, GetMaterialOf);

void SetMaterialOf(MaterialRefPtr ref, uint32_t material) {
  vdk::guest::Enter<"SetMaterialOf">();
  ref->material = material;
}

void SetMaterialNumber(MaterialPtr material, uint16_t number) {
  vdk::guest::Enter<"SetMaterialNumber">();
  material->number = number;
}

// The word cleared is the material's number. It becomes 0, which differs from the 0xFFFF of a new
// material.
void ClearMaterialWord(MaterialPtr material) {
  vdk::guest::Enter<"ClearMaterialWord">();
  material->number = 0;
}

uint16_t GetMaterialFlags(MaterialPtr material) {
  vdk::guest::Enter(kGetMaterialFlags);
  return material->flags;
}
VDK_GUEST_FUNCTION(kGetMaterialFlags, GetMaterialFlags);

void SetMaterialFlags(MaterialPtr material, uint16_t flags) {
  vdk::guest::Enter<"SetMaterialFlags">();
  material->flags = flags;
}

void SetMaterialVector(MaterialPtr material, Floats vector) {
  vdk::guest::Enter<"SetMaterialVector">();
  // The words as they are (a float only moved keeps its bits).
  const vdk::GuestPtr<vdk::be_u32> words = vector.As<vdk::be_u32>();
  const vdk::GuestPtr<vdk::be_u32> to = material.Field(&SurfaceMaterial::vector).As<vdk::be_u32>();
  for (uint32_t i = 0; i < 3; ++i)
    to[i] = words[i];
}

// Returns the guest address of the vector inside the record, not a copy: writes through it change
// the material, and it lasts only as long as the material does.
uint32_t GetMaterialVector(MaterialPtr material) {
  vdk::guest::Enter<"GetMaterialVector">();
  return material.Field(&SurfaceMaterial::vector).address();
}

void SetMaterialValue(MaterialPtr material, float value) {
  vdk::guest::Enter<"SetMaterialValue">();
  material->value = value;
}

float GetMaterialValue(MaterialPtr material) {
  vdk::guest::Enter<"GetMaterialValue">();
  return material->value;
}

void SetMaterialExtra(MaterialPtr material, uint16_t extra) {
  vdk::guest::Enter<"SetMaterialExtra">();
  material->extra = extra;
}

uint16_t GetMaterialExtra(MaterialPtr material) {
  vdk::guest::Enter<"GetMaterialExtra">();
  return material->extra;
}

uint32_t TestFlagBit(MaterialPtr material, uint32_t bit) {
  vdk::guest::Enter<"TestFlagBit">();
  const uint32_t k = bit % 64;
  // A 32-bit shift by 32 or more is undefined in C++, hence the zero mask. Bit 66 wraps to 2 and
  // tests mask 4; bit 40 gives mask 0 and so 0. Bits 16 to 31 also give 0, because the flags have
  // 16 bits.
  const uint32_t mask = k < 32 ? 1u << k : 0u;
  return (material->flags & mask) != 0 ? 1 : 0;
}

uint32_t TestFlagMask(MaterialPtr material, uint32_t mask) {
  vdk::guest::Enter<"TestFlagMask">();
  // Every bit of the mask must be present: flags 5 pass mask 4 but fail mask 6. Mask 0 passes, and
  // a mask with a bit above the low 16 fails.
  return (material->flags & mask) == mask ? 1 : 0;
}

namespace {

bool HasMaterial(MaterialRefPtr ref) {
  const uint32_t material = ref->material;
  // Both 0 and 0xFFFFFFFF mean no material; the second is what a new reference holds.
  return material != 0 && material != kNoMaterial;
}

}  // namespace

uint32_t MaterialHasFlag(MaterialRefPtr ref, uint32_t bit) {
  vdk::guest::Enter<"MaterialHasFlag">();
  return HasMaterial(ref) ? TestFlagBit(MaterialPtr(ref->material), bit) : 0;
}

uint32_t MaterialHasAllFlags(MaterialRefPtr ref, uint32_t mask) {
  vdk::guest::Enter(kMaterialHasAllFlags);
  // Decided before the reference is read, so such a mask gives 1 even without a material. Mask
  // 0x10000 gives 1 here, while 0x10001 goes on to the full comparison and gives 0 because of its
  // high bit.
  if ((mask & 0xFFFF) == 0) return 1;
  return HasMaterial(ref) ? TestFlagMask(MaterialPtr(ref->material), mask) : 0;
}
VDK_GUEST_FUNCTION(kMaterialHasAllFlags, MaterialHasAllFlags);

uint32_t GetMaterialFlagName(uint16_t flag) {
  vdk::guest::Enter<"GetMaterialFlagName">();
  for (uint32_t i = 0; i < 6; ++i) {
    // The match is exact: flag 8 gives the name at index 3, while a combination such as 3, or a
    // value such as 64, gives 0. The result is the guest address of the string.
    if (flag == 1u << i) return kMaterialFlagNames[i];
  }
  return 0;
}

uint32_t IsPointerSet(uint32_t value) {
  vdk::guest::Enter(kIsPointerSet);
  // Only these two values count as unset. The "no material" value 0xFFFFFFFF counts as set here,
  // so this test does not tell whether a reference has a material.
  return value != 0 && value != kUnsetPointer ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsPointerSet, IsPointerSet);

// Stores the pattern that IsPointerSet recognises, so that test gives 0 for the word until another
// value is written.
void MarkPointerUnset(vdk::GuestPtr<vdk::be_u32> word) {
  vdk::guest::Enter<"MarkPointerUnset">();
  *word = kUnsetPointer;
}

}  // namespace tavo::resource::shared
