// The behaviour factory: a free table slot, the object from the effect heap built as the class of
// the id, and the class's start function called in the register form the class expects.
#include <iterator>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/factory/factory_api.h"
#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/teardown/teardown_api.h"
#include "effects/classes/heap/heap_api.h"
#include "image_constants.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::be_u32;
using vdk::GuestPtr;

// The register form a class's start function takes (base/start_forms.h).
enum class Form : uint8_t { kNone, kA, kB, kC, kD, kE };

// How an id's object is built and started.
struct KindRow {
  uint32_t size = 0;         // object size in bytes; 0: the id creates nothing
  uint32_t vtable = 0;       // inline build: the class's table stored at +0
  uint32_t constructor = 0;  // else the class's constructor
  uint32_t start = 0;        // the start function (0: fields written inline, id 1)
  Form form = Form::kNone;
  uint32_t singleton = 0;  // the id's singleton word, 0 for the ids that build every time
};

constexpr KindRow Row(uint32_t size, uint32_t vtable, uint32_t constructor, uint32_t start,
                      Form form, uint32_t singleton = 0) {
  return KindRow{size, vtable, constructor, start, form, singleton};
}

// Ids 1 to 34; id 6 (a word cleared) and id 25 (numbered objects) are handled apart.
constexpr KindRow kRows[34] = {
    Row(0x20, kEffectBehaviourVtable, 0, 0, Form::kNone),                     // 1
    Row(0x30, kSparkBurstVtable, 0, kInitSparkBurst.kAddress, Form::kC),      // 2
    {},                                                                       // 3
    Row(0x34, kAnimatedPuffVtable, 0, kInitAnimatedPuff.kAddress, Form::kB),  // 4
    Row(0x28, kSpinningGlowVtable, 0, kInitSpinningGlow.kAddress, Form::kA),  // 5
    {},                                                                       // 6
    {},                                                                       // 7
    {},                                                                       // 8
    Row(0x38, kBeamVtable, 0, kInitBeam.kAddress, Form::kD),                  // 9
    Row(0x44, kDriftingPuffVtable, 0, kInitDriftingPuff.kAddress, Form::kA),  // 10
    {},                                                                       // 11
    Row(0x545C, 0, kConstructRibbonTrail.kAddress, kEmitRibbonTrail.kAddress, Form::kA,
        kRibbonTrailInstance.address()),                                         // 12
    Row(0x18C, kBillboardRingVtable, 0, kInitBillboardRing.kAddress, Form::kA),  // 13
    Row(0x545C, 0, kConstructTintedTrail.kAddress, kEmitTintedTrail.kAddress, Form::kA,
        kTintedTrailInstance.address()),  // 14
    Row(0xDFB0, 0, kConstructPuffClusterPool.kAddress, kAddPuffCluster.kAddress, Form::kA,
        kPuffClusterPoolHandle.address()),  // 15
    Row(0xC840, 0, kConstructPuffTrail.kAddress, kEmitPuffTrail.kAddress, Form::kA,
        kPuffTrailInstance.address()),                                                     // 16
    Row(0x48, kFadeInOutSpriteVtable, 0, kInitFadeInOutSprite.kAddress, Form::kA),         // 17
    Row(0x38, kScalingSpriteVtable, 0, kInitScalingSprite.kAddress, Form::kA),             // 18
    Row(0x54, kMaterialScrollVtable, 0, kInitMaterialScroll.kAddress, Form::kA),           // 19
    Row(0x6C, kSegmentQuadVtable, 0, kInitSegmentQuad.kAddress, Form::kA),                 // 20
    Row(0x1E0, 0, kConstructShardCluster.kAddress, kInitShardCluster.kAddress, Form::kB),  // 21
    Row(0x494, 0, kConstructRingColumn.kAddress, kInitRingColumn.kAddress, Form::kA),      // 22
    Row(0x90, 0, kConstructRippleRings.kAddress, kInitRippleRings.kAddress, Form::kA),     // 23
    Row(0x4850, 0, kConstructMotionTrail.kAddress, kStartMotionTrail.kAddress, Form::kA,
        kMotionTrailHandle.address()),                                                    // 24
    Row(0x548, 0, kConstructQuadShell.kAddress, kStartQuadShell.kAddress, Form::kA),      // 25
    Row(0x510, 0, kConstructSpriteBurst.kAddress, kStartSpriteBurst.kAddress, Form::kA),  // 26
    Row(0x3C, kDelayedFadeSpriteVtable, 0, kInitDelayedFadeSprite.kAddress, Form::kA),    // 27
    Row(0x5C, 0, kConstructComboScore.kAddress, kApplyComboCommand.kAddress, Form::kA,
        kComboHandles.address()),  // 28
    Row(0x5C, 0, kConstructComboScore.kAddress, kApplyComboCommand.kAddress, Form::kA,
        kComboHandles.address() + 4),                                                      // 29
    Row(0x988, 0, kConstructSpriteSwarm.kAddress, kInitSpriteSwarm.kAddress, Form::kA),    // 30
    Row(0x48, kFadingSpriteVtable, 0, kInitFadingSprite.kAddress, Form::kA),               // 31
    Row(0x790, 0, kConstructSpriteStream.kAddress, kInitSpriteStream.kAddress, Form::kA),  // 32
    Row(0x64, 0, kConstructFocusQuad.kAddress, kInitFocusQuad.kAddress, Form::kA),         // 33
    Row(0x70, 0, kConstructTypewriterCaption.kAddress, kInitTypewriterCaption.kAddress, Form::kE,
        kTypewriterCaptionHandle.address()),  // 34
};
constexpr KindRow kSegmentChainRow =
    Row(0x764, kSegmentChainVtable, 0, kInitSegmentChain.kAddress, Form::kA,
        kSegmentChainHandle.address());  // 999

