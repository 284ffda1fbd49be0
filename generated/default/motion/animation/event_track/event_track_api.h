// The event track: its playback state, the controls through which scripts, the object layer and
// the level steps start, stop and configure it, its work buffer, and the list of scene nodes its
// records address by index.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "motion/animation/event_track/event_track_records.h"

namespace tavo::motion::animation {

// The playback state words are the event track's globals of animation_records.h
// (kEventTrackStreamStart ... kEventTrackStartClock); the stream's end is kEventTrackStreamEnd.

// True when the bytes from address lie wholly inside the loaded stream (from its start to
// kEventTrackStreamEnd); every record is checked so before it is read.
inline bool StreamHolds(uint32_t address, uint32_t bytes) {
  const uint32_t start = *kEventTrackStreamStart;
  const uint32_t end = *kEventTrackStreamEnd;
  return start != 0 && address >= start && address <= end && bytes <= end - address;
}

// ---- Controls ------------------------------------------------------------------------------------
// Playing after the delay in frames (0: at once). Also SetTrackPlayerState.
inline constexpr vdk::guest::Entry<0x82114918, void(uint32_t delay)> kStartEventTrack;
inline constexpr auto& kSetTrackPlayerState = kStartEventTrack;
inline constexpr auto& kStartReplay = kStartEventTrack;
// Cursor at the stream start, counters 0, start clock now; a track without a stream (no work
// buffer, or nothing loaded into it) is refused and playback stops. Also ResetReplayCursor.
inline constexpr vdk::guest::Entry<0x821148D8, void()> kBeginEventTrackPlayback;
inline constexpr auto& kResetReplayCursor = kBeginEventTrackPlayback;
// Stopped; quits the game when the quit-on-end flag is 1; then the level teardown step.
inline constexpr vdk::guest::Entry<0x82114DE8, void()> kStopEventTrack;
// Quit-on-end flag 0, engine mode 2.
inline constexpr vdk::guest::Entry<0x82114A90, void()> kQuitFromEventTrack;
// The track name (at most 31 characters are kept) and the name-set flag. Also
// SetTrackReturnName.
inline constexpr vdk::guest::Entry<0x82114AA8, void(uint32_t name)> kSetEventTrackName;
inline constexpr auto& kSetTrackReturnName = kSetEventTrackName;
// The skippable word. Also SetTrackWord.
inline constexpr vdk::guest::Entry<0x82114B30, void(uint32_t word)> kSetEventTrackSkippable;
inline constexpr auto& kSetTrackWord = kSetEventTrackSkippable;
// The pending level name (at most 19 characters). Also SetTrackLevelName.
inline constexpr vdk::guest::Entry<0x82114B40, void(uint32_t name)> kSetEventTrackNextLevel;
inline constexpr auto& kSetTrackLevelName = kSetEventTrackNextLevel;
// Slot table word slot = value; a slot of 32 or more raises the guest trap and writes nothing.
// Also SetReplayClipSlot.
inline constexpr vdk::guest::Entry<0x82114BA8, void(uint32_t value, uint32_t slot)>
    kSetEventTrackSlot;
inline constexpr auto& kSetReplayClipSlot = kSetEventTrackSlot;
// Slot table word slot; a slot of 32 or more raises the guest trap and gives 0.
uint32_t EventTrackSlot(uint32_t slot);
inline uint32_t ReplayClipByIndex(uint32_t slot) { return EventTrackSlot(slot); }
inline constexpr vdk::guest::Entry<0x82114BC8, void()> kEventTrackNoOp;
// A new 2,048,000-byte work buffer (second channel) as the stream, empty until filled; the
// pending level name emptied.
inline constexpr vdk::guest::Entry<0x82114888, void()> kAllocateWorkBuffer;
// Builds the track's file path from the level's name and the given name and keeps nothing.
// Also BuildReplayFileName.
inline constexpr vdk::guest::Entry<0x821149F0, void(uint32_t name)> kComposeTrackPath;
inline constexpr auto& kBuildReplayFileName = kComposeTrackPath;
// When a track name is set (the name-set flag), builds its path and clears the flag; the
// level-load step calls it for each level, after the level-data loader. Also AnimationPostLoad.
inline constexpr vdk::guest::Entry<0x82114AE0, void()> kApplyPendingReplayName;
void ApplyPendingReplayName();
// Clears the per-frame flag of the player's state (kEventTrackFrameFlag); the frame step calls it
// once a frame. Also ResetFrameWordsB.
inline constexpr vdk::guest::Entry<0x82114940, void()> kClearReplayFrameFlag;

// ---- The node list ----------------------------------------------------------------------------
inline constexpr vdk::guest::Entry<0x82114BD0, void()> kCreateTrackNodeList;
// Head pointer 0 (the entries are not freed).
inline constexpr vdk::guest::Entry<0x82114E28, void()> kClearTrackNodeList;
// The level steps' call of ClearTrackNodeList. Also AnimationTeardownB.
inline constexpr vdk::guest::Entry<0x82114E38, void()> kForgetTrackNodeList;
inline constexpr auto& kAnimationTeardownB = kForgetTrackNodeList;
// A new zero-filled 72-byte entry from the first channel in memory phase 1.
inline constexpr vdk::guest::Entry<0x82114C18, uint32_t()> kAllocTrackNodeEntry;
// Appends an entry for the scene node unless it is listed. Also InitSlotNodeAnimation.
inline constexpr vdk::guest::Entry<0x82117A98, void(uint32_t node)> kRegisterTrackNode;
inline constexpr auto& kInitSlotNodeAnimation = kRegisterTrackNode;
// The node's 0-based index in the list, 0xFFFFFFFF when absent.
inline constexpr vdk::guest::Entry<0x82114CB0, uint32_t(uint32_t node)> kFindTrackNodeIndex;
// The node's entry, 0 when absent; the entry keeps the node's tracked values. Also
// FindReplayTrack.
inline constexpr vdk::guest::Entry<0x82114D08, uint32_t(uint32_t node)> kFindTrackNodeEntry;
inline constexpr auto& kFindReplayTrack = kFindTrackNodeEntry;
// Node index base = the list's count. Also PrepareLevelAnimation.
inline constexpr vdk::guest::Entry<0x82114C98, void()> kMarkTrackNodeBase;
inline constexpr auto& kPrepareLevelAnimation = kMarkTrackNodeBase;
// The index of the main object's node, and of view slot 0's object.
inline constexpr vdk::guest::Entry<0x82114D98, uint32_t()> kFindMainObjectTrackIndex;
inline constexpr vdk::guest::Entry<0x82114DC0, uint32_t()> kFindViewObjectTrackIndex;
inline constexpr uint32_t kNoTrackIndex = 0xFFFFFFFF;

// The scene node of entry index of the list (counted from the first entry), or 0 when the list
// has no such entry (no list, the end, or an entry linked to itself before it). Records that
// address a node beyond the list are skipped by their readers.
uint32_t TrackNodeAt(uint32_t index);
// Walks stop after this many entries (the index counter is 16 bits wide).
inline constexpr uint32_t kMaxTrackNodeWalk = 0xFFFF;

}  // namespace tavo::motion::animation
