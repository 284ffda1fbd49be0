// Guest addresses of our own: the one table of entry addresses the runtime layer gives to host
// routines whose address the game must find in guest memory (the graphics device's state setter
// and getter tables, the online framework's class methods, the audio layer's engine and voice
// methods).
//
// The range is the 64 KB that the function table serves past the end of the recompiled code:
// code ends at 0x820E0000 + 0x7425E4 = 0x828225E4 and the table serves targets up to
// 0x820E0000 + 0x7525E3 = 0x828325E3. No recompiled function lies there, so a registration in it
// never meets one of the game's. Every block below is listed once, in address order; a new user
// takes the next free block and adds its row here (docs/platform/own-entries.md).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/ppc/image.h>

namespace vdk::own {

inline constexpr uint32_t kRangeFirst = image::kCodeBase + image::kCodeSize;  // 0x828225E4
inline constexpr uint32_t kRangeEnd = image::kCodeBase + image::kIndirectRange + 1;
static_assert(kRangeFirst == 0x828225E4 && kRangeEnd == 0x828325E4);

// A block of consecutive 4-byte entries: count addresses from first.
struct Block {
  uint32_t first;
  uint32_t count;

  constexpr uint32_t Address(uint32_t index) const { return first + 4 * index; }
  constexpr uint32_t end() const { return first + 4 * count; }
  constexpr bool Contains(uint32_t address) const {
    return address >= first && address < end() && (address & 3) == 0;
  }
};

// Graphics device: one setter and one getter per render-state code (codes 0 to 400 in steps of
// 4) and per sampler-state code (0 to 76 in steps of 4).
inline constexpr Block kRenderStateSetters{0x82822600, 101};
inline constexpr Block kRenderStateGetters{0x82822800, 101};
inline constexpr Block kSamplerStateSetters{0x82822A00, 20};
inline constexpr Block kSamplerStateGetters{0x82822A80, 20};
// The game's default material-reference callbacks (create, free, copy), whose addresses the
// start-up stores in guest memory and the console image does not name.
inline constexpr Block kMaterialRefDefaults{0x82823000, 3};
// The renderer's render-parameter slot callbacks (apply, extra upload, flagged upload, true),
// whose addresses each slot pass stores in the callback table it hands on.
inline constexpr Block kDrawParamSlotCallbacks{0x82823100, 4};
// The mesh emitter classes' deleting destructors (the emitter base's, the mesh emitter's), whose
// one-slot method tables the emitters' construction writes (generated/default/render/parameters/).
inline constexpr Block kMeshEmitterMethods{0x82823200, 2};
// The stream, parameter and build methods of the render mesh classes whose tables the image does
// not reveal: write, read, parameters and build of level 15, then of level 31
// (generated/default/resource/mesh/).
inline constexpr Block kPlacedMeshClassMethods{0x82823110, 8};
// The vertex-shader constant uploads whose addresses the draw techniques and the draw entries
// hold (generated/default/resource/mesh/vertex_constants/vertex_constants_api.h).
inline constexpr Block kVertexConstantUploads{0x82823400, 12};
// The online framework's class methods: the framework's functions have no entry in the image, and
// its objects' method tables (built in guest memory) hold these addresses. Split per framework
// subsystem in generated/default/online/online_methods.h.
inline constexpr Block kOnlineFrameworkMethods{0x82824000, 12288};
// The audio layer's methods: the engine's 16 slots, then the voices' 29 slots (the mastering
// voice's table holds the first 19), then XAudio2Create (runtime/src/audio/xaudio2_entries.cpp).
inline constexpr Block kAudioMethods{0x82830000, 46};
// The renderer's background render thread's start routine, which the thread creation is given.
inline constexpr Block kRenderThreadEntries{0x82830100, 1};
// The render mesh classes' methods whose tables the image does not reveal: the group answers of
// levels 7, 15 and 31, then their deleting destructors (generated/default/render/resources/).
inline constexpr Block kRenderMeshMethods{0x82830110, 6};
// The debug menu's page handlers (root, mode, flags, level list, selector, spare), whose
// addresses the menu levels hold (generated/default/render/scene_driver/debug_menu/).
inline constexpr Block kDebugMenuHandlers{0x82830128, 6};
// The routine a draw technique stores for parts drawn as another object's attachment, the draw
// through that object's material, whose entry the image does not name
// (generated/default/resource/mesh/draw_techniques/draw_techniques_api.h).
inline constexpr Block kDrawTechniqueRoutines{0x82830140, 1};
// The exit-time destructors of the sound framework's first-use statics (the message-table
// registry, the descriptor of the class with messages 1100 and 1101), which it hands to atexit
// (generated/default/sound/framework/).
inline constexpr Block kSoundFrameworkExitRoutines{0x82830180, 2};
// The sound back end's callback object of the audio library (its seven slots) and the sound
// voice classes' four slots (generated/default/sound/backend/).
inline constexpr Block kSoundBackendMethods{0x82830188, 11};
// The sound back end's mixer thread start routine (generated/default/sound/backend/).
inline constexpr Block kSoundMixerThreadEntries{0x828301C0, 1};
// The sound back end's buffered stream: the buffer's class-table operations, its data-source
// face's read and the base data source's empty read (generated/default/sound/backend/).
inline constexpr Block kSoundStreamBufferMethods{0x82830200, 8};
// The cued source player's class operations that its own method tables hold
// (generated/default/sound/playback/player/source_players.cpp).
inline constexpr Block kCuedSourcePlayerMethods{0x82830220, 3};
// The sound script interpreter and the typed values (generated/default/sound/script/ and
// sound/values/): one block per topic group for the class operations their method tables hold and
// for the instruction handlers that the handler table names.
inline constexpr Block kSoundScriptArgumentMethods{0x82830240, 32};
inline constexpr Block kSoundScriptInstanceMethods{0x828302C0, 64};
inline constexpr Block kSoundScriptHandlers{0x828303C0, 128};
inline constexpr Block kSoundScriptOperatorHandlers{0x828305C0, 96};
inline constexpr Block kSoundScriptBuiltinMethods{0x82830740, 16};
inline constexpr Block kSoundValueTypeMethods{0x82830780, 96};
inline constexpr Block kSoundValueObjectMethods{0x82830900, 48};
// The sound database, banks and bank lists and the stored data objects
// (generated/default/sound/data/ and sound/objects/): one block per topic group for the class
// operations their method tables hold.
inline constexpr Block kSoundDatabaseMethods{0x828309C0, 32};
inline constexpr Block kSoundPreloadMethods{0x82830A40, 16};
inline constexpr Block kSoundBankMethods{0x82830A80, 32};
inline constexpr Block kSoundBankListMethods{0x82830B00, 16};
inline constexpr Block kSoundAssetMethods{0x82830B40, 48};
inline constexpr Block kSoundSelectorMethods{0x82830C00, 64};
inline constexpr Block kSoundTemplateMethods{0x82830D00, 64};
// The game-facing sound API and the objects that play (generated/default/sound/api/ and
// sound/playback/): one block per topic group for the class operations their method tables hold.
inline constexpr Block kSoundEngineStartMethods{0x82830E00, 64};
inline constexpr Block kSoundPlayMethods{0x82830F00, 64};
inline constexpr Block kSoundGameVoiceMethods{0x82831000, 64};
inline constexpr Block kSoundInstanceMethods{0x82831100, 64};
inline constexpr Block kSoundStartQueueMethods{0x82831200, 64};
inline constexpr Block kSoundParameterMethods{0x82831300, 64};
inline constexpr Block kSoundListenerMethods{0x82831400, 64};
inline constexpr Block kSoundEmitterMethods{0x82831500, 64};
// The platform services' classes, whose method tables the image does not reveal: the callables
// and the tasks (128), the platform object and its members, the sign-in and notification code,
// the save content storage, the statistics and the achievements (generated/default/frontend/services/).
inline constexpr Block kPlatformTaskMethods{0x82831600, 128};
inline constexpr Block kPlatformObjectMethods{0x82831800, 64};
inline constexpr Block kSignInMethods{0x82831900, 64};
inline constexpr Block kSaveContentMethods{0x82831A00, 64};
inline constexpr Block kStatsMethods{0x82831B00, 64};
inline constexpr Block kAchievementMethods{0x82831C00, 64};
// The front end's own routines a guest thread or callback starts at: entry 0 is the storage
// dialog worker's thread routine (generated/default/frontend/menus/).
inline constexpr Block kFrontEndEntries{0x82831D00, 16};
// C runtime routines whose address the game stores in guest memory where the image's own is not
// known: entry 0 is strchr (generated/default/platform/crt_bindings.cpp).
inline constexpr Block kCrtRoutines{0x82831D40, 1};
// Script procedures whose procedure-table index only the console image holds: an entry of our own
// each, which a game image's procedure table names at the index it chooses; entry 0 is the rig
// restart procedure (generated/default/script/view_control/rig_procedures.cpp).
inline constexpr Block kScriptProcedures{0x82831D50, 1};
// Free for the next user: from 0x82831D60 to the end of the range (0x82830144 to 0x8283017F,
// 0x828301B4 to 0x828301BF, 0x828301C4 to 0x828301FF and 0x8283022C to 0x8283023F too).
inline constexpr uint32_t kNextFree = 0x82831D60;

inline constexpr Block kBlocks[] = {kRenderStateSetters,
                                    kRenderStateGetters,
                                    kSamplerStateSetters,
                                    kSamplerStateGetters,
                                    kMaterialRefDefaults,
                                    kDrawParamSlotCallbacks,
                                    kPlacedMeshClassMethods,
                                    kMeshEmitterMethods,
                                    kVertexConstantUploads,
                                    kOnlineFrameworkMethods,
                                    kAudioMethods,
                                    kRenderThreadEntries,
                                    kRenderMeshMethods,
                                    kDebugMenuHandlers,
                                    kDrawTechniqueRoutines,
                                    kSoundFrameworkExitRoutines,
                                    kSoundBackendMethods,
                                    kSoundMixerThreadEntries,
                                    kSoundStreamBufferMethods,
                                    kCuedSourcePlayerMethods,
                                    kSoundScriptArgumentMethods,
                                    kSoundScriptInstanceMethods,
                                    kSoundScriptHandlers,
                                    kSoundScriptOperatorHandlers,
                                    kSoundScriptBuiltinMethods,
                                    kSoundValueTypeMethods,
                                    kSoundValueObjectMethods,
                                    kSoundDatabaseMethods,
                                    kSoundPreloadMethods,
                                    kSoundBankMethods,
                                    kSoundBankListMethods,
                                    kSoundAssetMethods,
                                    kSoundSelectorMethods,
                                    kSoundTemplateMethods,
                                    kSoundEngineStartMethods,
                                    kSoundPlayMethods,
                                    kSoundGameVoiceMethods,
                                    kSoundInstanceMethods,
                                    kSoundStartQueueMethods,
                                    kSoundParameterMethods,
                                    kSoundListenerMethods,
                                    kSoundEmitterMethods,
                                    kPlatformTaskMethods,
                                    kPlatformObjectMethods,
                                    kSignInMethods,
                                    kSaveContentMethods,
                                    kStatsMethods,
                                    kAchievementMethods,
                                    kFrontEndEntries,
                                    kCrtRoutines,
                                    kScriptProcedures};

namespace detail {
constexpr bool BlocksAreOrderedAndInRange() {
  uint32_t previous_end = kRangeFirst;
  for (const Block& block : kBlocks) {
    if (block.first < previous_end || (block.first & 3) != 0 || block.count == 0) return false;
    if (!guest::IsServedEntry(block.first) || !guest::IsServedEntry(block.end() - 4)) return false;
    previous_end = block.end();
  }
  return previous_end <= kNextFree && kNextFree < kRangeEnd;
}
}  // namespace detail
static_assert(detail::BlocksAreOrderedAndInRange(),
              "own entry blocks lie in order, apart, inside the range the function table serves");

}  // namespace vdk::own