constexpr uint32_t kSegmentChainId = 999;
constexpr uint32_t kIdSix = 6;
constexpr uint32_t kQuadShellId = 25;
constexpr uint32_t kComboScoreFirstId = 28;
// Fields the factory writes into some classes.
constexpr uint32_t kComboSelectorOffset = 0x58;       // ids 28 and 29: 0 or 1
constexpr uint32_t kQuadShellNumberOffset = 0x544;    // id 25: the entry number k
constexpr uint32_t kSegmentChainFieldOffset = 0x75C;  // id 999: the image's 0.0

// The arguments of one request.
struct Request {
  uint32_t position;
  uint32_t second;
  uint32_t material;
  uint32_t first_pointer;  // form D's first float, by address
  float value;
};

// The result of a build step: the object (0 when the handle did not resolve) and its handle;
// failed when the heap refused the allocation (the request ends).
struct Built {
  uint32_t handle = 0;
  uint32_t object = 0;
  bool failed = false;
  bool reused = false;  // reuse mode: the object of the reuse handle, of whatever class it is
};

bool ReuseMode() {
  return *kEffectBehaviourReuseFlag != 0;
}

// Allocates (normal mode) or takes the reuse handle's object (reuse mode) and constructs it.
Built BuildObject(uint32_t slot, const KindRow& row) {
  Built built;
  if (ReuseMode()) {
    built.handle = *kEffectBehaviourReuseHandle;
    built.object = classes::kResolveEffectHandle(built.handle);
    built.reused = true;
    // An object smaller than the id's class is not started: the start function and the build's
    // own stores would write past its block.
    if (built.object != 0 && classes::EffectObjectDataSize(built.handle) < row.size) {
      built.object = 0;
    }
    return built;
  }
  built.handle = classes::kAllocEffectObject(row.size);
  if (built.handle == 0) {
    *kLastEffectBehaviour = 0;
    built.failed = true;
    return built;
  }
  built.object = classes::kResolveEffectHandle(built.handle);
  if (built.object != 0) {
    if (row.constructor != 0) {
      built.object = vdk::guest::Call<BehaviourConstructor>(row.constructor, built.object);
    } else {
      vdk::guest::At<be_u32>(built.object) = row.vtable;
    }
  }
  kEffectBehaviourTable[slot] = built.handle;
  *kLastEffectBehaviour = built.handle;
  *kEffectBehaviourCount = *kEffectBehaviourCount + 1;
  return built;
}

// Form D reads its first float through a pointer; without one (a re-start passes 0) it is 0.0.
float FirstFloat(uint32_t pointer) {
  if (pointer == 0) return *image::kZero;
  return vdk::guest::At<vdk::be_f32>(pointer);
}

void Start(const KindRow& row, uint32_t object, const Request& r) {
  switch (row.form) {
    case Form::kA:
      vdk::guest::Call<StartFormA>(row.start, object, r.position, r.second, r.material, r.value);
      break;
    case Form::kB:
      vdk::guest::Call<StartFormB>(row.start, object, r.position, r.material, r.value);
      break;
    case Form::kC:
      vdk::guest::Call<StartFormC>(row.start, object, r.position, r.material, r.second, r.value);
      break;
    case Form::kD:
      vdk::guest::Call<StartFormD>(row.start, object, r.position, r.second, r.material,
                                   FirstFloat(r.first_pointer), r.value);
      break;
    case Form::kE:
      vdk::guest::Call<StartFormE>(row.start, object, r.position);
      break;
    case Form::kNone:
      break;
  }
}

// Id 1, the base class as a behaviour: its fields written inline (in reuse mode too).
void SetUpPlainBehaviour(uint32_t object, const Request& r) {
  const GuestPtr<EffectBehaviour> self{object};
  self->finished = 0;
  self->position = vdk::guest::At<Vector3>(r.position);
  vdk::guest::At<be_u32>(self.Field(&EffectBehaviour::scale).address()) =
      vdk::guest::At<be_u32>(image::kOne.address());
  self->material = r.material;
  vdk::guest::At<be_u32>(self.Field(&EffectBehaviour::start_time).address()) =
      vdk::guest::At<be_u32>(particles::kEffectTime.address());
}

