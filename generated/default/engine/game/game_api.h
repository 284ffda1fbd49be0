// The game entry module: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "engine/game/engine_mode_api.h"
#include "engine/game/level_flow/level_names_api.h"
#include "engine/game/level_flow/persistent_objects_api.h"
#include "engine/game/boot/boot_routines_api.h"
#include "engine/game/level_flow/level_variants_api.h"
#include "engine/game/settings/settings_file_api.h"
#include "engine/game/settings/startup_settings_api.h"
#include "engine/game/pause/controller_pause_api.h"
#include "engine/game/memory_phases/memory_phases_api.h"
#include "engine/game/pause/pause_api.h"
#include "engine/game/timing/stopwatch_api.h"
#include "engine/game/file_copy/file_copy_worker_api.h"
#include "engine/game/loading/loading_frames_api.h"
#include "engine/game/drawing/letterbox_api.h"
#include "engine/game/small_routines/scene_node_entries_api.h"
#include "engine/game/settings/volume_settings_api.h"
#include "engine/game/timing/frame_clock_api.h"
#include "engine/game/small_routines/constant_routines_api.h"
#include "engine/game/loop/entry_thunks_api.h"
#include "engine/game/small_routines/small_routines_api.h"
#include "engine/game/small_routines/world_record_accessors_api.h"
#include "engine/game/loop/level_loop_api.h"
#include "engine/game/boot/game_main_api.h"
#include "engine/game/drawing/display_setup_api.h"
#include "engine/game/loop/frame_step_api.h"
#include "engine/game/boot/module_init_api.h"
#include "engine/game/boot/boot_engine_api.h"
#include "engine/game/level_flow/level_load_api.h"
#include "engine/game/level_flow/level_setup_api.h"
#include "engine/game/drawing/view_drawing_api.h"
#include "engine/game/drawing/overlay_view_api.h"
#include "engine/game/loop/fatal_error_loop_api.h"
#include "engine/game/world_update/object_update_api.h"
#include "engine/game/world_update/object_tree_api.h"
#include "engine/game/world_update/object_placement_api.h"
#include "engine/game/views/view_slots_api.h"
#include "engine/game/views/player_views_api.h"
#include "engine/game/world_update/child_nodes_api.h"
#include "engine/game/level_flow/world_sequencing_api.h"
#include "engine/game/level_flow/level_transition_api.h"
#include "engine/game/world_update/game_state_update_api.h"
#include "engine/game/world_update/sector_activation_api.h"

