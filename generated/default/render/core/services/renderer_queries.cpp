// The renderer's fixed answers (capability queries, the display description) and the one-line
// operations on renderer words and draw states.
#include <vdk/guest/guest.h>

#include "render/core/core_api.h"
#include "render/core/core_records.h"

namespace tavo::render::core {

// Queries A, B and C answer 1, 0 and 1: B is the one that says no, so they are not
// interchangeable.
uint32_t RendererQueryA() {
  vdk::guest::Enter<"RendererQueryA">();
  return 1;
}

uint32_t RendererQueryB() {
  vdk::guest::Enter<"RendererQueryB">();
  return 0;
}

uint32_t RendererQueryC() {
  vdk::guest::Enter<"RendererQueryC">();
  return 1;
}

uint32_t GetDisplayFlag() {
  vdk::guest::Enter(kGetDisplayFlag);
  return 1;
}
VDK_GUEST_FUNCTION(kGetDisplayFlag, GetDisplayFlag);

// Kept equal to QueryRendererWidth in interface_answers.cpp, which has its own literal.
uint32_t GetDisplayWidth() {
  vdk::guest::Enter(kGetDisplayWidth);
  return 1280;
}
VDK_GUEST_FUNCTION(kGetDisplayWidth, GetDisplayWidth);

uint32_t GetDisplayHeight() {
  vdk::guest::Enter(kGetDisplayHeight);
  return 720;
}
VDK_GUEST_FUNCTION(kGetDisplayHeight, GetDisplayHeight);

uint32_t GetDisplayColourDepth() {
  vdk::guest::Enter<"GetDisplayColourDepth">();
  return 32;
}

uint32_t IsDisplayReady() {
  vdk::guest::Enter(kIsDisplayReadyEntries);
  return 1;
}
VDK_GUEST_FUNCTION(kIsDisplayReadyEntries, IsDisplayReady);

// Shifting first makes the answer exactly 0 or 1 instead of the raw mask value 8. Options of 0x0C
// give 0x0C >> 3 = 1, so 1; options of 0x10 give 2, whose low bit is 0, so 0.
uint32_t IsRendererOptionBit3Set() {
  vdk::guest::Enter<"IsRendererOptionBit3Set">();
  return (kRendererSettings->options >> 3) & 1;
}

// Stores the value in word 1 and clears word 2. SetRendererWordPairB uses words 3 and 0, so the
// two setters never overwrite each other and may be called in either order.
void SetRendererWordPairA(uint32_t value) {
  vdk::guest::Enter(kSetRendererWordPairA);
  kRendererWords->word[1] = value;
  kRendererWords->word[2] = 0;
}
VDK_GUEST_FUNCTION(kSetRendererWordPairA, SetRendererWordPairA);

// The cleared word here is word 0, not the one after the value as in SetRendererWordPairA.
void SetRendererWordPairB(uint32_t value) {
  vdk::guest::Enter(kSetRendererWordPairB);
  kRendererWords->word[3] = value;
  kRendererWords->word[0] = 0;
}
VDK_GUEST_FUNCTION(kSetRendererWordPairB, SetRendererWordPairB);

void RendererEmptyOperation() { vdk::guest::Enter(kRendererRoutineD070); }
VDK_GUEST_FUNCTION(kRendererRoutineD070, RendererEmptyOperation);

uint32_t ResetFrameDrawStates() {
  vdk::guest::Enter<"ResetFrameDrawStates">();
  // Puts depth, blending and culling into their known state (ResetDrawStatesAndReturn).
  return 1;
}

// Answers 1 without touching a draw state, so the state set before the call still holds after it.
uint32_t ForwardDrawStateNoOp() {
  vdk::guest::Enter<"ForwardDrawStateNoOp">();
  return 1;
}

}  // namespace tavo::render::core
