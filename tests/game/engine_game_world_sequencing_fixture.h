// The world sequencing tests' fixture: the state block's fields, the front end's exit words and
// the image's level names at their literal addresses, with a recording double at every callee of
// another subsystem.
//   State block 0x82C06220: mode +0, current name +0x01, next name +0x1F, view count +0xD4,
//   reference node +0x60C, entry word +0x6C4, global root +0x1B60.
//   Carry-over flag 0x82875E08, revisit flag 0x82876108, pass flag 0x82875F28, exit-adjust word
//   0x828760F4, script reset request 0x82B3CAFC, phase-2 enable flag 0x82875E0F.
#pragma once

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "support/recorded_calls.h"

namespace tavo::engine::game::test {

inline constexpr uint32_t kModeByte = 0x82C06220;
inline constexpr uint32_t kCurrentName = 0x82C06221;
inline constexpr uint32_t kNextName = 0x82C0623F;
inline constexpr uint32_t kViewCount = 0x82C062F4;
inline constexpr uint32_t kReferenceNode = 0x82C0682C;
inline constexpr uint32_t kEntryWordAt = 0x82C068E4;
inline constexpr uint32_t kGlobalRootAt = 0x82C07D80;

inline constexpr uint32_t kCarryOver = 0x82875E08;
inline constexpr uint32_t kRevisit = 0x82876108;
inline constexpr uint32_t kPass = 0x82875F28;
inline constexpr uint32_t kAdjust = 0x828760F4;
inline constexpr uint32_t kScriptReset = 0x82B3CAFC;
inline constexpr uint32_t kPhase2Flag = 0x82875E0F;
// The revisit hook's front-end words: the revisited world, the saved campaign world and level.
inline constexpr uint32_t kRevisitedWorld = 0x8287611C;
inline constexpr uint32_t kSavedCampaignWorld = 0x82876120;
inline constexpr uint32_t kCampaignBackup = 0x82BF7440;

// Image texts: special level A, its replacement, the world-end names, the revisit return level.
inline constexpr uint32_t kSpecialA = 0x82005514;
inline constexpr uint32_t kSpecialReplacement = 0x82005418;
inline constexpr uint32_t kReturnLevel = 0x820054BC;

// Callees of other subsystems.
inline constexpr uint32_t kStopSounds = 0x82144AE0;
inline constexpr uint32_t kResetScripts = 0x82261B40;
inline constexpr uint32_t kFocusRecordOf = 0x82131318;
inline constexpr uint32_t kRecordObjectOf = 0x82131310;
inline constexpr uint32_t kFindEntry = 0x821332F8;
inline constexpr uint32_t kFindSaved = 0x82219310;
inline constexpr uint32_t kNotify = 0x821268C8;
inline constexpr uint32_t kDeriveLocal = 0x822F7558;
inline constexpr uint32_t kSnapCamera = 0x821AD998;
inline constexpr uint32_t kViewSlotObject = 0x8211D7F8;
inline constexpr uint32_t kResetMotion = 0x82123268;
inline constexpr uint32_t kResetHistory = 0x82123448;
inline constexpr uint32_t kTransformPointAt = 0x8221C1E0;
inline constexpr uint32_t kSetPosition = 0x82253218;
inline constexpr uint32_t kAim = 0x822532F0;
inline constexpr uint32_t kUpdateState = 0x822544F8;
inline constexpr uint32_t kChangeSector = 0x82127540;
inline constexpr uint32_t kNodeSector = 0x8211F778;
inline constexpr uint32_t kProgressRefresh = 0x82104BE0;

// Where the tests put the target name they pass.
inline constexpr uint32_t kTarget = 0x82A00000;

class EngineWorldSeqFixture : public RecordedCallsTest {
 protected:
  void SetUp() override {
    RecordedCallsTest::SetUp();
    InstallRegisteredFunctions();
    PlantU8(kModeByte, 9);
    PlantString(kCurrentName, "here_10");
    PlantString(kNextName, "NEXT");
    PlantU8(kCarryOver, 1);
    PlantString(kSpecialA, "special");
    PlantString(kSpecialReplacement, "spec_20");
    // The world-end names in their slots (8 or 12 bytes each).
    PlantString(0x8200550C, "end_a");
    PlantString(0x82005500, "end_b");
    PlantString(0x820054F8, "end_c");
    PlantString(0x820054EC, "swamp_60");
    PlantString(0x820054E0, "end_e");
    PlantString(0x820054D8, "wood_11");
    PlantString(0x820054D0, "end_g");
    PlantString(0x820054C4, "end_h");
    PlantString(kReturnLevel, "back_10");
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    RecordCalls({kStopSounds, kResetScripts, kNotify, kDeriveLocal, kSnapCamera, kResetMotion,
                 kResetHistory, kTransformPointAt, kSetPosition, kAim, kUpdateState, kChangeSector,
                 kProgressRefresh, kFindSaved});
    RecordCalls(kFocusRecordOf, 0);
  }

  void PlantTarget(std::string_view name) { PlantString(kTarget, name); }
};

}  // namespace tavo::engine::game::test
