// The one table of the game's globals whose address the console image does not reveal, so that
// this port chooses it: every range below lies in the image's uninitialised data (zero at start),
// lists its owner, and is checked here at compile time to lie apart from every other range, above
// the code and the function table's served range (so apart from the image's constants, which lie
// in the read-only data below the code), and apart from every address the image is known to use
// (known_addresses.h). The owner's header takes the address from its row:
//
//   inline constexpr vdk::GuestPtr<Light> kDefaultAmbientLight{placed::kDefaultAmbientLight.first};
//   static_assert(sizeof(Light) <= placed::kDefaultAmbientLight.size);
//
// A new global without a known address takes a free run here (in address order, with its owner)
// rather than one of its own choosing; a known address found later replaces its row.
#ifndef TAVO_PLACED_GLOBALS_H
#define TAVO_PLACED_GLOBALS_H

#include <cstddef>
#include <cstdint>

#include <vdk/ppc/image.h>

#include "known_addresses.h"

namespace tavo::placed {

// size bytes from first, owned by the subsystem whose folder is owner.
struct Range {
  uint32_t first;
  uint32_t size;
  const char* owner;

  constexpr uint32_t end() const { return first + size; }
  // True when bytes bytes from address lie inside the range.
  constexpr bool Holds(uint32_t address, size_t bytes) const {
    return address >= first && bytes <= size && address - first <= size - bytes;
  }
};

// ---- frontend/ui: the fonts, the text routines' globals and the overlay slots' globals -------
// The text store and its default text, the keyed value list's globals.
inline constexpr Range kTextStoreGlobals{0x82B58000, 0x800, "frontend/ui"};
// The font counts, texture slots, current text view, text scales, text style and the font and
// markup constants.
inline constexpr Range kFontGlobals{0x82B58800, 0x800, "frontend/ui"};
// The line drawing's glyph, texture, jitter and markup-report words and its constants.
inline constexpr Range kTextLineGlobals{0x82B59000, 0x800, "frontend/ui"};
// The text blocks' material, phase, range record and line buffer, and the block and backdrop
// constants.
inline constexpr Range kTextBlockGlobals{0x82B59800, 0x800, "frontend/ui"};
// The overlay slots' pass state and constants.
inline constexpr Range kOverlaySlotGlobals{0x82B5A000, 0x800, "frontend/ui"};
// ---- frontend/menus: the half-float, accessor and scrambled-stream globals and constants ------
inline constexpr Range kFrontEndDataGlobals{0x82B5A800, 0x800, "frontend/menus"};

// ---- sound/api, sound/playback: one block per topic group of the game-facing sound API and the
// objects that play; each owner places its globals inside its block in its own records header --
// The engine start, data path, API globals, emitter callback defaults and listener calls.
inline constexpr Range kSoundEngineStartGlobals{0x82B5B000, 0x800, "sound/api"};
// The play, stop, pause and update calls, the callback records and the event start.
inline constexpr Range kSoundPlayGlobals{0x82B5B800, 0x800, "sound/api"};
// The game-side voices, voice queries and message routing, the small queries.
inline constexpr Range kSoundGameVoiceGlobals{0x82B5C000, 0x800, "sound/api"};
// The instance registry, instances, slots and completion watches.
inline constexpr Range kSoundInstanceGlobals{0x82B5C800, 0x800, "sound/playback"};
// The deferred-start queue, limit groups and parameter overrides.
inline constexpr Range kSoundStartQueueGlobals{0x82B5D000, 0x800, "sound/playback"};
// The sound parameters, value references, the parameter registry and combiners.
inline constexpr Range kSoundParameterGlobals{0x82B5D800, 0x800, "sound/playback"};
// The listener manager, listeners, distance curves and factor slots.
inline constexpr Range kSoundListenerGlobals{0x82B5E000, 0x800, "sound/playback"};
// The emitter, its routes, the child set, queued entries and the placement.
inline constexpr Range kSoundEmitterGlobals{0x82B5E800, 0x800, "sound/playback"};

// ---- sound/framework: the id registry's guard word and storage, the id text buffer, the
// generator's reseed flag ----------------------------------------------------------------------
inline constexpr Range kSoundIdRegistryStatic{0x82B5F000, 64, "sound/framework"};
inline constexpr Range kSoundIdTextBuffer{0x82B5F040, 20, "sound/framework"};
inline constexpr Range kSoundIdReseedPending{0x82B5F060, 1, "sound/framework"};

// ---- frontend/services: the platform services, one block per topic group; each owner places its
// globals and its method tables inside its block in its own records header -------------------
// The callback lists, the task counter, the task manager and the overlapped tasks' method tables,
// the game session.
inline constexpr Range kPlatformTaskGlobals{0x82B60000, 0x1000, "frontend/services"};
// The platform services object's guard and instance, the online services holder, the notices,
// the online glue, start-up and shutdown.
inline constexpr Range kPlatformObjectGlobals{0x82B61000, 0x1000, "frontend/services"};
// The sign-in block, the notification listener and prompts, the state queries, contexts,
// presence, dialogs, region and language.
inline constexpr Range kSignInGlobals{0x82B62000, 0x1000, "frontend/services"};
// The save content storage.
inline constexpr Range kSaveContentGlobals{0x82B63000, 0x1000, "frontend/services"};
// The level play record's own words, the statistics rows and manager, the leaderboard reads and
// their access for the UI.
inline constexpr Range kStatsGlobals{0x82B64000, 0x1000, "frontend/services"};
// The achievements, the achievement award and the progress statistic, the friend list.
inline constexpr Range kAchievementGlobals{0x82B65000, 0x1000, "frontend/services"};

// ---- frontend/menus, frontend/ui: the front end; each owner places its globals inside its block in
// its own records header -------------------------------------------------------------------------
// The page records and page state, activation, the materials, the options and the progress table.
inline constexpr Range kFrontEndPageGlobals{0x82B66000, 0x1000, "frontend/menus"};
// The page navigation, the menu activation and confirmation, the menu input, the saved-game lists.
inline constexpr Range kMenuNavigationGlobals{0x82B67000, 0x1000, "frontend/menus"};
// The save game, the script variables, the file-folder services and the frame timer.
inline constexpr Range kSaveGameGlobals{0x82B68000, 0x1000, "frontend/menus"};
// The storage device worker, the save contents and names, the save errors and message panels.
inline constexpr Range kStorageGlobals{0x82B69000, 0x1000, "frontend/menus"};
// The UI frame, the transitions and decorations, the title box and prompts, the leaderboard,
// choice and UI sound routines and the score code.
inline constexpr Range kUiFrameGlobals{0x82B6A000, 0x1000, "frontend/ui"};
// The UI drawing toolkit, the highlight and option rows, the scrolling line, the list pages, the
// page pictures and the message box.
inline constexpr Range kUiToolkitGlobals{0x82B6B000, 0x1000, "frontend/ui"};
// The volume, name-entry, save-slot, saved-games, unlock, text-sheet, picture and code pages, the
// notice line and the button legend.
inline constexpr Range kUiPageGlobals{0x82B6C000, 0x1000, "frontend/ui"};
// The saved-games list of the menus (100 entries of 52 bytes).
inline constexpr Range kSaveListGlobals{0x82B6D000, 0x2000, "frontend/menus"};

// ---- resource/level: the level loader ----------------------------------------------------------
// The saved-transform table (256 entries of 96 bytes), the level table block (eight words), the
// level words the level file and the snapshot restore, the type-192 record (room for 256 bytes),
// the relinked scene nodes (a count and 256 node addresses), the loader callback's two guard words
// and its routine word, the spare level information (room for a 256-byte type-212 record), the
// three previous level table words and the loader's five load words.
inline constexpr Range kSavedTransformTable{0x82B70000, 256 * 96, "resource/level"};
inline constexpr Range kLevelTableBlock{0x82B76000, 32, "resource/level"};
inline constexpr Range kLevelGlobals{0x82B76100, 256, "resource/level"};
inline constexpr Range kLevelRecord192{0x82B76200, 256, "resource/level"};
inline constexpr Range kRelinkedNodes{0x82B76300, 4 + 256 * 4, "resource/level"};
inline constexpr Range kLoaderCallbackWords{0x82B76800, 12, "resource/level"};
inline constexpr Range kPreviousLevelTableWords{0x82B76A00, 12, "resource/level"};
inline constexpr Range kLoaderWords{0x82B76A10, 20, "resource/level"};
inline constexpr Range kLevelResourceTable{0x82B76A30, 12, "resource/level"};
inline constexpr Range kResourceHandlerTable{0x82B76A40, 4 + 4 * 8, "resource/level"};

// ---- render/geometry: the tables the 5-6-5 rescale keeps between calls -----------------------
inline constexpr Range kRescaleTableCache{0x82B77000, 2 * 2048 * 4 + 24, "render/geometry"};

// ---- render/core ----------------------------------------------------------------------------
// The three floats the level settings file gives the renderer.
inline constexpr Range kLevelSettingsTriple{0x82B7D000, 12, "render/core"};
// The start-up globals (state, first start, ticks per frame, default material, saved extra
// texture), the settings record, the view group table, the view guard words and the module's
// number and set-up words.
inline constexpr Range kRendererStartGlobals{0x82B7D010, 20, "render/core"};
inline constexpr Range kRendererSettings{0x82B7D030, 80, "render/core"};
inline constexpr Range kRenderViewTable{0x82B7D080, 64, "render/core"};
inline constexpr Range kViewGuardWords{0x82B7D0C0, 12, "render/core"};
inline constexpr Range kRendererModule{0x82B7D0D0, 8, "render/core"};
// The renderer interface stubs' words: the display-owned word and the words reset together.
inline constexpr Range kRendererStubWords{0x82B7D0E0, 16, "render/core"};
// The debug memory report's baseline figure and report count.
inline constexpr Range kMemoryReportWords{0x82B7D0F0, 8, "render/core"};
// The debug sphere's mesh and vertex declaration, made on first use.
inline constexpr Range kDebugSphereWords{0x82B7D0F8, 8, "render/core"};

// ---- resource/level -------------------------------------------------------------------------
// The cell holding the level's screen object.
inline constexpr Range kLevelScreenObjectCell{0x82B7D100, 4, "resource/level"};
// The data files: the last sector file block, the four checksum lists and their sizes.
inline constexpr Range kSectorFileBlock{0x82B7D200, 4, "resource/level"};
inline constexpr Range kChecksumLists{0x82B7D210, 4 * 8, "resource/level"};
inline constexpr Range kChecksumListSizes{0x82B7D230, 4 * 4, "resource/level"};

// ---- engine/game ------------------------------------------------------------------------------
// The launch option word (bit value 2: the data file names' suffix).
inline constexpr Range kLaunchOptionWord{0x82B7D300, 4, "engine/game"};

// ---- render/core: the frame steps ---------------------------------------------------------
// The frame timer and the pacing words, the frame-skip keywords, the frame-end words, the post-processing frame words,
// the background render thread's mailbox and loading words, and the level screen filter's
// name lists and strengths.
inline constexpr Range kFramePacingWords{0x82B7D800, 32, "render/core"};
inline constexpr Range kFrameSkipKeywords{0x82B7D820, 32, "render/core"};
inline constexpr Range kFrameEndWords{0x82B7D840, 16, "render/core"};
inline constexpr Range kPostFrameWords{0x82B7D860, 12, "render/core"};
inline constexpr Range kBackgroundRenderWords{0x82B7D880, 32, "render/core"};
inline constexpr Range kScreenFilterLists{0x82B7D8C0, 88, "render/core"};

// ---- engine/transform/lighting --------------------------------------------------------------
inline constexpr Range kPointLightParameters{0x82B7E000, 28, "engine/transform/lighting"};
inline constexpr Range kLevelLightBounds{0x82B7E020, 28, "engine/transform/lighting"};
inline constexpr Range kLevelTextureNames{0x82B7E040, 8, "engine/transform/lighting"};
inline constexpr Range kDefaultAmbientLight{0x82B7E100, 272, "engine/transform/lighting"};
inline constexpr Range kDefaultDirectionalLight{0x82B7E210, 272, "engine/transform/lighting"};

// ---- render/core: the full-view passes, the screen effect command and the screen drops -------
// The filtered pass intensity.
inline constexpr Range kPostPassWords{0x82B7F000, 4, "render/core"};
// Ten 28-byte screen rectangles and their count.
inline constexpr Range kScreenRectWords{0x82B7F100, 10 * 28 + 4, "render/core"};
// Sixty 20-byte screen drops, the idle byte (in a word), the spawn switch and the drop texture
// with its level-0 surface.
inline constexpr Range kScreenDropWords{0x82B7F300, 60 * 20 + 4 + 4 + 4 + 4, "render/core"};

// ---- render/core: the vertex pools' words and the render device's globals -------------------
inline constexpr Range kVertexPoolState{0x82B82000, 56, "render/core"};
inline constexpr Range kRenderDeviceGlobals{0x82B82040, 64, "render/core"};
inline constexpr Range kFrameSurfaceGlobals{0x82B82080, 160, "render/core"};

// ---- render/resources: the device-bound objects' words and the render transform stack -------
inline constexpr Range kRenderObjectWords{0x82B82400, 64, "render/resources"};
inline constexpr Range kIndexBufferPoolState{0x82B82440, 40, "render/resources"};
inline constexpr Range kRenderTransformStack{0x82B82500, 100 * 84 + 8, "render/resources"};

// ---- render/context: the full-screen effect's pointer ----------------------------------------

// ---- render/geometry: the names of the textures a channel release keeps --------------------
inline constexpr Range kKeptTextureNames{0x82B84800, 50 * 255 + 2 + 4, "render/geometry"};

// ---- render/core: the save thumbnail, the frame words, the loading screen --------------------
// The second thumbnail pair (texture, surface) and the count of captured textures.
inline constexpr Range kThumbnailWords{0x82B88020, 3 * 4, "render/core"};
// The loading screen: its vertex array (4 x 36 bytes), the image rectangle (4 floats), the
// three texture words and the six 16-bit indices.
inline constexpr Range kLoadingScreenState{0x82B88050, 144 + 16 + 3 * 4 + 12, "render/core"};

// ---- effects/particles: the spawn's and the effects reset's words without a known address
// (particles_records.h).
inline constexpr Range kSplashMaterial{0x82B88400, 4, "effects/particles"};
inline constexpr Range kEffect7ScheduleTime{0x82B88404, 4, "effects/particles"};
inline constexpr Range kSpawnStampOffset{0x82B88408, 4, "effects/particles"};
inline constexpr Range kRunningTime{0x82B8840C, 4, "effects/particles"};
inline constexpr Range kSharedEmitterWordA{0x82B88410, 4, "effects/particles"};
inline constexpr Range kSharedEmitterWordB{0x82B88414, 4, "effects/particles"};
inline constexpr Range kEffectsPassTimer{0x82B88418, 4, "effects/particles"};
inline constexpr Range kEffectsResetWord{0x82B8841C, 4, "effects/particles"};
inline constexpr Range kEffectsPassByteA{0x82B88420, 1, "effects/particles"};
inline constexpr Range kEffectsPassByteB{0x82B88421, 1, "effects/particles"};

// ---- effects/particles: the particle drawing's switches and inputs (draw/draw_records.h) ------
inline constexpr Range kParticleDrawWords{0x82B88C00, 36, "effects/particles"};
// ---- effects/particles: the effect dispatcher's schedule times ------------------------------
// The next emission times of the rate-limited recipes of ids 10, 26, 27 and 31.
inline constexpr Range kRecipeScheduleTimes{0x82B89400, 4 * 4, "effects/particles"};
// ---- effects/particles: the pattern emitters' trail phase ----------------------------------
inline constexpr Range kTrailPhase{0x82B89800, 4, "effects/particles"};
// ---- effects/particles: the timed emitters' schedules -----------------------------------------
// The next allowed emission times of the timed directed particle and of the timed scatter
// particle (two floats; zero: not yet scheduled).
inline constexpr Range kTimedEmitterTimes{0x82B89C00, 8, "effects/particles"};
// ---- effects/particles: the screen layer (effects/particles/screen/screen_api.h) ----------------
// The surfaces' keep flag (a byte); the sprite insert index; the sprite texture word; the
// full-screen overlay's material, two gates and slot number.
inline constexpr Range kScreenSurfaceKeepFlag{0x82B89000, 1, "effects/particles"};
inline constexpr Range kScreenSpriteInsertIndex{0x82B89010, 4, "effects/particles"};
inline constexpr Range kScreenSpriteTextureWord{0x82B89020, 4, "effects/particles"};
inline constexpr Range kScreenOverlayInputs{0x82B89030, 16, "effects/particles"};

// ---- frontend/menus: the front end's thirty page records (30 x 592 bytes) ----------------------
inline constexpr Range kFrontEndPageRecords{0x82B8A000, 30 * 592, "frontend/menus"};

// ---- frontend/movie: the movie module's globals without a known address -----------------------
// The subtitle overlay's records and text buffer, and the subtitle module's words.
inline constexpr Range kMovieSubtitleGlobals{0x82B8F000, 0x800, "frontend/movie"};
// The movie player's state.
inline constexpr Range kMoviePlayerGlobals{0x82B8F800, 0x400, "frontend/movie"};
// The movie settings.
inline constexpr Range kMovieSettingsGlobals{0x82B8FC00, 0x200, "frontend/movie"};
// The path and movie-request module's words.
inline constexpr Range kMoviePathGlobals{0x82B8FE00, 0x200, "frontend/movie"};
// The shader caches and the movie shaders.
inline constexpr Range kMovieShaderGlobals{0x82B90000, 0x400, "frontend/movie"};
// The movie frame buffers and their textures.
inline constexpr Range kMovieFrameGlobals{0x82B90400, 0x400, "frontend/movie"};

// ---- engine/memory --------------------------------------------------------------------------
inline constexpr Range kEarlyBlocks{0x82C61000, 4004, "engine/memory"};
inline constexpr Range kEarlyBlocksReset{0x82C61FA4, 1, "engine/memory"};
// Below the heap lock (0x82C696E0): the heap manager's state, then its table of 255 heaps.
inline constexpr Range kHeapState{0x82C68E80, 16, "engine/memory"};
inline constexpr Range kHeapTable{0x82C68EE0, 255 * 8, "engine/memory"};

// ---- sound/backend, sound/playback: the audio engine's globals, the stream pump's lists and the
// stream buffer's class tables, the optional components' switch ---------------------------------
inline constexpr Range kAudioEngine{0x82C80000, 4, "sound/backend"};
inline constexpr Range kMasteringVoice{0x82C80004, 4, "sound/backend"};
inline constexpr Range kMasteringVoiceFor3D{0x82C80008, 4, "sound/backend"};
inline constexpr Range kOutputSampleRate{0x82C8000C, 4, "sound/backend"};
inline constexpr Range kOutputChannelCount{0x82C80010, 4, "sound/backend"};
inline constexpr Range kAudio3DMatrix{0x82C80014, 4, "sound/backend"};
inline constexpr Range kAudio3DHandle{0x82C80020, 20, "sound/backend"};
inline constexpr Range kAudio3DListener{0x82C80040, 52, "sound/backend"};
inline constexpr Range kFlatDistanceCurve{0x82C80080, 8, "sound/backend"};
inline constexpr Range kFlatDistanceCurvePoints{0x82C80088, 16, "sound/backend"};
inline constexpr Range kPendingStreamBuffers{0x82C800C0, 4, "sound/backend"};
inline constexpr Range kActiveStreamBuffers{0x82C800C4, 4, "sound/backend"};
inline constexpr Range kStreamBufferTables{0x82C800D0, 32, "sound/backend"};
inline constexpr Range kSoundComponentSwitchGuard{0x82C800F0, 4, "sound/playback"};
inline constexpr Range kSoundComponentSwitch{0x82C800F4, 1, "sound/playback"};
// ---- sound/backend: the mixer thread's stop request byte and its done event's handle --------
inline constexpr Range kMixerStopRequest{0x82C80400, 1, "sound/backend"};
inline constexpr Range kMixerDoneEvent{0x82C80404, 4, "sound/backend"};

// ---- engine/objects: the game clock's reading at the last audio processing pass ---------------
inline constexpr Range kAudioPassClockReading{0x82C80870, 8, "engine/objects"};
// ---- sound/backend, sound/playback: the rest of each owner's block; the owner places its globals
// inside it in its own records header -----------------------------------------------------------
inline constexpr Range kSoundEngineGlobalsRest{0x82C80100, 0x300, "sound/backend"};
inline constexpr Range kSoundMixerGlobalsRest{0x82C80408, 0x3F8, "sound/backend"};
// The voice callback objects, their method table, the sound voice classes' method tables and the
// stereo emitter azimuths (wave_formats_records.h), then the rest of the voice wrappers' block.
inline constexpr Range kSoundBackendGuestData{0x82C80800, 0x68, "sound/backend"};
inline constexpr Range kSoundVoiceGlobals{0x82C80878, 0x388, "sound/backend"};
inline constexpr Range kSoundBackEndGlobals{0x82C80C00, 0x400, "sound/backend"};
inline constexpr Range kSoundWaveGlobals{0x82C81000, 0x400, "sound/playback"};
inline constexpr Range kSoundPlayerGlobals{0x82C81400, 0x400, "sound/playback"};

// ---- sound/script, sound/values: one block per topic group of the script interpreter and the
// typed values; each owner places its globals inside its block in its own records header -------
inline constexpr Range kSoundScriptCursorGlobals{0x82C81800, 0x400, "sound/script"};
inline constexpr Range kSoundScriptInstanceGlobals{0x82C81C00, 0x400, "sound/script"};
inline constexpr Range kSoundScriptArenaGlobals{0x82C82000, 0x400, "sound/script"};
inline constexpr Range kSoundScriptBuiltinGlobals{0x82C82400, 0x400, "sound/script"};
inline constexpr Range kSoundValueTypeGlobals{0x82C82800, 0x400, "sound/values"};
inline constexpr Range kSoundValueObjectGlobals{0x82C82C00, 0x400, "sound/values"};
// The instruction handler table of our own (1,024 entries) and the handlers' other globals.
inline constexpr Range kSoundScriptHandlerGlobals{0x82C83200, 0x1400, "sound/script"};

// ---- sound/data, sound/objects: one block per topic group of the sound database, banks, bank
// lists and the stored data objects; each owner places its globals inside its block in its own
// records header ---------------------------------------------------------------------------------
// The database and the id block (the old stored form's scratch of 1,500 ids among them).
inline constexpr Range kSoundDatabaseGlobals{0x82C84600, 0x3400, "sound/data"};
inline constexpr Range kSoundPreloadGlobals{0x82C87A00, 0x400, "sound/data"};
inline constexpr Range kSoundBankGlobals{0x82C87E00, 0x400, "sound/data"};
inline constexpr Range kSoundBankListGlobals{0x82C88200, 0x800, "sound/data"};
inline constexpr Range kSoundAssetGlobals{0x82C88A00, 0x400, "sound/objects"};
inline constexpr Range kSoundSelectorGlobals{0x82C88E00, 0x400, "sound/objects"};
inline constexpr Range kSoundTemplateGlobals{0x82C89200, 0x400, "sound/objects"};

// ---- script/input: past the input block and the console's parse results ----------------------
inline constexpr Range kPadReader{0x82C8E640, 64, "script/input"};
inline constexpr Range kPadTable{0x82C8E680, 1328, "script/input"};

// ---- render/geometry: the collected texture names ---------------------------------------------
// 50 names of 255 bytes, then their count.
inline constexpr Range kCollectedTextureNames{0x82C90000, 50 * 255 + 2 + 4, "render/geometry"};

// ---- engine/memory: the input device registry, after the input module's device table --------
inline constexpr Range kInputRegistry{0x82C95DC0, 128, "engine/memory"};

// ---- script/input: the control evaluator and the image tables it reads ----------------------
inline constexpr Range kControlEvaluation{0x82C96000, 16, "script/input"};
inline constexpr Range kAxisPercentScale{0x82C96010, 4, "script/input"};
inline constexpr Range kAxisDeadZoneHigh{0x82C96014, 4, "script/input"};
inline constexpr Range kAxisDeadZoneLow{0x82C96018, 4, "script/input"};
inline constexpr Range kAxisDeadZoneGain{0x82C9601C, 4, "script/input"};
inline constexpr Range kStickDeadZoneHigh{0x82C96020, 4, "script/input"};
inline constexpr Range kStickDeadZoneLow{0x82C96024, 4, "script/input"};
inline constexpr Range kAngleScale{0x82C96028, 4, "script/input"};
inline constexpr Range kGateBucketScale{0x82C9602C, 4, "script/input"};
inline constexpr Range kMagnitudeScale{0x82C96030, 8, "script/input"};
inline constexpr Range kGateAngleOffset{0x82C96038, 8, "script/input"};
// 256 operator addresses of 4 bytes.
inline constexpr Range kControlOpTable{0x82C96100, 256 * 4, "script/input"};
// 63 button masks of 4 bytes.
inline constexpr Range kButtonMaskTable{0x82C96500, 63 * 4, "script/input"};
// The scan walks read up to 257 entries of 8 bytes.
inline constexpr Range kKeyScanTable{0x82C96600, 257 * 8, "script/input"};
// 64 gate radius floats, read backwards from the last one (bucket 0 is the top float).
inline constexpr Range kGateRadiusTable{0x82C96F00, 64 * 4, "script/input"};
inline constexpr Range kInputInitRecordA{0x82C97010, 16, "script/input"};
inline constexpr Range kInputInitRecordB{0x82C97020, 16, "script/input"};

// ---- script/console: beside the placed input globals ----------------------------------------
inline constexpr Range kNameCharSet{0x82C97030, 4, "script/console"};
inline constexpr Range kConsoleCharSet{0x82C97034, 4, "script/console"};
inline constexpr Range kEmptyText{0x82C97038, 4, "script/console"};
inline constexpr Range kEmptyTextFallback{0x82C9703C, 1, "script/console"};

// ---- render/context: the frame post effect's textures and the flicker sprite groups ---------
inline constexpr Range kPostEffectTextures{0x82CAC000, 8, "render/context"};
inline constexpr Range kFlickerSpriteWords{0x82CAC010, 8, "render/context"};
inline constexpr Range kFlickerSpriteGroups{0x82CAC020, 0xF78, "render/context"};
// ---- render/context: the render option byte (its setter and getter alone use it) ------------
inline constexpr Range kRenderOptionFlag{0x82CAA000, 1, "render/context"};
// ---- render/context: the draw lists' draw transform, pass switches, sort key and matrices ----
inline constexpr Range kDrawListGlobals{0x82CA8000, 224, "render/context"};
// ---- resource/mesh: the draw-context stack ---------------------------------------------------
inline constexpr Range kDrawContextStack{0x82CA8100, 44, "resource/mesh"};
// ---- render/context: the level-of-detail drawing's limit constant (lod_drawing_records.h) -----
inline constexpr Range kUnlimitedDrawDistance{0x82CA9000, 4, "render/context"};
// ---- render/context: the draw items' parameter enabling constant (draw_item_state_api.h) -----
inline constexpr Range kObjectParamsEnableThreshold{0x82CA9004, 4, "render/context"};
// ---- render/scene_driver: the frame driver's words and the global shader-parameter block ------
inline constexpr Range kSceneFrameWords{0x82CA9100, 16, "render/scene_driver"};
inline constexpr Range kGlobalShaderParamBlock{0x82CA9120, 104, "render/scene_driver"};
// ---- render/scene_driver: the volumes (volumes/volumes_records.h) ---------------------------
// The active-volume list's count, the fixed table's count and the fixed table (room for 64 words).
inline constexpr Range kActiveVolumeCount{0x82CAF000, 2, "render/scene_driver"};
inline constexpr Range kFixedTableCount{0x82CAF008, 2, "render/scene_driver"};
inline constexpr Range kFixedTable{0x82CAF010, 256, "render/scene_driver"};

// ---- render/scene_driver: the debug menu's globals, glyph table and page tables -------------
inline constexpr Range kDebugMenuGlobals{0x82CAE000, 128, "render/scene_driver"};
// ---- sound/api: the engine lock's block word, the five-step update tick, the name the bank
// removal passes to a start-up player's slot 3, the instance registry (24 bytes) and its guard --
inline constexpr Range kSoundEngineApiWords{0x82CAE084, 40, "sound/api"};
// ---- sound/framework: the formatted strings' 512-byte buffer, the wildcard character and the
// zero byte after it that ends its one-character name.
inline constexpr Range kSoundFormatBuffer{0x82CAD5A0, 512, "sound/framework"};
inline constexpr Range kSoundWildcardChar{0x82CAD7B0, 2, "sound/framework"};
inline constexpr Range kDebugFontGlyphTable{0x82CAE100, 256 * 4, "render/scene_driver"};
inline constexpr Range kDebugMenuPageData{0x82CAE500, 0x900, "render/scene_driver"};
// ---- render/scene_driver: the ground quads' state, the shared material, the quad mode switch and
// the part without a material the height shader's test reads (ground_quad_records.h) -------
inline constexpr Range kGroundQuadState{0x82CAF800, 208, "render/scene_driver"};
inline constexpr Range kSavedGroundQuadMaterial{0x82CAF8D0, 4, "render/scene_driver"};
inline constexpr Range kQuadModeSwitch{0x82CAF8D4, 1, "render/scene_driver"};
inline constexpr Range kPartWithoutMaterial{0x82CAF8D8, 4, "render/scene_driver"};
// ---- render/core: the height value handed to the object drawing (core_records.h) ----------
inline constexpr Range kHeightAboveGround{0x82CAFF00, 4, "render/core"};

// ---- script/parser: one range the parser splits by topic (parser_records.h) ----------------
inline constexpr Range kParserGlobals{0x82CB0000, 0x20000, "script/parser"};

// ---- script/codecs: at the end of the data segment ------------------------------------------
inline constexpr Range kLzWindow{0x82CD0000, 4096, "script/codecs"};
// 4097 match nodes of 12 bytes.
inline constexpr Range kMatchTree{0x82CD1000, 4097 * 12, "script/codecs"};

inline constexpr Range kBlockDictionary{0x82CDD010, 2056, "script/codecs"};
inline constexpr Range kBlockCodec{0x82CDD820, 16, "script/codecs"};
inline constexpr Range kCodecModuleComplement{0x82CDD830, 1, "script/codecs"};

// ---- engine/scene ---------------------------------------------------------------------------
inline constexpr Range kSavedCopyCount{0x82CDD840, 1, "engine/scene"};

// ---- script/vectors: the follow controllers ---------------------------------------------------
// The motion vector of a controller set up for a followed object without a motion record before
// any set-up gave it one (three floats).
inline constexpr Range kFollowMotionFallback{0x82CDD854, 12, "script/vectors"};

// ---- render/core: the texture cache and its release -------------------------------------------
// The texture words of the renderer core: the pixel-load count, the quality mode, the two
// release-pass selectors and the busy word, the snapshot buffer and its size, the save-content
// texture.
inline constexpr Range kTextureCacheWords{0x82CDD910, 32, "render/core"};

// ---- motion/animation: the event track ------------------------------------------------------
// The end of the loaded record stream (the address after its last byte).
inline constexpr Range kEventTrackStreamEnd{0x82CDDA00, 4, "motion/animation"};
// ---- motion/animation: the root motion vector each evaluation returns (channel_nodes_api.h) ----
inline constexpr Range kRootMotionVector{0x82CDDC00, 12, "motion/animation"};
// ---- motion/animation: the skinning buffer's address (skinning_api.h) ------------------------
inline constexpr Range kSkinBufferWord{0x82CDDE00, 4, "motion/animation"};
// ---- motion/animation: the animation node pool's peak use count ------------------------------
inline constexpr Range kAnimationNodePeak{0x82CDDF00, 4, "motion/animation"};
// ---- motion/camera: the reference direction the floor-plane sort compares normals with ------
inline constexpr Range kContactSortReference{0x82CDE000, 12, "motion/camera"};

// ---- resource/mesh: the object constant pool's in-use mark and new-record flag -----------------
inline constexpr Range kObjectConstantPoolWords{0x82CDE400, 8, "resource/mesh"};

// ---- render/parameters: the five further vertex-shader slots of the material code ------------
inline constexpr Range kExternalVertexShaderSlots{0x82CDE600, 5 * 4, "render/parameters"};
// ---- render/parameters: the shader sources' checksum table -----------------------------------
inline constexpr Range kCrc32Table{0x82CAB000, 1024, "render/parameters"};

// ---- render/core: the render-parameter instances' shared scalar ----------------------------
inline constexpr Range kDrawParamScalar{0x82CDE700, 4, "render/core"};
// The render-parameter slots' extra-upload switch.
inline constexpr Range kDrawParamExtraEnabled{0x82CDE704, 1, "render/core"};

// ---- render/resources: the two level-name texts of the extra-upload test
inline constexpr Range kExtraUploadLevelTexts{0x82CDE780, 64, "render/resources"};

// ---- render/parameters: the object shader parameters and the mesh emitters ---------------
// The parameter ring's cursor and end, the five flicker constants of the parameter fill, the
// emitter list with the two emitter classes' one-slot method tables, the emitters' fifteen
// constants of their own, their texture marker text, and the parameter ring (96 records of 36
// bytes).
inline constexpr Range kShaderParamRingWords{0x82CAA100, 8, "render/parameters"};
inline constexpr Range kShaderParamConstants{0x82CAA110, 5 * 4, "render/parameters"};
inline constexpr Range kMeshEmitterGlobals{0x82CAA130, 12, "render/parameters"};
inline constexpr Range kMeshEmitterConstants{0x82CAA140, 15 * 4, "render/parameters"};
inline constexpr Range kEmitterTextureMarker{0x82CAA190, 32, "render/parameters"};
inline constexpr Range kShaderParamRing{0x82CAA200, 96 * 36, "render/parameters"};

// ---- render/parameters: deferred draws, matrix palettes, parameter block words -------------
inline constexpr Range kDrawRecordGlobals{0x82CDE800, 180, "render/parameters"};
inline constexpr Range kDrawRecordStateIds{0x82CDE8C0, 24, "render/parameters"};
inline constexpr Range kMatrixPaletteGlobals{0x82CDE8E0, 12, "render/parameters"};
inline constexpr Range kDrawParamTables{0x82CDE900, 32, "render/parameters"};
// The split pass's four lists of draw records.
inline constexpr Range kSplitRecordLists{0x82CAD000, 64, "render/parameters"};
// ---- sound/framework: the word holding the tree lock (ordered_containers_records.h) -------
inline constexpr Range kSoundTreeLockWord{0x82CAD800, 4, "sound/framework"};

// ---- sound/framework: the descriptor of the class with messages 1100 and 1101 and its guard;
// the texts naming the standard message tables and their messages ------------------------------
inline constexpr Range kClassInfoWithMessages1100{0x82CADC00, 80, "sound/framework"};
inline constexpr Range kSoundMessageNames{0x82CADC60, 0x3A0, "sound/framework"};

// ---- render/resources: the level texture loading's pack word --------------------------------
inline constexpr Range kLevelTextureWords{0x82CDEC00, 4, "render/resources"};
// ---- render/context: the ambient override -------------------------------------------------
inline constexpr Range kAmbientOverrideFlag{0x82CDEB84, 1, "render/context"};
// ---- render/resources: the screen filter pass's shaders and vertex declaration -------------
inline constexpr Range kScreenFilterShaders{0x82CDEF00, 12, "render/resources"};
// ---- render/resources: the renderer utility routines' cached flag and two cleared words ------
inline constexpr Range kRendererUtilityWords{0x82CDEE00, 16, "render/resources"};
// ---- render/resources: the shadow passes' saved cull mode, file texture and shaders ---------
inline constexpr Range kShadowPassGlobals{0x82CDF000, 24, "render/resources"};
// ---- render/resources: the part geometry build's render words -------------------------------
// The two default selectors, the first render-mesh switch, the class-one deferred fill word and
// the engine flag byte holding the build-in-progress bit.
inline constexpr Range kPartBuildGlobals{0x82CDF100, 20, "render/resources"};
// ---- render/resources: the streamed part geometry's ring of vertex buffers -------------------
// Eight buffer words and the next upload's slot.
inline constexpr Range kStreamRing{0x82CDF200, 36, "render/resources"};
// ---- resource/mesh and render/resources: the render mesh classes' tables and switches ------
// The method tables of render mesh levels 15 and 31 (twelve slots each).
inline constexpr Range kRenderMeshTables{0x82CDF300, 96, "resource/mesh"};
// The render-mesh switches of levels 7, 15 and 31 (level 1's is a part build word).
inline constexpr Range kRenderMeshSwitches{0x82CDF390, 12, "render/resources"};
// The addresses of the mesh queries' texture name fragments (four words).
inline constexpr Range kMeshQueryFragments{0x82CDF3A0, 16, "render/resources"};

// ---- render/geometry: the state reset marker and the scene shader constants' words ----------
inline constexpr Range kStateResetMarker{0x82CDF400, 1, "render/geometry"};
// Non-zero: blended draws without alpha test write depth.
inline constexpr Range kBlendDepthWriteFlag{0x82CDF404, 1, "render/geometry"};
// The object-parameter upload flag and the two scene constants of vertex constant c4.
inline constexpr Range kSceneShaderWords{0x82CDF410, 12, "render/geometry"};
// The object fog's derived values, the material pass flag and the second sampler's source.
inline constexpr Range kObjectFogValues{0x82CDF480, 12, "render/geometry"};
inline constexpr Range kMaterialPassFlags{0x82CDF48C, 1, "render/geometry"};
inline constexpr Range kSecondSamplerSource{0x82CDF490, 4, "render/geometry"};
// The material draw parameters, the fixed ambient colour and the ambient offset.
inline constexpr Range kMaterialDrawGlobals{0x82CDF4A0, 72, "render/geometry"};

// ---- render/geometry: the material clock's last step, the font words ------------------------
// The material clock's last step; the font words (availability, the once guard) and the model
// the part material query reads.
inline constexpr Range kMaterialClockStep{0x82CDF600, 4, "render/geometry"};
inline constexpr Range kFontWords{0x82CDF610, 12, "render/geometry"};

// ---- render/geometry: the sprite batch's counts, material, camera and viewer words ----------
inline constexpr Range kSpriteBatchWords{0x82CDF800, 32, "render/geometry"};

// ---- render/context: the inverse transform of the camera being drawn ------------------------
// (Its view and projection matrices are the console's globals at 0x82B27EC8 and 0x82B27F08.)
inline constexpr Range kCurrentViewInverse{0x82CDFE00, 84, "render/context"};

// ---- frontend/menus: the engine clock's stopwatch ---------------------------------------------
// The clock stopwatch ClockInit made: its id + 1, 0 before the first ClockInit.
inline constexpr Range kClockStopwatchMade{0x82CDFEE4, 4, "frontend/menus"};
// ---- render/geometry: the channel pools, the texture memory pools, the shared-pack flag -----
inline constexpr Range kTexturePoolWords{0x82CDFC00, 64, "render/geometry"};

// ---- render/geometry: the text drawing, the shared texture and its material ------------------
// The glyph bitmap, the glyph table of the debug text (a table of the console image whose
// address is not known: start-up code or a test fills it) and the bitmap's height, and the shared 512 x 512 texture's
// record, material and word.
inline constexpr Range kTextDrawingGlobals{0x82CDE940, 8 + 128 * 4 + 4, "render/geometry"};
inline constexpr Range kSharedTextureGlobals{0x82CDF920, 12, "render/geometry"};
// ---- resource/mesh: the screen quad effect's flicker words and the sampler table's words ----
// The glow level, its ready bit, the frame phase and period and the enable byte (20 bytes); the
// default sampler table's guard word and the address of its 288-byte block.
inline constexpr Range kGlowFlickerWords{0x82CDFA80, 20, "resource/mesh"};
inline constexpr Range kSamplerTableWords{0x82CDFAA0, 8, "resource/mesh"};
// ---- resource/mesh: the stage combination table's count and entries block ------------------
inline constexpr Range kStageCombinationTable{0x82CDF940, 8, "resource/mesh"};

// ---- render/geometry: the scatter sprites' globals (scatter_records.h) ----------------------
inline constexpr Range kScatterGlobals{0x82CDFF00, 64, "render/geometry"};

// ---- resource/level: the surface scattering's jitter table word and its two amplitudes -------
inline constexpr Range kSurfaceScatterWords{0x82CDFF80, 12, "resource/level"};

// ---- render/geometry: the scene wave state's unplaced members and its saved copy, the material
// animation's words ---------------------------------------------------------------------------
inline constexpr Range kSceneWaveState{0x82CDFC40, 80, "render/geometry"};
inline constexpr Range kSavedSceneWaveState{0x82CDFC90, 80, "render/geometry"};
inline constexpr Range kMaterialAnimationWords{0x82CDFCE0, 16, "render/geometry"};

// Every row above, in address order.
inline constexpr Range kRanges[] = {kTextStoreGlobals,
                                    kFontGlobals,
                                    kTextLineGlobals,
                                    kTextBlockGlobals,
                                    kOverlaySlotGlobals,
                                    kFrontEndDataGlobals,
                                    kSoundEngineStartGlobals,
                                    kSoundPlayGlobals,
                                    kSoundGameVoiceGlobals,
                                    kSoundInstanceGlobals,
                                    kSoundStartQueueGlobals,
                                    kSoundParameterGlobals,
                                    kSoundListenerGlobals,
                                    kSoundEmitterGlobals,
                                    kSoundIdRegistryStatic,
                                    kSoundIdTextBuffer,
                                    kSoundIdReseedPending,
                                    kPlatformTaskGlobals,
                                    kPlatformObjectGlobals,
                                    kSignInGlobals,
                                    kSaveContentGlobals,
                                    kStatsGlobals,
                                    kAchievementGlobals,
                                    kFrontEndPageGlobals,
                                    kMenuNavigationGlobals,
                                    kSaveGameGlobals,
                                    kStorageGlobals,
                                    kUiFrameGlobals,
                                    kUiToolkitGlobals,
                                    kUiPageGlobals,
                                    kSaveListGlobals,
                                    kSavedTransformTable,
                                    kLevelTableBlock,
                                    kLevelGlobals,
                                    kLevelRecord192,
                                    kRelinkedNodes,
                                    kLoaderCallbackWords,
                                    kPreviousLevelTableWords,
                                    kLoaderWords,
                                    kLevelResourceTable,
                                    kResourceHandlerTable,
                                    kRescaleTableCache,
                                    kLevelSettingsTriple,
                                    kRendererStartGlobals,
                                    kRendererSettings,
                                    kRenderViewTable,
                                    kViewGuardWords,
                                    kRendererModule,
                                    kRendererStubWords,
                                    kMemoryReportWords,
                                    kDebugSphereWords,
                                    kLevelScreenObjectCell,
                                    kSectorFileBlock,
                                    kChecksumLists,
                                    kChecksumListSizes,
                                    kLaunchOptionWord,
                                    kFramePacingWords,
                                    kFrameSkipKeywords,
                                    kFrameEndWords,
                                    kPostFrameWords,
                                    kBackgroundRenderWords,
                                    kScreenFilterLists,
                                    kPointLightParameters,
                                    kLevelLightBounds,
                                    kLevelTextureNames,
                                    kDefaultAmbientLight,
                                    kDefaultDirectionalLight,
                                    kPostPassWords,
                                    kScreenRectWords,
                                    kScreenDropWords,
                                    kVertexPoolState,
                                    kRenderDeviceGlobals,
                                    kFrameSurfaceGlobals,
                                    kRenderObjectWords,
                                    kIndexBufferPoolState,
                                    kRenderTransformStack,
                                    kKeptTextureNames,
                                    kThumbnailWords,
                                    kLoadingScreenState,
                                    kSplashMaterial,
                                    kEffect7ScheduleTime,
                                    kSpawnStampOffset,
                                    kRunningTime,
                                    kSharedEmitterWordA,
                                    kSharedEmitterWordB,
                                    kEffectsPassTimer,
                                    kEffectsResetWord,
                                    kEffectsPassByteA,
                                    kEffectsPassByteB,
                                    kParticleDrawWords,
                                    kScreenSurfaceKeepFlag,
                                    kScreenSpriteInsertIndex,
                                    kScreenSpriteTextureWord,
                                    kScreenOverlayInputs,
                                    kRecipeScheduleTimes,
                                    kTrailPhase,
                                    kTimedEmitterTimes,
                                    kFrontEndPageRecords,
                                    kMovieSubtitleGlobals,
                                    kMoviePlayerGlobals,
                                    kMovieSettingsGlobals,
                                    kMoviePathGlobals,
                                    kMovieShaderGlobals,
                                    kMovieFrameGlobals,
                                    kEarlyBlocks,
                                    kEarlyBlocksReset,
                                    kHeapState,
                                    kHeapTable,
                                    kAudioEngine,
                                    kMasteringVoice,
                                    kMasteringVoiceFor3D,
                                    kOutputSampleRate,
                                    kOutputChannelCount,
                                    kAudio3DMatrix,
                                    kAudio3DHandle,
                                    kAudio3DListener,
                                    kFlatDistanceCurve,
                                    kFlatDistanceCurvePoints,
                                    kPendingStreamBuffers,
                                    kActiveStreamBuffers,
                                    kStreamBufferTables,
                                    kSoundComponentSwitchGuard,
                                    kSoundComponentSwitch,
                                    kSoundEngineGlobalsRest,
                                    kMixerStopRequest,
                                    kMixerDoneEvent,
                                    kSoundMixerGlobalsRest,
                                    kSoundBackendGuestData,
                                    kAudioPassClockReading,
                                    kSoundVoiceGlobals,
                                    kSoundBackEndGlobals,
                                    kSoundWaveGlobals,
                                    kSoundPlayerGlobals,
                                    kSoundScriptCursorGlobals,
                                    kSoundScriptInstanceGlobals,
                                    kSoundScriptArenaGlobals,
                                    kSoundScriptBuiltinGlobals,
                                    kSoundValueTypeGlobals,
                                    kSoundValueObjectGlobals,
                                    kSoundScriptHandlerGlobals,
                                    kSoundDatabaseGlobals,
                                    kSoundPreloadGlobals,
                                    kSoundBankGlobals,
                                    kSoundBankListGlobals,
                                    kSoundAssetGlobals,
                                    kSoundSelectorGlobals,
                                    kSoundTemplateGlobals,
                                    kPadReader,
                                    kPadTable,
                                    kCollectedTextureNames,
                                    kInputRegistry,
                                    kControlEvaluation,
                                    kAxisPercentScale,
                                    kAxisDeadZoneHigh,
                                    kAxisDeadZoneLow,
                                    kAxisDeadZoneGain,
                                    kStickDeadZoneHigh,
                                    kStickDeadZoneLow,
                                    kAngleScale,
                                    kGateBucketScale,
                                    kMagnitudeScale,
                                    kGateAngleOffset,
                                    kControlOpTable,
                                    kButtonMaskTable,
                                    kKeyScanTable,
                                    kGateRadiusTable,
                                    kInputInitRecordA,
                                    kInputInitRecordB,
                                    kNameCharSet,
                                    kConsoleCharSet,
                                    kEmptyText,
                                    kEmptyTextFallback,
                                    kDrawListGlobals,
                                    kDrawContextStack,
                                    kUnlimitedDrawDistance,
                                    kObjectParamsEnableThreshold,
                                    kSceneFrameWords,
                                    kGlobalShaderParamBlock,
                                    kRenderOptionFlag,
                                    kShaderParamRingWords,
                                    kShaderParamConstants,
                                    kMeshEmitterGlobals,
                                    kMeshEmitterConstants,
                                    kEmitterTextureMarker,
                                    kShaderParamRing,
                                    kCrc32Table,
                                    kPostEffectTextures,
                                    kFlickerSpriteWords,
                                    kFlickerSpriteGroups,
                                    kSplitRecordLists,
                                    kSoundFormatBuffer,
                                    kSoundWildcardChar,
                                    kSoundTreeLockWord,
                                    kClassInfoWithMessages1100,
                                    kSoundMessageNames,
                                    kDebugMenuGlobals,
                                    kDebugFontGlyphTable,
                                    kDebugMenuPageData,
                                    kActiveVolumeCount,
                                    kFixedTableCount,
                                    kFixedTable,
                                    kGroundQuadState,
                                    kSavedGroundQuadMaterial,
                                    kQuadModeSwitch,
                                    kPartWithoutMaterial,
                                    kHeightAboveGround,
                                    kParserGlobals,
                                    kLzWindow,
                                    kMatchTree,
                                    kBlockDictionary,
                                    kBlockCodec,
                                    kCodecModuleComplement,
                                    kSavedCopyCount,
                                    kFollowMotionFallback,
                                    kTextureCacheWords,
                                    kEventTrackStreamEnd,
                                    kRootMotionVector,
                                    kSkinBufferWord,
                                    kAnimationNodePeak,
                                    kContactSortReference,
                                    kObjectConstantPoolWords,
                                    kExternalVertexShaderSlots,
                                    kDrawParamScalar,
                                    kDrawParamExtraEnabled,
                                    kExtraUploadLevelTexts,
                                    kDrawRecordGlobals,
                                    kDrawRecordStateIds,
                                    kMatrixPaletteGlobals,
                                    kDrawParamTables,
                                    kTextDrawingGlobals,
                                    kAmbientOverrideFlag,
                                    kLevelTextureWords,
                                    kRendererUtilityWords,
                                    kScreenFilterShaders,
                                    kShadowPassGlobals,
                                    kPartBuildGlobals,
                                    kStreamRing,
                                    kRenderMeshTables,
                                    kRenderMeshSwitches,
                                    kMeshQueryFragments,
                                    kStateResetMarker,
                                    kBlendDepthWriteFlag,
                                    kSceneShaderWords,
                                    kObjectFogValues,
                                    kMaterialPassFlags,
                                    kSecondSamplerSource,
                                    kMaterialDrawGlobals,
                                    kMaterialClockStep,
                                    kFontWords,
                                    kSpriteBatchWords,
                                    kSharedTextureGlobals,
                                    kStageCombinationTable,
                                    kGlowFlickerWords,
                                    kSamplerTableWords,
                                    kTexturePoolWords,
                                    kSceneWaveState,
                                    kSavedSceneWaveState,
                                    kMaterialAnimationWords,
                                    kCurrentViewInverse,
                                    kClockStopwatchMade,
                                    kScatterGlobals,
                                    kSurfaceScatterWords};

// Tables of the image of which only the first address is known (a table's start is a known
// address, its extent is not): no chosen range may lie inside one, where filling the table would
// overwrite it.
struct KnownTable {
  uint32_t first;
  uint32_t size;
  const char* name;
};
inline constexpr KnownTable kKnownTables[] = {
    {0x8288D6B8, 1000 * 12, "effect heap free ranges"},
    {0x82C44AA0, 50 * 4, "font texture slots"},
    {0x82C44B80, 10 * 4836, "second font table"},
    {0x82C50880, 10 * 4836, "font table"},
    {0x82890598, 5000 * 16, "effect block entries"},
    {0x828A3E18, 0x100000, "effect heap region"},
    {0x82C08FC0, 300 * 208, "effect instances"},
    {0x82C183C0, 50 * 28, "effect kind table"},
    {0x82C18940, 512 * 4, "effect cosine table"},
    {0x82C19140, 50, "effect kind drawn flags"},
    {0x82C19180, 10 * 4, "effect record copy handles"},
    {0x82C19760, 100 * 56, "fade effect list"},
    {0x82C1AD40, 200 * 48, "effect slot records"},
    {0x82C1D2C0, 20 * 32, "screen rectangle entries"},
    {0x82C21D80, 800 * 132, "particle pool"},
};

// Where a chosen range may lie: past the 64 KB the function table serves beyond the code (the
// runtime's own entries) up to the image's end.
inline constexpr uint32_t kDataFirst = vdk::image::kCodeBase + vdk::image::kIndirectRange + 1;
inline constexpr uint32_t kDataEnd = vdk::image::kImageBase + vdk::image::kImageSize;

namespace detail {
constexpr bool RangesLieApartInOrder() {
  uint32_t previous_end = kDataFirst;
  for (const Range& range : kRanges) {
    if (range.size == 0 || range.first < previous_end || range.end() < range.first) return false;
    previous_end = range.end();
  }
  return previous_end <= kDataEnd;
}

constexpr bool RangesCoverNoKnownAddress() {
  for (const Range& range : kRanges) {
    if (known::CoversKnownAddress(range.first, range.end())) return false;
  }
  return true;
}
constexpr bool RangesLieOutsideKnownTables() {
  for (const Range& range : kRanges) {
    for (const KnownTable& table : kKnownTables) {
      if (range.first < table.first + table.size && table.first < range.end()) return false;
    }
  }
  return true;
}
}  // namespace detail
static_assert(detail::RangesLieApartInOrder(),
              "placed ranges lie apart, in address order, in the data past the served code range");
static_assert(detail::RangesCoverNoKnownAddress(),
              "no placed range covers an address the console image is known to use");
static_assert(detail::RangesLieOutsideKnownTables(),
              "no placed range lies inside a table of the console image");

}  // namespace tavo::placed

#endif  // TAVO_PLACED_GLOBALS_H
