// The game-side sound voices, the voice queries and message routing, and the small queries and
// limit-group calls of the API.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/game_voice_records.h"

namespace tavo::sound::api {

using VoicePtr = vdk::GuestPtr<SoundInstanceVoice>;

// ---- Queries and limit groups of the API (no lock taken).

// The object registered under the sound id (1, number), or 0.
uint32_t LookupSoundObjectById(uint32_t number);

// Creates or changes the limit group (id, maximum; both signed): the id, or -3 for a reserved id
// (-1, -2, -3) or no memory. An existing group keeps its plays and takes the new maximum.
// also: SoundOperationTwoArgs, SoundScriptCreateLimitGroup
inline constexpr vdk::guest::Entry<0x821434C0, uint32_t(uint32_t group, uint32_t maximum)>
    kSetSoundLimitGroup;
// Removes the limit group with that id: 1 when there was one, else 0.
// also: SoundOperationOneArg, SoundScriptRemoveLimitGroup
inline constexpr vdk::guest::Entry<0x82143500, uint32_t(uint32_t group)> kRemoveSoundLimitGroup;

// Re-keys the voice (part key, sub id, instance id) of speed mode 0 to the new sub id: 1 when
// one was re-keyed, else 0.
inline constexpr vdk::guest::Entry<0x821435A0, uint32_t(int32_t part_key, int32_t sub_id,
                                                        int32_t instance, int32_t new_sub_id)>
    kSetSoundVoiceSubId;

// Whether the sound with that play id plays on the part (key) of the instance: -1 for the id -2;
// 3 when no instance has the id or the instance has no part with the key; 2 when no voice of
// speed mode 0 of that part plays it; 0 when one does.
// also: GetSoundPlayStatus
inline constexpr vdk::guest::Entry<0x82143618,
                                   int32_t(uint32_t part_key, uint32_t instance, uint32_t id)>
    kIsSoundIdPlaying;
// 1 while the instance registered under the id is still sounding, else 0 (also 0 for no
// instance).
// also: SoundScriptIsInstanceBusy
inline constexpr vdk::guest::Entry<0x82143788, uint32_t(uint32_t instance)> kIsSoundInstancePlaying;

// The part's key, or -1 for no part.
int32_t GetSoundPartKey(uint32_t part);

// ---- The voice: obtain, initialise, update, release, recycle.

// A voice for the object id (-1: none): a recycled one as it is (it keeps its player), or a new
// one constructed for the id; 0 when no memory.
// also: SoundVoiceAcquire
inline constexpr vdk::guest::Entry<0x82145E68, VoicePtr(int32_t object_id)> kObtainSoundVoice;
// Gives the voice its update group, instance, ids and speed mappings (from the event record, or
// unset without one) and its first range record; an attached voice is then updated by force.
inline constexpr vdk::guest::Entry<0x82146258,
                                   void(VoicePtr voice, uint32_t instance, int32_t object_id,
                                        int32_t sub_id, uint32_t event)>
    kSoundVoiceInit;
// The voice's per-frame step (polled in its group's frame, or always when forced): 1 while the
// voice is alive, 0 when it has ended or is lost.
inline constexpr vdk::guest::Entry<0x821460E8, uint8_t(VoicePtr voice, uint32_t force)>
    kSoundVoiceUpdate;
// Deletes the voice's speed parameters and leaves its update group.
// also: SoundVoiceReleaseResources
inline constexpr vdk::guest::Entry<0x821453A8, void(VoicePtr voice)> kSoundVoiceRelease;
// Puts the voice on the free list of its kind: with a game object, or without one.
// also: SoundVoiceRecycle
inline constexpr vdk::guest::Entry<0x821458D0, void(VoicePtr voice)> kRecycleSoundVoice;
// Clears the links, player, parameters and instance, and constructs the callbacks head (the
// free-list heads and every slot's embedded list head are built so).
// also: SoundVoiceBaseConstruct
inline constexpr vdk::guest::Entry<0x821452A8, void(VoicePtr voice)> kSoundVoiceClear;
// Releases the voice and deletes its player and source object; a voice without a player (a list
// head) is left alone.
// also: SoundVoiceDestruct
inline constexpr vdk::guest::Entry<0x82145C28, void(VoicePtr voice)> kSoundVoiceDestroy;

// Removes the node from its list (both its link words cleared).
// also: SoundVoiceUnlink
inline constexpr vdk::guest::Entry<0x82145248, void(VoicePtr node)> kUnlinkListNode;
// Links the node first after the head.
// also: SoundVoicePushFront
inline constexpr vdk::guest::Entry<0x82145280, void(VoicePtr node, VoicePtr head)>
    kLinkListNodeAfter;

// Sends the message to the players' hooks of every node of the voice whose target has the sound
// id (the id's address), and to the queued starts of the voice: true when any took it.
// also: SoundVoiceSetState
inline constexpr vdk::guest::Entry<0x82145820,
                                   uint8_t(VoicePtr voice, uint32_t message, uint32_t id)>
    kSendMessageToMatchingVoices;
inline constexpr auto kSoundVoiceSetState = kSendMessageToMatchingVoices;

// Builds the two free-list heads once and registers their exit routine; ObtainSoundVoice calls
// it before its first use of a list.
void SoundVoiceFreeListsInit();
// The exit routine: destroys and frees every pooled voice of both lists, then the heads.
inline constexpr vdk::guest::Entry<vdk::own::kSoundGameVoiceMethods.Address(3), void()>
    kSoundVoiceFreeListsAtExit;

// Builds the voice (cleared, its player made for the object id).
void SoundVoiceConstruct(VoicePtr voice, int32_t object_id);
void SoundVoiceConstructAndInit(VoicePtr voice, uint32_t instance, int32_t object_id,
                                int32_t sub_id, uint32_t event);
// Stores the object id and makes the player through the start-up objects of the registry; the
// player of a voice without a game object has its text parameter mirrored into the text slots.
void SoundVoiceSetObject(VoicePtr voice, int32_t object_id);
// Position (and with a speed mode, velocity) from the game: 0 when the position is not given.
uint32_t SoundVoicePollMotion(VoicePtr voice);
// The range record from the game (message 1100 on a change): 0 when not given.
uint32_t SoundVoicePollRange(VoicePtr voice);
// Mutes (pause) a voice no listener finds relevant and unmutes (resume) it again: 1 relevant.
uint32_t SoundVoiceCheckRelevance(VoicePtr voice);
// Fills the three-float record of message 1100 from a range record.
void ConvertRangeRecord(uint32_t message_record, uint32_t range_record);

// ---- Voice queries and message routing.

// 1 when a voice plays the target of the sound event record (-1 and 0 are no record), else 0.
uint8_t IsSoundEventPlaying(uint32_t event);
// Whether an object bound to the voice's node of that target (or of that play id) answers the
// playing query; else the fallback answer.
uint8_t VoiceTargetPlaying(VoicePtr voice, uint32_t target);
uint8_t VoiceIdPlaying(VoicePtr voice, uint32_t id);
// The objects bound to the voice's first node with the play id, at most capacity stored: the
// number the hook owner reports (it may exceed the capacity), 0 when no node has the id.
uint32_t QueryVoiceNodesById(VoicePtr voice, uint32_t id, uint32_t array, uint32_t capacity);
// The first nonzero QueryVoiceNodesById over every voice of every instance, else 0.
uint32_t FindVoiceTarget(uint32_t id, uint32_t array, uint32_t capacity);
// Message 1101 to every voice's player.
void BroadcastVoiceMessage1101();
// 1 when the group's count differs from its maximum.
uint32_t LimitGroupHasRoom(uint32_t group);
// 1 when the hook's key equals (key, length): a length below 1 compares pointers.
uint32_t HookKeyEquals(uint32_t hook, uint32_t key, int32_t length);

// The answers when no gathered object answered: whether a queued start holds the target (or the
// play id) for the voice.
inline constexpr vdk::guest::Entry<0x82145600, uint8_t(uint32_t target, VoicePtr voice)>
    kVoiceTargetFallback;
inline constexpr vdk::guest::Entry<0x821456E8, uint8_t(uint32_t id, VoicePtr voice)>
    kVoiceIdFallback;

// Messages 1 stop, 2 pause, 3 resume to the objects bound to the first voice node with the play
// id. The script built-ins reach them through the game's callback tables, so they hold entries of
// kSoundGameVoiceMethods: 0 stop, 1 pause, 2 resume.
inline constexpr vdk::guest::Entry<vdk::own::kSoundGameVoiceMethods.Address(0), void(uint32_t id)>
    kStopSoundsById;
inline constexpr vdk::guest::Entry<vdk::own::kSoundGameVoiceMethods.Address(1), void(uint32_t id)>
    kPauseSoundsById;
inline constexpr vdk::guest::Entry<vdk::own::kSoundGameVoiceMethods.Address(2), void(uint32_t id)>
    kResumeSoundsById;

// ---- Players of voices, as the voices and the bank removal drive them.

// The hook owner a voice's player contains (its slot 7: nonzero low byte while it has work).
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(2),
                                   uint32_t(uint32_t player)>
    kSoundPlayerHookOwner;
// Delivers (message, argument) to every hook of the owner whose key matches: a key length below
// 1 compares the key as a pointer, otherwise its first `length` bytes.
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(3),
                                   void(uint32_t owner, uint32_t message, uint32_t argument,
                                        uint32_t key, int32_t length)>
    kDispatchHookMessage;
// The player's per-frame step (its hook owner's step; a pending apply run and cleared).
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(4), void(uint32_t player)>
    kSoundPlayerFlush;

// The player's methods the voice calls: messages, set position, and the two parameter inputs'
// attach and detach; the hook owner's busy query and gather (key, length, array, capacity).
inline constexpr vdk::guest::Method<1, void(uint32_t object, uint32_t message, uint32_t argument)>
    kSoundObjectMessage;
inline constexpr vdk::guest::Method<2, void(uint32_t player, float x, float y, float z)>
    kSoundPlayerSetPosition;
inline constexpr vdk::guest::Method<3, void(uint32_t input, uint32_t object, float weight)>
    kSoundInputAttach;
inline constexpr vdk::guest::Method<4, void(uint32_t input, uint32_t object)> kSoundInputDetach;
inline constexpr vdk::guest::Method<7, uint32_t(uint32_t owner)> kSoundHookOwnerBusy;
inline constexpr vdk::guest::Method<8, uint32_t(uint32_t owner, uint32_t key, int32_t length,
                                                uint32_t array, uint32_t capacity)>
    kSoundHookOwnerGather;

}  // namespace tavo::sound::api