// A word the factory itself stores into the object of a build step. A reused object may be of a
// smaller class than the id's: the word is stored only where its block holds it.
void StoreBuiltWord(const Built& built, uint32_t offset, uint32_t value) {
  if (built.reused && classes::EffectObjectDataSize(built.handle) < offset + 4) return;
  vdk::guest::At<be_u32>(built.object + offset) = value;
}

// The per-id stores made right after a build step (not when a singleton already existed).
void AfterBuild(uint32_t id, const Built& built) {
  if (id == kComboScoreFirstId || id == kComboScoreFirstId + 1) {
    StoreBuiltWord(built, kComboSelectorOffset, id - kComboScoreFirstId);
  } else if (id == kSegmentChainId && !built.reused) {
    // Part of the inline construction, like the table: a reused object keeps its fields.
    StoreBuiltWord(built, kSegmentChainFieldOffset, vdk::guest::At<be_u32>(image::kZero.address()));
  }
}

void StartObject(uint32_t id, const KindRow& row, uint32_t object, const Request& r) {
  if (id == 1) {
    SetUpPlainBehaviour(object, r);
  } else {
    Start(row, object, r);
  }
}

// Builds and starts one object, or starts the living singleton of the id.
void CreateOrStart(uint32_t id, uint32_t slot, const KindRow& row, const Request& r) {
  if (row.singleton != 0) {
    const GuestPtr<be_u32> word{row.singleton};
    const uint32_t existing = *word;
    if (existing != 0) {
      const uint32_t object = classes::kResolveEffectHandle(existing);
      if (object != 0 && classes::EffectObjectDataSize(existing) >= row.size) {
        Start(row, object, r);
        return;
      }
      // The word names an object that is gone (destroyed without its Release clearing the word)
      // or one too small for the class: it counts as empty, since starting it would write past
      // its block and keeping it would block the id until the next reset.
    }
  }
  const Built built = BuildObject(slot, row);
  if (built.failed || built.object == 0) return;
  AfterBuild(id, built);
  // A handle that did not resolve is not kept: the word would block the id until a reset.
  if (row.singleton != 0) *GuestPtr<be_u32>{row.singleton} = built.handle;
  StartObject(id, row, built.object, r);
}

// Id 25: ten numbered objects chosen by the float; a negative float releases one.
void CreateOrStartQuadShell(uint32_t slot, const Request& r) {
  const KindRow& row = kRows[kQuadShellId - 1];
  const int32_t n = vdk::ppc::ConvertToInt32TowardZero(r.value);
  const uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const uint32_t k = m < kQuadShellSlotCount ? m : 0;
  const GuestPtr<be_u32> entry = kQuadShellSlots + k;
  Request start = r;
  if (n >= 0 && *entry == 0) {
    const Built built = BuildObject(slot, row);
    if (built.failed || built.object == 0) return;
    StoreBuiltWord(built, kQuadShellNumberOffset, k);
    *entry = built.handle;
    start.value = *image::kOne;
    Start(row, built.object, start);
    return;
  }
  if (*entry == 0) return;
  const uint32_t object = classes::kResolveEffectHandle(*entry);
  if (object == 0) return;
  if (n < 0) {
    kBehaviourRelease(object);
    return;
  }
  start.value = *image::kZero;
  Start(row, object, start);
}

}  // namespace

int32_t FindFreeEffectBehaviourSlot() {
  vdk::guest::Enter(kFindFreeEffectBehaviourSlot);
  for (uint32_t i = 0; i < kEffectBehaviourTableSize; ++i) {
    if (kEffectBehaviourTable[i] == 0) return static_cast<int32_t>(i);
  }
  return -1;
}
VDK_GUEST_FUNCTION(kFindFreeEffectBehaviourSlot, FindFreeEffectBehaviourSlot);

void CreateEffectBehaviour(uint32_t id, uint32_t position, uint32_t second, uint32_t material,
                           uint32_t /*unused*/, uint32_t first_pointer, uint32_t /*vector_b*/,
                           uint32_t /*word*/, float value, float /*extra*/) {
  vdk::guest::Enter(kCreateEffectBehaviour);
  const int32_t slot = FindFreeEffectBehaviourSlot();
  if (slot < 0) return;
  const Request request{position, second, material, first_pointer, value};
  const uint32_t index = static_cast<uint32_t>(slot);
  if (id == kSegmentChainId) {
    CreateOrStart(id, index, kSegmentChainRow, request);
    return;
  }
  if (id - 1 >= std::size(kRows)) return;
  if (id == kIdSix) {
    *kIdSixWord = 0;
    return;
  }
  if (id == kQuadShellId) {
    CreateOrStartQuadShell(index, request);
    return;
  }
  const KindRow& row = kRows[id - 1];
  if (row.size == 0) return;
  CreateOrStart(id, index, row, request);
}
VDK_GUEST_FUNCTION(kCreateEffectBehaviour, CreateEffectBehaviour);

}  // namespace tavo::effects::behaviours