namespace tavo::engine::game {

// ---- Text-to-number conversions -----------------------------------------------------------

// The C runtime's base-10 text-to-integer conversion of the text (leading white space, a sign,
// digits up to the first other character; saturated; 0 without digits or for a null text).
inline constexpr vdk::guest::Entry<0x82101CB0, int32_t(uint32_t text)> kParseDecimalInt;

// Answers 1 (the gate callers consult before they release script memory; also
// ScriptHeapAvailable, ScriptHeapReady, ScriptReleaseAllowed).
inline constexpr vdk::guest::Entry<0x82103538, uint8_t()> kAlwaysTrue;
// The C runtime's text-to-double conversion of the text rounded to single precision (0 without
// a number or for a null text).
inline constexpr vdk::guest::Entry<0x82101CD8, float(uint32_t text)> kParseFloat;

// ---- Load lock and launch command line ---------------------------------------------------

// The engine's load critical section; leaving it also yields the processor.
inline constexpr vdk::guest::Entry<0x821037A8, void()> kEnterLoadLock;
inline constexpr vdk::guest::Entry<0x821037B8, void()> kLeaveLoadLock;
// The alternate-channel mode word, 1 or 2 (toggled by each level load; 1: memory phase 2 uses
// channel pair 3, else pair 2); the data modules' kinds 2 and 3 name slots kind + 2 - mode.
inline constexpr vdk::guest::Entry<0x82103860, uint32_t()> kGetAltChannelMode;
// The phase-2 enable flag (0x82875E0F; non-zero: memory phase 2 may be entered, and unloading a
// data module restores only the words that still point into it). Also GetLoadingControlByte,
// ReadMemoryPhase2Enable.
inline constexpr vdk::guest::Entry<0x821034E8, uint8_t()> kIsPhase2Enabled;
inline constexpr auto kGetLoadingControlByte = kIsPhase2Enabled;
inline constexpr auto kReadMemoryPhase2Enable = kIsPhase2Enabled;
// The frames-active flag (0x82875E0B): 1 from BeginLoadingFrames to EndLoadingFrames.
inline constexpr vdk::guest::Entry<0x821034D8, uint8_t()> kAreLoadingFramesActive;
// The guest address of the copy of the launch command line made at start-up (also called
// GetLaunchCommandLine).
inline constexpr vdk::guest::Entry<0x828067B8, uint32_t()> kGetLaunchString;

// 1 when the launch option word has any bit of mask set (bit value 2: data file names get the
// image's suffix), else 0.
uint32_t TestLaunchOption(uint32_t mask);

// ---- Memory phases and the loading screen ------------------------------------------------------

// Pushes memory phase 0 for a persistent object, else the current phase again; each push is
// matched by one PopMemoryPhase.
inline constexpr vdk::guest::Entry<0x82103898, void(uint32_t object)> kPushPhaseForObject;
// Pushes memory phase 0 for a resource 0 or a shared one, else the current phase again.
inline constexpr vdk::guest::Entry<0x821038F0, void(uint32_t resource)> kPushPhaseForResource;
// Makes the memory phase (low 16 bits) current, the current one pushed on the phase stack.
inline constexpr vdk::guest::Entry<0x82103410, void(uint32_t phase)> kPushMemoryPhase;
inline constexpr vdk::guest::Entry<0x82103440, void()> kPopMemoryPhase;
// Pushes the memory phase of the object an owner handle (a node's first two words) names: phase
// 0 for 0 or a persistent object, else the current phase.
inline constexpr vdk::guest::Entry<0x82103F50, void(uint32_t handle)> kPushPhaseForHandle;
// The keep-objects byte (0x82875E08): 1 while a level change keeps the persistent objects. Also
// known as GetCarryOverFlag.
inline constexpr vdk::guest::Entry<0x82103468, uint8_t()> kGetKeepObjectsByte;
inline constexpr auto kGetCarryOverFlag = kGetKeepObjectsByte;
// The level-transition byte (0x82875E0C): non-zero from the start of a level's loading frames
// until the transition is committed; object scripts and camera callbacks, object placement,
// segment queries and contact data wait while it is set. Also known as GetContactSuspendByte and
// IsEngineControlByteSet.
inline constexpr vdk::guest::Entry<0x821034C8, uint8_t()> kIsLevelTransitionActive;
// Also GetSharedStateByte (the rig keeps a pending state while it is set).
inline constexpr auto kGetSharedStateByte = kIsLevelTransitionActive;

// Writes the value of the key in the section of the text settings file at path into out (at most
// size bytes with the terminator): the value, the default text, or an empty string. Also known as
// ReadProfileString.
inline constexpr vdk::guest::Entry<0x82805E00,
                                   void(uint32_t section, uint32_t key, uint32_t default_text,
                                        uint32_t out, uint32_t size, uint32_t path)>
    kGetProfileString;

// The previous phase-2 enable flag (guest 0x82875E10): the enable flag as it stood when the
// current level load began. Also GetLoadingFrameByte.
inline constexpr vdk::guest::Entry<0x82103508, uint8_t()> kWasPhase2Enabled;
inline constexpr auto kGetLoadingFrameByte = kWasPhase2Enabled;

// Stores the engine mode byte (the engine state block's first byte; the low byte of r3) after
// its reports: error 49 while the stored mode is 0 (before module initialisation), error 19 for 0
// or 12 and up; mode 8 ends the level loop's running phase so that the level's objects are set
// up again.
inline constexpr vdk::guest::Entry<0x82101C18, void(uint8_t mode)> kSetEngineMode;

// The current memory phase (the low 16 bits of the phase word), 1 while it is phase 1, and the
// switch to phase 0, 1 or 2 when it differs from the current one (other values: no change).
inline constexpr vdk::guest::Entry<0x821020B8, uint32_t()> kGetMemoryPhase;
inline constexpr vdk::guest::Entry<0x821020E0, uint32_t()> kIsMemoryPhase1;
inline constexpr vdk::guest::Entry<0x821033D8, void(uint32_t phase)> kSetMemoryPhase;
// Switch the engine to memory phase 0 (persistent data) or 1.
inline constexpr vdk::guest::Entry<0x82102110, void()> kEnterMemoryPhase0;
inline constexpr vdk::guest::Entry<0x82102148, void()> kEnterMemoryPhase1;
// 1 while memory phase 0 is current (the phase word at 0x82875DF8 is 0), else 0.
inline constexpr vdk::guest::Entry<0x821020C8, uint32_t()> kIsMemoryPhase0;
// Memory phase 2 (level content, in the channel pair the alternate-channel mode picks), entered
// only when the phase-2 enable flag is set; and the test for it (1 while phase 2 is current).
inline constexpr vdk::guest::Entry<0x82102180, void()> kEnterMemoryPhase2;
inline constexpr vdk::guest::Entry<0x821020F8, uint32_t()> kIsMemoryPhase2;

// Volume settings: the value clamped to 0..127, stored in the audio settings and applied to its
// sound category (the first also to the movie player).
inline constexpr vdk::guest::Entry<0x8210D808, void(int32_t volume)> kSetMovieAndSoundVolume;
inline constexpr vdk::guest::Entry<0x8210D870, void(int32_t volume)> kSetVolumeSettingA;
inline constexpr vdk::guest::Entry<0x8210D7D0, void(int32_t volume)> kSetVolumeSettingB;
inline constexpr vdk::guest::Entry<0x8210D8A8, void(int32_t volume)> kSetVolumeSettingC;
inline constexpr vdk::guest::Entry<0x8210D8E0, void(int32_t volume)> kSetVolumeSettingD;

// ---- Level flow entries the script built-ins call.
// Leaves the level for the target name: the next level requested, or a warp to an entry point of
// the running level (world_sequencing_api.h). One argument: the second register its callers pass
// (a mode, 1 or 0) is not read.
inline constexpr vdk::guest::Entry<0x82102CA8, void(uint32_t name, uint32_t mode)> kGoToNextLevel;
// Stores 0 in the loading-screen control byte 0x82875E09, ending the loading screen. Also known
// as ClearLoadingScreenByte.
inline constexpr vdk::guest::Entry<0x82103498, void()> kEndLoadingScreen;
// The loading-screen byte (0x82875E09): non-zero from the start of a level's loading frames
// until a script ends the loading screen, while the level data is loaded.
inline constexpr vdk::guest::Entry<0x82103488, uint8_t()> kIsLoadingScreenActive;
// Also IsLevelDataLoading.
inline constexpr auto kIsLevelDataLoading = kIsLoadingScreenActive;
// Stores the low byte as the phase-2 enable flag. Also SetLoadingControlByte.
inline constexpr vdk::guest::Entry<0x821034F8, void(uint32_t value)> kSetPhase2Enabled;
inline constexpr auto kSetLoadingControlByte = kSetPhase2Enabled;
// The time in milliseconds the subtitle timers use.
inline constexpr vdk::guest::Entry<0x82289A70, uint32_t()> kGetTimeMilliseconds;
// Busy-waits the milliseconds on the console tick count; 0 after the wait (0x7FFF at once when
// the stopwatch service is not ready).
inline constexpr vdk::guest::Entry<0x822893E8, uint32_t(uint32_t milliseconds)> kWaitMilliseconds;
// The game language byte (0x82C07D58).
inline constexpr vdk::guest::Entry<0x820FF330, uint8_t()> kGetGameLanguage;
// Sets the variant mask 0x82875DF4 to 0, then to the mask of the variant entry whose name the
// code matches case-insensitively (0: none). Also known as SelectContentVariant, SelectModeByCode.
inline constexpr vdk::guest::Entry<0x821021F0, void(uint32_t code)> kSelectLevelVariant;

// ---- Pause and hold bytes

// The engine's hold byte (engine state block +0x1B3A): 1 when the front-end start holds the
// clock, set by a script built-in from a value; the effect code treats non-zero like a pause.
// Also GetLevelOptionByte, IsWorldHeld.
inline constexpr vdk::guest::Entry<0x820FFBE0, uint8_t()> kIsEngineHeld;
inline constexpr auto kGetLevelOptionByte = kIsEngineHeld;
inline constexpr auto kIsWorldHeld = kIsEngineHeld;
// The pause byte (engine state block +0x6C8): 1 while the game is paused.
inline constexpr vdk::guest::Entry<0x82102528, uint8_t()> kIsGamePaused;

// ---- Entries the script built-ins call

inline constexpr vdk::guest::Entry<0x82101EA0, uint32_t()> kGetCurrentLevelName;
// Also GetCurrentLevelNumber.
inline constexpr vdk::guest::Entry<0x82101EB0, int32_t()> kGetCurrentEntryNumber;
// Stores in the first cell the second name of a random pair of the engine state block, in the
// second cell its first name (both 0 without pairs). Also PickRandomTrackLevel.
inline constexpr vdk::guest::Entry<0x821025F8, void(uint32_t level_cell, uint32_t return_cell)>
    kPickRandomLevelPair;
// Sets an effect image slot from an image in memory (mode 1), without an image (mode 2) or from
// an image file (any other mode); 1 on success, 0 on failure. Also LoadNamedImage.
inline constexpr vdk::guest::Entry<0x821026D0,
                                   uint32_t(int32_t slot, uint32_t source, uint32_t mode,
                                            int32_t flag, uint32_t first, uint32_t second)>
    kLoadEffectImage;
// The cinematic letterbox: a nonzero rate starts the bars moving in, 0 moves bars started at rate
// 1 out again. Also SetEngineSwitch.
inline constexpr vdk::guest::Entry<0x8210D9B8, void(uint32_t on)> kStartLetterbox;
// The lowest letterbox level, taken when it is 1 to 100. Also SetEnginePercentage.
inline constexpr vdk::guest::Entry<0x8210DA28, void(uint32_t value)> kSetLetterboxFloor;
// The player view entries are in player_views_api.h, the view slots' in view_slots_api.h.
// Returns at once.
inline constexpr vdk::guest::Entry<0x82102340,
                                   void(uint32_t a, uint32_t b, uint32_t language_entry)>
    kEmptyDiagnosticRoutine;
// The first word of the game's settings block.
// Also StoreSettingsWord.
inline constexpr vdk::guest::Entry<0x8210D7C0, uint32_t(uint32_t value)> kSetAudioSettingsWord0;

// Empty routines: the culled scene walks call the first around the subtree of a node with a
// marker value (on 1 before, 0 after, f 0.5), the no-draw walk the second for visible model nodes.
inline constexpr vdk::guest::Entry<0x828059A0, void(uint32_t on, uint32_t marker, float f)>
    kEmptyMarkerHook;
inline constexpr vdk::guest::Entry<0x828059C0, void(uint32_t owner_word)> kEmptyOwnerHook;

// When the view-cycle byte (0x82876158) is set, the view-cycle object (the word at 0x82C0682C)
// replaces the word at the address; otherwise the word is left. Also ApplyControlTargetOverride.
inline constexpr vdk::guest::Entry<0x8210DA48, void(uint32_t word)> kGetViewCycleObject;
inline constexpr auto kApplyControlTargetOverride = kGetViewCycleObject;

// ---- The stopwatch service: each returns 0, or 0x7FFF after reporting an invalid id
inline constexpr uint16_t kTimerServiceFailed = 0x7FFF;
// Starts the service on its first call (later calls change nothing); always 0.
inline constexpr vdk::guest::Entry<0x822886F0, uint32_t()> kInitTimers;
// The id of a new stopwatch of the kind (1: the performance counter), reset; 0x7FFF on failure.
inline constexpr vdk::guest::Entry<0x822887A0, uint32_t(uint32_t kind)> kCreateTimer;
inline constexpr vdk::guest::Entry<0x82288968, uint32_t(uint32_t timer)> kStartTimer;
inline constexpr vdk::guest::Entry<0x82288AB8, uint32_t(uint32_t timer)> kStopTimer;
// Writes the elapsed count to the 8 bytes at out: the low word first, then the high word.
inline constexpr vdk::guest::Entry<0x82288EE8, uint32_t(uint32_t timer, uint32_t out)>
    kGetTimerElapsed;
inline constexpr vdk::guest::Entry<0x822890B8, uint32_t(uint32_t timer)> kResetTimer;
// Writes the tick rate of the stopwatch's kind to the word at out.
inline constexpr vdk::guest::Entry<0x822892E0, uint32_t(uint32_t timer, uint32_t out)>
    kGetTimerTickRate;
// The performance counter's frequency (low 32 bits) for kind 1, 0 for any other kind.
inline constexpr vdk::guest::Entry<0x822898F8, uint32_t(uint32_t kind)> kGetTickRateForKind;

}  // namespace tavo::engine::game
