// The object layer's side of sound and its start-up services: the sound-source callbacks the
// sound engine asks, the subtitles (captions) of voices, the named-values file, the sequence table
// and the layer's start-up and release hooks.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_services_records.h"
#include "engine/objects/objects_sound_records.h"

namespace tavo::engine::objects {

using vdk::guest::Entry;
using vdk::guest::EntrySet;
using WordOut = vdk::GuestPtr<vdk::be_u32>;

// ---- Sound-source callbacks (the sound engine's slots 0 to 14) ---------------------------------

// The nearest node at or above the node whose owner kind is 2 (a game object), else 0; 0 and -1
// have none. Also FindObjectNode.
inline constexpr Entry<0x8212F8B8, uint32_t(uint32_t node)> kFindOwnerObjectNode;
uint32_t FindOwnerObjectNode(uint32_t node);

// Constant answers. 0: the fixed sets' slots 0 to 5 (also AnswerZeroFixed), slot 6 of every set
// (AnswerZeroA) and slot 8 of the fixed sets (AnswerZeroB); 1: slot 9 (AnswerOne) and slot 12
// (AnswerOneB) of the fixed sets.
inline constexpr Entry<0x8212F818, uint32_t()> kSoundQueryNone;
inline constexpr Entry<0x8212F820, uint32_t()> kAnswerZeroA;
inline constexpr Entry<0x8212F858, uint32_t()> kAnswerZeroB;
inline constexpr EntrySet<kSoundQueryNone, kAnswerZeroA, kAnswerZeroB> kSoundQueryNones;
inline constexpr Entry<0x8212F890, uint32_t()> kSoundQueryTrue;
inline constexpr Entry<0x8212F860, uint32_t()> kAnswerOne;
inline constexpr EntrySet<kSoundQueryTrue, kAnswerOne> kSoundQueryTrues;
// W1 = 0x10000, W2 = W3 = 0x400000 (each when given).
inline constexpr Entry<0x8212F828, void(uint32_t source, uint32_t unused, WordOut w1, WordOut w2,
                                        WordOut w3)>
    kGetFixedMotionValues;
// The zero vector (also GetZeroVector) and the zero pair (ClearPairFixed); 0 for a null out.
inline constexpr Entry<0x8212F868, uint32_t(uint32_t a, uint32_t b, VectorOut out)>
    kSoundQueryZeroVector;
inline constexpr Entry<0x8212F898, uint32_t(uint32_t a, uint32_t b, WordOut out)>
    kSoundQueryZeroPair;

// The position (global translation) or velocity (motion record +0x3C) of the owner object of
// second when it has one, else of source's; 1, or 0 (out untouched) without owner or data.
inline constexpr Entry<0x8212F8F8, uint32_t(uint32_t source, uint32_t second, VectorOut out)>
    kGetSourcePosition;
// Also GetSourceVelocity.
inline constexpr Entry<0x8212F998, uint32_t(uint32_t source, uint32_t second, VectorOut out)>
    kQueryOwnerVelocity;
// One component of those, times the image's query scale, saturated to an integer.
inline constexpr Entry<0x8212FA58, int32_t(uint32_t source)> kGetSourcePositionXi;
inline constexpr Entry<0x8212FAA8, int32_t(uint32_t source)> kGetSourcePositionYi;
inline constexpr Entry<0x8212FAF8, int32_t(uint32_t source)> kGetSourcePositionZi;
// Also GetSourceVelocityXi.
inline constexpr Entry<0x8212FB48, int32_t(uint32_t source)> kSoundQueryVelocityXInt;
inline constexpr Entry<0x8212FB98, int32_t(uint32_t source)> kGetSourceVelocityYi;
inline constexpr Entry<0x8212FBE8, int32_t(uint32_t source)> kGetSourceVelocityZi;
// W1 = the owner's speed scaled and bounded (51 to 102400), W2 = W3 = 0x10000; all 0 without
// owner.
inline constexpr Entry<0x8212FC38, void(uint32_t source, uint32_t unused, WordOut w1, WordOut w2,
                                        WordOut w3)>
    kGetSourceMotionValues;
// The material id of the surface the owner's motion touches (kind 1 only), else 0. Also
// GetSourceAuxIndex.
inline constexpr Entry<0x8212FDB0, int32_t(uint32_t source, int32_t kind)>
    kSoundQueryGroundMaterial;
// 0 only when the listener's sector (the object of the emitter key) has a hearing entry for the
// source's sector whose flag is 0.
inline constexpr Entry<0x8212FEB8, uint32_t(uint32_t source, uint32_t key)> kIsSourceAudibleFrom;
inline constexpr Entry<0x8212FFD0, uint32_t(uint32_t source, uint32_t unused, uint32_t key)>
    kIsSourceAudibleFromThird;
// The owner's sound-source record (or the engine's default); 0 without owner.
inline constexpr Entry<0x8212FFD8, uint32_t(uint32_t source, vdk::GuestPtr<SoundRecord> out)>
    kCopySourceSoundRecord;
// Also CopySourceSoundRecordThird.
inline constexpr Entry<0x82130060, uint32_t(uint32_t source, uint32_t word,
                                            vdk::GuestPtr<SoundRecord> out)>
    kSoundQuerySoundRecord;
// Texts describing the source, bounded by size.
inline constexpr Entry<0x82130068, uint32_t(uint32_t source, uint32_t unused, uint32_t buffer,
                                            uint32_t size)>
    kDescribeObjectSourceA;
inline constexpr Entry<0x82130208, uint32_t(uint32_t source, uint32_t unused, uint32_t buffer,
                                            uint32_t size)>
    kDescribeObjectSourceB;
inline constexpr Entry<0x821302F8, uint32_t(int32_t source, uint32_t unused, uint32_t buffer,
                                            uint32_t size)>
    kDescribeFixedSourceA;
inline constexpr Entry<0x82130330, uint32_t(int32_t source, uint32_t unused, uint32_t buffer,
                                            uint32_t size)>
    kDescribeFixedSourceB;

// Registers the five sets with the sound engine (ids, handles, volume 127) and clears the global
// slots; returns 1.
inline constexpr Entry<0x82130368, uint32_t()> kRegisterSoundCallbackSets;

// ---- Subtitles ---------------------------------------------------------------------------------

// Also SwapHalfBytes.
inline constexpr Entry<0x8212E1F0, void(vdk::GuestPtr<vdk::be_u16> value)> kSwapU16InPlace;
inline constexpr Entry<0x8212E1C8, void(vdk::GuestPtr<vdk::be_u32> value)> kSwapWordBytes;
// Adds the name with its text id to the subtitle name table (made on the first call). Also
// StoreNamedValue.
inline constexpr Entry<0x8212E208, void(uint32_t name, uint32_t id)> kRegisterSubtitleEntry;
inline constexpr Entry<0x8212E260, uint32_t(uint32_t name)> kIsStickySubtitleName;
// 1 when the shown subtitle's name is the image's ending name (also MessageTextIsConstant).
inline constexpr Entry<0x8212E708, uint32_t()> kIsEndingSubtitleName;
// The cue category of a voice name: 0 to 5, 7, or -1 (also CaptionTimelineForName).
inline constexpr Entry<0x8212E748, int32_t(uint32_t name)> kClassifySubtitleCue;
// Starts a cue: stage 0, start now; 1 when the subtitle is to be shown at once (also
// ArmCaptionTimeline).
inline constexpr Entry<0x8212EA28, uint32_t(int32_t category)> kStartSubtitleCue;
// The cue handlers of categories 0, 1 and 2 (also CaptionTimelineStep0 to 2), 3, 4 and 7.
inline constexpr Entry<0x8212EC70, void(uint32_t elapsed)> kHandleSubtitleCue0;
inline constexpr Entry<0x8212ED80, void(uint32_t elapsed)> kHandleSubtitleCue1;
inline constexpr Entry<0x8212ED18, void(uint32_t elapsed)> kHandleSubtitleCue2;
inline constexpr Entry<0x8212EE68, void(uint32_t elapsed)> kRunCueCategory3;
inline constexpr Entry<0x8212EED0, void(uint32_t elapsed)> kRunCueCategory4;
inline constexpr Entry<0x8212F4B0, void(uint32_t elapsed)> kRunCueCategory7;
// Also RunCaptionTimelineStep.
inline constexpr Entry<0x8212F100, void(uint32_t category, uint32_t elapsed)> kRunSubtitleCue;
inline constexpr Entry<0x8212F150, void()> kUpdateSubtitles;
// Also ShowCaption.
inline constexpr Entry<0x8212F250, uint32_t(uint32_t name, uint32_t entry)> kShowSubtitle;
// Also StartSoundCaption.
inline constexpr Entry<0x8212F378, uint32_t(uint32_t name)> kStartSubtitleForSound;
inline constexpr Entry<0x8212F450, void()> kEndSubtitleVoice;

// ---- The named-values file -----------------------------------------------------------------------

// Also LoadSubtitleTable.
inline constexpr Entry<0x8212EB50, void()> kLoadNamedValues;
inline constexpr Entry<0x8212EAA0, void()> kResetNamedValuesFile;

// ---- Sequences (named attachment lists) -----------------------------------------------------------

inline constexpr Entry<0x82131838, void()> kCreateSequenceTable;
inline constexpr Entry<0x821318A8, void()> kForgetSequenceTable;
inline constexpr Entry<0x82131A48, uint32_t()> kGetFirstSequence;
inline constexpr Entry<0x82131CB0, int32_t(uint32_t sequence)> kGetSequenceIndex;
inline constexpr Entry<0x82131CE8, uint32_t(int32_t index)> kGetSequenceByIndex;
inline constexpr Entry<0x821316D8, void(vdk::GuestPtr<AttachmentRecord> actor)>
    kFreeSequenceActor;

// ---- Start-up and release hooks ------------------------------------------------------------------

inline constexpr Entry<0x821307D8, void()> kResetSoundSupportRecord;
inline constexpr Entry<0x82130868, void()> kRegisterObjectErrorRecords;
inline constexpr Entry<0x821308A8, void()> kInitVariantRecord;
inline constexpr Entry<0x821308E0, uint32_t(uint32_t text)> kHasVariantPrefix;
inline constexpr Entry<0x82130918, uint32_t(uint32_t text)> kMatchesVariantCode;
inline constexpr Entry<0x82130A40, void()> kReleaseLevelChannelPair1;
inline constexpr Entry<0x82130A70, void()> kReleaseLevelLoadState;
inline constexpr Entry<0x8212C500, void()> kCreateScratchShapes;

// ---- Pool-set activation and the record accessors of the image's callback tables -----------------

inline constexpr Entry<0x82129D10, void(uint32_t set)> kActivatePoolSet;
inline constexpr Entry<0x8212A4E0, void(uint32_t record, float value)> kStoreFloatAt72;
// An empty callback start-up calls (a member of the empty routines, accessors/).
inline constexpr Entry<0x8212BB10, void()> kEmptyCallbackA;

// ---- The audio library's processing-pass hook ---------------------------------------------------

// Runs on the audio library's processing thread at the start of each pass of a voice that
// forwards pass starts: reads the game clock (the performance counter) into
// kAudioPassClockReading. Neither argument is read.
void GameAudioPassHook(uint32_t callback, uint32_t bytes_required);

}  // namespace tavo::engine::objects
