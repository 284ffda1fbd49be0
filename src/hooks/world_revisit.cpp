#include "hooks/world_revisit.h"

#include <array>
#include <string>
#include <string_view>

#include <vdk/guest/be.h>
#include <vdk/guest/convention.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/strings.h>
#include <vdk/guest/thread.h>
#include <vdk/trace.h>

#include "hooks/env_switch.h"
#include "hooks/guest_state.h"
#include <vdkglue/app_log.h>

namespace tavo::hooks {
namespace {

using vdk::be_u32;
using vdk::GuestPtr;

// The front end's revisit state.
constexpr GuestPtr<be_u32> kRevisitFlag{0x82876108};      // nonzero while a world is revisited
constexpr GuestPtr<be_u32> kRevisitPassFlag{0x82875F28};  // the test acts only while it is 0
constexpr GuestPtr<be_u32> kRevisitedWorld{0x8287611C};   // world number 1 to 9
constexpr GuestPtr<be_u32> kEndOfGameFlag{0x82876130};    // nonzero: no return to the campaign
constexpr GuestPtr<be_u32> kSavedCampaignWorld{0x82876120};
constexpr GuestPtr<be_u32> kCurrentCampaignWorld{0x82836F68};
constexpr std::array<GuestPtr<be_u32>, 3> kProgressWords = {
    GuestPtr<be_u32>{0x8287610C}, GuestPtr<be_u32>{0x82876110}, GuestPtr<be_u32>{0x82876128}};
// The campaign level saved when the revisit began.
constexpr uint32_t kRevisitBackupLevel = 0x82BF7440;
// Word w: the guest address of world w's start level name.
constexpr GuestPtr<be_u32> kWorldStartTable{0x82837004};

struct WorldProgress {
  vdk::Pad<4> unused;
  be_u32 progress;
};
VDK_RECORD_SIZE(WorldProgress, 8);
constexpr GuestPtr<WorldProgress> kWorldProgressTable{0x82BF7A00};  // 10 entries
constexpr uint32_t kCampaignWorlds = 10;

// GoToNextLevel's frame: the lower-case copy of the target and the working name.
constexpr uint32_t kLowerTargetOffset = 0x50;
constexpr uint32_t kWorkingNameOffset = 0x80;

// Recomputes the front end's progress words from the world progress table.
constexpr vdk::guest::Entry<0x82104BE0, vdk::guest::RawSignature> kRefreshFrontEndProgress;

// World numbers 1 to 9 and their start levels; there is no world 0.
constexpr uint32_t kLastWorld = 9;
constexpr std::array<std::string_view, kLastWorld + 1> kWorldStartLevels = {
    "",         "intro_10", "wood_11", "swamp_60", "moor_00",
    "knaar_10", "flash_20", "sea_10",  "fact_40",  "tower_10"};

constinit EnvSwitch<bool> g_test_world_end([] {
  return EnvEquals("TAVO_TEST_WORLD_END", "1") && NonIntrusive();
});
constinit EnvSwitch<bool> g_redirect_off([] { return EnvEquals("TAVO_REVISIT", "original"); });

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  return LowerAscii(std::string(text)) == lower;
}

// A saved campaign level worth returning to: 1 to 29 printable characters without spaces.
bool IsUsableBackup(const char* backup) {
  if (backup == nullptr) return false;
  const std::string_view text = backup;
  if (text.empty() || text.size() >= kLevelNameField) return false;
  for (const char c : text) {
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

std::string_view ActionName(RevisitAction action) {
  switch (action) {
    case RevisitAction::kPass:
      return "pass";
    case RevisitAction::kReturnToCampaign:
      return "return_to_campaign";
    case RevisitAction::kGameRule:
      break;
  }
  return "original";
}

// Runs the front end's progress refresh on the guest thread's context and puts every register
// back afterwards, so that GoToNextLevel goes on with its own.
void RefreshFrontEndProgress(vdk::PPCContext& ctx) {
  const vdk::PPCContext saved = ctx;
  ctx.lr = vdk::guest::kHostReturnAddress;
  kRefreshFrontEndProgress(ctx, vdk::guest::Base());
  ctx = saved;
}

void ReturnToCampaign(vdk::PPCContext& ctx, uint32_t r1, uint32_t campaign_world,
                      const std::string& backup) {
  *kRevisitFlag = 0;
  RefreshFrontEndProgress(ctx);
  *kCurrentCampaignWorld = campaign_world;
  *kRevisitedWorld = 0;
  const uint32_t progress = kWorldProgressTable[static_cast<int32_t>(campaign_world)].progress;
  for (const GuestPtr<be_u32> word : kProgressWords)
    *word = progress;
  vdk::guest::WriteString(r1 + kWorkingNameOffset, backup, kLevelNameField);
}

}  // namespace

void M18TestWorldEnd(vdk::PPCContext& ctx) {
  if (!g_test_world_end.Get()) return;
  if (*kRevisitFlag != 1 || *kRevisitPassFlag != 0) return;
  const uint32_t world = *kRevisitedWorld;
  if (world < 1 || world >= kLastWorld) return;
  const LevelName asked = CopyLevelName(ctx.r3.u32);
  if (!asked.fits) return;
  const std::string lower = LowerAscii(asked.text);
  if (lower != kWorldStartLevels[world]) return;
  const uint32_t substitute = kWorldStartTable[static_cast<int32_t>(world + 1)];
  VDK_LOG_INFO(vdk::AppLog(), "M18 test world_end revisited_world={} asked={} substituted={:08X}",
               world, lower, substitute);
  ctx.r3.u64 = substitute;
}

RevisitAction DecideRevisitAction(const char* name, uint32_t revisited_world, uint32_t end_of_game,
                                  const char* backup) {
  if (revisited_world < 1 || revisited_world > kLastWorld || name == nullptr) {
    return RevisitAction::kGameRule;
  }
  const std::string_view target = name;
  if (target == kWorldStartLevels[revisited_world]) return RevisitAction::kPass;
  if (revisited_world < kLastWorld && target == kWorldStartLevels[revisited_world + 1] &&
      end_of_game == 0 && IsUsableBackup(backup)) {
    // Saved front-end levels are no campaign level: the game's own rule takes those.
    if (EqualsIgnoringCase(backup, "endgame") || EqualsIgnoringCase(backup, "menumap")) {
      return RevisitAction::kGameRule;
    }
    return RevisitAction::kReturnToCampaign;
  }
  return RevisitAction::kGameRule;
}

bool M18RevisitRedirect(uint32_t r1) {
  const LevelName target = CopyLevelName(r1 + kLowerTargetOffset);
  const LevelName backup = CopyLevelName(kRevisitBackupLevel);
  const uint32_t world = *kRevisitedWorld;
  const uint32_t end_of_game = *kEndOfGameFlag;
  const bool redirect_off = g_redirect_off.Get();

  RevisitAction decision = RevisitAction::kGameRule;
  if (target.fits && !redirect_off) {
    decision = DecideRevisitAction(target.text.c_str(), world, end_of_game,
                                   backup.fits ? backup.text.c_str() : nullptr);
  }
  const uint32_t campaign_world = *kSavedCampaignWorld;
  vdk::PPCContext* ctx = vdk::trace::LastContext();
  RevisitAction action = decision;
  if (action == RevisitAction::kReturnToCampaign &&
      (ctx == nullptr || campaign_world >= kCampaignWorlds)) {
    action = RevisitAction::kGameRule;
  }
  VDK_LOG_INFO(vdk::AppLog(),
               "M18 revisit redirect name={} revisited_world={} end_of_game={} backup={} mode={} "
               "action={}",
               target.text, world, end_of_game, backup.fits ? backup.text : std::string("?"),
               redirect_off ? "original" : "fixed", ActionName(action));

  if (action == RevisitAction::kReturnToCampaign) {
    ReturnToCampaign(*ctx, r1, campaign_world, backup.text);
  }
  return action != RevisitAction::kGameRule;
}

namespace testing {
void ResetRevisitSwitches() {
  g_test_world_end.Reset();
  g_redirect_off.Reset();
}
}  // namespace testing

}  // namespace tavo::hooks
