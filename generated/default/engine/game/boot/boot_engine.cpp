// The engine boot: a fixed sequence run at the start of the game and on every restart from boot,
// and its own small routines (the state block's boot fields, the start-up movies, the loading
// animation, the limit defaults, the level folder list).
#include <unordered_set>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/kernel/exports_config.h>
#include <vdkruntime/kernel/exports_time.h>

#include "engine/game/boot/boot_engine_records.h"
#include "engine/game/boot/game_main_records.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/game/settings/startup_settings_records.h"
#include "engine/game/timing/frame_clock_records.h"
#include "engine/game/views/player_views_records.h"
#include "engine/game/views/view_slots_records.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_sound_api.h"
#include "engine/objects/objects_text_api.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/ui/ui_api.h"
#include "image_constants.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/event_track/event_track_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/spatial/spatial_api.h"
#include "resource/image/image_api.h"
#include "resource/level/level_api.h"
#include "resource/level/level_load_api.h"
#include "script/input/setup_api.h"

namespace tavo::engine::game {
namespace {

// Brings the engine up by calling other subsystems' entries in one fixed order from BootEngine,
// with a few routines of its own in between. These routines share their results through fields of
// the engine state block and through global words, and they pass texts and lists as guest
// addresses. BuildLevelFolderList stores a folder list in the block and then prunes that same list
// in place. The background render thread is stopped and restarted along the way, and
// StartLoadingAnimation leaves it running for the later steps.
template <typename T>
constexpr auto Field(size_t offset) {
  return EngineStateField<T>(offset);
}
inline constexpr auto kFrontEndHold = Field<vdk::be_u8>(offsetof(EngineStateBlock, front_end_hold));
inline constexpr auto kBootMarker = Field<vdk::be_u8>(offsetof(EngineStateBlock, boot_marker));
inline constexpr auto kViewStretch = Field<vdk::be_u8>(offsetof(EngineStateBlock, view_stretch));
inline constexpr auto kPlayerObjects =
    Field<vdk::be_u32>(offsetof(EngineStateBlock, player_objects));
inline constexpr auto kDrawnObjects =
    Field<EngineListHeader>(offsetof(EngineStateBlock, drawn_objects));
inline constexpr auto kFixedObjects =
    Field<EngineListHeader>(offsetof(EngineStateBlock, fixed_objects));
inline constexpr auto kPlayerRecordWords =
    Field<vdk::be_u32>(offsetof(EngineStateBlock, player_records));
inline constexpr uint32_t kPlayerRecordWordCount = 3;
inline constexpr auto kLevelValueA = Field<vdk::be_u8>(offsetof(EngineStateBlock, level_value_a));
inline constexpr auto kLevelValueB = Field<vdk::be_u8>(offsetof(EngineStateBlock, level_value_b));
inline constexpr auto kLevelValueC = Field<vdk::be_u8>(offsetof(EngineStateBlock, level_value_c));
inline constexpr auto kLevelFolderList =
    Field<vdk::be_u32>(offsetof(EngineStateBlock, level_folder_list));
inline constexpr auto kSavedFocusTransform =
    Field<transform::Transform>(offsetof(EngineStateBlock, saved_focus_transform));
inline constexpr auto kSavedReferenceTransform =
    Field<transform::Transform>(offsetof(EngineStateBlock, saved_reference_transform));
inline constexpr auto kFocusTransformsSaved =
    Field<vdk::be_u8>(offsetof(EngineStateBlock, focus_transforms_saved));

// Size of each path buffer on the guest stack. The formatting calls get 255, one less, so they do
// not write the last byte.
inline constexpr uint32_t kPathBytes = 256;
inline constexpr uint8_t kBootMarkerValue = 255;
inline constexpr uint8_t kBootByteValue = 255;
inline constexpr uint32_t kRegionMovieRegion = 0xFF;

// Both boot movies go through here and so share the same options and the same three zero
// arguments; name is the guest address of a text.
void PlayMovie(uint32_t name) {
  frontend::movie::kPlayMovieNow(name, 0, 0, 0, kStartupMovieOptions);
}

// Writes the fields in place. The two list headers are emptied without visiting their nodes, so
// nodes still linked are dropped from the lists but not released here.
void ResetEngineStateFields() {
  *kBlockViewGroup = kGetMainViewGroup();
  *kBootMarker = kBootMarkerValue;
  *kFrontEndHold = 0;
  for (auto list : {kDrawnObjects, kFixedObjects}) {
    list->first = 0;
    list->last = 0;
    list->count = 0;
  }
  for (uint32_t i = 0; i < kPlayerRecordWordCount; ++i) kPlayerRecordWords[i] = 0;
  *kLevelValueA = 0;
  *kLevelValueB = 0;
  *kLevelValueC = 0;
  *kPlayerViewCount = 1;
  *kViewColumns = 1;
  *kViewStretch = 0;
  // Clears every slot although the view count was just set to 1, so that the slots not in use keep
  // no old object word.
  for (uint32_t i = 0; i < kPlayerViewSlots; ++i) kPlayerObjects[i] = 0;
}

// The entries of the list whose level file (path built by format from the data prefix, the
// folder name twice and the extension, after the second data root when second_root) does not
// exist are removed. The walk visits at most the count the list had, and stops at a null node or
// at a node already visited (a node linking to itself or back into the list), so a looping list
// with a huge count neither runs on nor removes a node twice.
void KeepFoldersWithLevelFile(uint32_t list_address, uint32_t format, bool second_root) {
  // The header is read without a null test, so list_address must not be 0; BuildLevelFolderList
  // makes sure of that before either call.
  const auto list = vdk::GuestPtr<resource::image::FileList>(list_address);
  const uint32_t prefix = frontend::movie::kGetDataPrefix();
  vdk::guest::StackLocal<vdk::be_u8[kPathBytes]> path;
  std::unordered_set<uint32_t> visited_nodes;
  auto node = list->head.get();
  // The count is read once, before any removal, so a removal cannot shorten the walk. In a loop A,
  // B, A with a count of 1000 and nothing removed, A and B are visited and the second insert of A
  // fails, which ends the walk after two steps.
  for (uint32_t visited = 0, count = list->count;
       visited < count && node.address() != 0 && visited_nodes.insert(node.address()).second;
       ++visited) {
    // Read before the node can be removed, because its link cannot be relied on afterwards.
    const auto next = node->next.get();
    const uint32_t name = node->name;
    // The values must match the format: five for kLevelFilePathSecond, four for
    // kLevelFilePathFirst. A caller therefore has to choose format and second_root together.
    if (second_root) {
      vdk::crt::Snprintf(path.address(), kPathBytes - 1, format,
                         {kSecondDataRoot, prefix, name, name, kLevelFileExtension});
    } else {
      vdk::crt::Snprintf(path.address(), kPathBytes - 1, format,
                         {prefix, name, name, kLevelFileExtension});
    }
    if (resource::image::kFileExists(path.address()) == 0)
      resource::image::kRemoveFileListNode(node);
    node = next;
  }
}

// Stores the list in the state block before anyone tests it, so the block may hold 0 or an empty
// list. A second call replaces the address left by the first.
uint32_t ListLevelFolders(uint32_t pattern_buffer) {
  const uint32_t list = resource::image::kListFiles(pattern_buffer, kDirectoryAttribute);
  *kLevelFolderList = list;
  return list;
}

// The null test has to come first, since the count is read from the list itself.
bool ListIsEmpty(uint32_t list) {
  return list == 0 || vdk::GuestPtr<resource::image::FileList>(list)->count == 0;
}

}  // namespace

uint32_t ResetEngineState() {
  vdk::guest::Enter(kResetEngineState);
  ResetEngineStateFields();
  return 1;
}
VDK_GUEST_FUNCTION(kResetEngineState, ResetEngineState);

// The region is compared as a whole value and not as a mask, so 0x1FF, for example, would not play
// the movie.
void PlayRegionMovie() {
  vdk::guest::Enter(kPlayRegionMovie);
  if (vdk::kernel::XGetGameRegion() == kRegionMovieRegion) PlayMovie(kRegionMovieName);
}
VDK_GUEST_FUNCTION(kPlayRegionMovie, PlayRegionMovie);

void PlayStartupMovies() {
  vdk::guest::Enter(kPlayStartupMovies);
  PlayRegionMovie();
  PlayMovie(kStartupMovieName);
}
VDK_GUEST_FUNCTION(kPlayStartupMovies, PlayStartupMovies);

// The thread is started before the two commands are sent to it. The delay is 4000 when launch
// option word C is nonzero and 15000 when it is 0.
void StartLoadingAnimation() {
  vdk::guest::Enter(kStartLoadingAnimation);
  render::core::kStartBackgroundRenderThread();
  render::core::kSendBackgroundRenderCommand(
      kLoadingDelayCommand, *kLaunchOptionWordC != 0 ? kLoadingDelayShort : kLoadingDelayLong);
  render::core::kSendBackgroundRenderCommand(kLoadingLanguageCommand, *kTextLanguage);
}
VDK_GUEST_FUNCTION(kStartLoadingAnimation, StartLoadingAnimation);

// Fills gaps only, so running it again on a restart changes nothing unless an entry has gone back
// to 0.
void SetDefaultLimitTable() {
  vdk::guest::Enter(kSetDefaultLimitTable);
  const uint32_t row = objects::kElementPoolTable.address();
  for (uint32_t i = 0; i < kLimitDefaultCount; ++i) {
    // Entry i has its limit at i * 20 + 8 bytes from the table start: entry 2 is at byte 48 and
    // takes 60000 if it holds 0.
    auto& limit = vdk::guest::At<vdk::be_u32>(row + i * kLimitEntryBytes + kLimitEntryWord);
    // Zero stands for "not set", so a limit of 0 cannot be kept through this routine.
    if (limit == 0) limit = kLimitDefaults[i];
  }
}
VDK_GUEST_FUNCTION(kSetDefaultLimitTable, SetDefaultLimitTable);

void BuildLevelFolderList() {
  vdk::guest::Enter(kBuildLevelFolderList);
  const uint32_t prefix = frontend::movie::kGetDataPrefix();
  vdk::guest::StackLocal<vdk::be_u8[kPathBytes]> pattern;
  vdk::crt::Snprintf(pattern.address(), kPathBytes - 1, kFolderPatternFirst, {prefix});
  uint32_t list = ListLevelFolders(pattern.address());
  // The choice of the second pattern is made before pruning. If the first search finds three
  // folders and none has a level file, the list ends up empty and the second pattern is not tried.
  if (ListIsEmpty(list)) {
    vdk::crt::Snprintf(pattern.address(), kPathBytes - 1, kFolderPatternSecond,
                       {prefix, kSecondDataRoot});
    list = ListLevelFolders(pattern.address());
    // The second search may also return 0. An empty list needs no test, because the walk then
    // makes no step.
    if (list != 0) KeepFoldersWithLevelFile(list, kLevelFilePathSecond, true);
  } else {
    KeepFoldersWithLevelFile(list, kLevelFilePathFirst, false);
  }
  *kEntryWord = kFolderListEntryWord;
}
VDK_GUEST_FUNCTION(kBuildLevelFolderList, BuildLevelFolderList);

// Runs straight through without testing the result of a set-up step; only the movies and the
// texture pack are conditional. Later steps use what earlier ones left behind, so a new step
// belongs after everything it reads.
void BootEngine() {
  vdk::guest::Enter(kBootEngine);
  vdk::kernel::GetLocalTime(kStartLocalTime);
  *kStartLocalTimeTail = 0;
  resource::level::kRegisterResourceHandlers();
  kResetVolumeSettings();
  ResetEngineState();
  *kSectorFollowFlag = 0;
  frontend::menus::kClockInit();
  kVerifyStaticTable();
  render::core::kInitRenderer();
  frontend::menus::kSetFrameTime();
  kCreateAllViewSlots();
  objects::kResetSoundSupportRecord();
  motion::animation::kAllocateWorkBuffer();
  objects::kClearPoolSets();
  // Comes before the steps that look for files, such as BuildLevelFolderList and the movie data
  // load.
  kSetUpDataFolders();
  *kBootByte = kBootByteValue;
  SetDefaultLimitTable();
  objects::kForwardToAnimationStep();
  frontend::ui::LanguageFromConsole();
  kStartSoundSystem();
  frontend::movie::kStartMovieLayer();
  // The object handlers create the five volume parameters after the volume reset sent them.
  objects::kRegisterSoundCallbackSets();
  objects::kRegisterEmitterQueryCallbacks();
  BuildLevelFolderList();
  objects::kClearLevelLists();
  frontend::movie::kLoadMovieDataFile();
  objects::kLoadNamedValues();
  resource::level::kLoadWorldTable();
  // The signature is spelled out here and the call goes by address, so these arguments are not
  // checked against the entry's own declaration.
  vdk::guest::Call<void(int32_t, int32_t, uint32_t)>(script::input::kInitPadSlots.kAddress, -1,
                                                      -1, 0);
  // This function has not started the thread yet, so one that is ended here was started elsewhere.
  // The thread is then run just to receive the language command and is stopped again before the
  // font material and the movies.
  render::core::kStopBackgroundRenderThread();
  render::core::kStartBackgroundRenderThread();
  render::core::kSendBackgroundRenderCommand(kBootLanguageCommand, *kTextLanguage);
  render::core::kStopBackgroundRenderThread();
  render::geometry::kInitFontMaterial();
  // Strstr gives 0 when the text is not found, so the level option anywhere in the launch string
  // skips both movies.
  if (vdk::crt::Strstr(kGetLaunchString(), kLevelOptionText) == 0) PlayStartupMovies();
  // Nothing further down in this function stops the thread, so the remaining steps run alongside
  // it.
  StartLoadingAnimation();
  const uint32_t pair0 = memory::kGetChannelPair0Id();
  // The pair's two ids are consecutive and the higher one is reloaded first: for an id of 4,
  // channel 5 and then channel 4.
  render::core::kReloadChannelTextures(pair0 + 1);
  render::core::kReloadChannelTextures(pair0);
  motion::animation::kStartAnimationLayer();
  objects::kCreateScratchShapes();
  // Both transforms get a valid value even though the flag below says that none has been saved.
  transform::kSetTransformIdentity(kSavedFocusTransform);
  transform::kSetTransformIdentity(kSavedReferenceTransform);
  *kFocusTransformsSaved = 0;
  scene::kInitTransformStack();
  if (*kLaunchOptionWordD != 0) {
    // The extra renderer data takes the loader's returned data path.
    const uint32_t data_path = resource::level::kResetLevelDataLoader(0, 0);
    render::geometry::kWriteTexturePack(data_path);
  }
  frontend::menus::kInitFrontEnd();
  render::spatial::kSetUpSpatialRender();
  objects::kSetTextSpacing(*image::kOne, *image::kTwo, *image::kZero);
  motion::animation::kSetUpAnimationTables();
  // Creation takes the address of the global word, while the next call takes the value stored in
  // it, so the two cannot change places.
  render::geometry::kCreateMaterial(kGlobalMaterial.address());
  render::geometry::kSetMaterialFrameNumber(*kGlobalMaterial, kGlobalMaterialFrameNumber);
  render::core::kFinishRendererBoot();
}
VDK_GUEST_FUNCTION(kBootEngine, BootEngine);

}  // namespace tavo::engine::game
