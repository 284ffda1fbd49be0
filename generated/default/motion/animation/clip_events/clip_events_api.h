// Clip events: the events an animation clip carries at its frames (a sound, a word stored into a
// record of the object, an action mark with a channel node's transform), the per-event skip
// counters of the object's current clip and of its started tracks, and the routines that fire
// them as the position passes, when a pass ends, and when a clip or a track stops.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// ---- Entries

// Sets up the object's per-event counters for its current clip (from each event's initial skip
// count) and its event cursor from the start frame and the playing direction.
inline constexpr vdk::guest::Entry<0x8213E8F0, void(uint32_t node, uint32_t start_frame)>
    kStartClipEvents;
// Performs one event for the object node by its kind (0 sound, 2 store word, 3 action mark). Also
// FireAnimationEvent.
inline constexpr vdk::guest::Entry<0x8213EAB0, void(uint32_t event, uint32_t direction,
                                                    uint32_t node)>
    kFireClipEvent;
inline constexpr auto& kFireAnimationEvent = kFireClipEvent;
// The position wrapped: passes the events the pass left in the playing direction and rewinds the
// cursor. Also PassClipEndEvents.
inline constexpr vdk::guest::Entry<0x8213F4C0, void(uint32_t node)> kFlushClipEvents;
inline constexpr auto& kPassClipEndEvents = kFlushClipEvents;
// A track entry stops: its stop events (initial skip count 255) fire, its counters are freed.
// Also NotifyAnimationEventRemoved and TrackEntryStopped.
inline constexpr vdk::guest::Entry<0x8213EDF0, void(uint32_t node, uint32_t entry)>
    kStopClipEvents;
inline constexpr auto& kNotifyAnimationEventRemoved = kStopClipEvents;
inline constexpr auto& kTrackEntryStopped = kStopClipEvents;
// A track entry starts or restarts: its counters are made from its clip's events and its cursor
// rewound. Also NotifyAnimationEventStarted and CreateTrackEventCountdowns.
inline constexpr vdk::guest::Entry<0x8213ECB8, void(uint32_t node, uint32_t entry)>
    kTrackEntryStarted;
inline constexpr auto& kNotifyAnimationEventStarted = kTrackEntryStarted;
inline constexpr auto& kCreateTrackEventCountdowns = kTrackEntryStarted;
// The three floats of the list entry with the key into out (1); an absent key gives (1, 1, 1) and
// 1, except key 50, which resets the sound name matching and gives 0. Also LookupSoundShape.
inline constexpr vdk::guest::Entry<0x8213F658, uint32_t(uint32_t out, int8_t key, uint32_t list)>
    kFindKeyedVector;
inline constexpr auto& kLookupSoundShape = kFindKeyedVector;

// Accessors. The clip's first event (0: none; also GetClipEventList).
inline constexpr vdk::guest::Entry<0x8213C170, uint32_t(uint32_t clip)> kGetClipEventRun;
inline constexpr auto& kGetClipEventList = kGetClipEventRun;
// Fields of an event's description: kind, value (also GetEventIdentity), initial skip count
// (also GetEventInitialCountdown) and reload count (also GetEventReloadCountdown).
inline constexpr vdk::guest::Entry<0x8213E878, uint8_t(uint32_t event)> kGetEventKind;
inline constexpr vdk::guest::Entry<0x8213E888, uint32_t(uint32_t event)> kGetEventValue;
inline constexpr auto& kGetEventIdentity = kGetEventValue;
inline constexpr vdk::guest::Entry<0x8213E898, uint8_t(uint32_t event)> kGetEventSkipCount;
inline constexpr auto& kGetEventInitialCountdown = kGetEventSkipCount;
inline constexpr vdk::guest::Entry<0x8213E8A8, uint8_t(uint32_t event)> kGetEventReloadCount;
inline constexpr auto& kGetEventReloadCountdown = kGetEventReloadCount;
// The animation state's event cursor, read and set (its low byte).
inline constexpr vdk::guest::Entry<0x8213E7F0, uint8_t(uint32_t state)> kGetEventCursor;
inline constexpr vdk::guest::Entry<0x8213E7F8, void(uint32_t state, uint32_t value)>
    kSetEventCursor;
// Adds the delta's low byte to counter index of the state's counters (modulo 256).
inline constexpr vdk::guest::Entry<0x8213E860, void(uint32_t state, uint32_t index,
                                                    uint32_t delta)>
    kAddToEventCounter;
// The u16 +238 of the object node's animation state.
inline constexpr vdk::guest::Entry<0x8213ECA8, uint16_t(uint32_t node)> kGetAnimationStateTag;
// A record's word +4 (an event's second word: also GetEventSecondWord) and word +36.
inline constexpr vdk::guest::Entry<0x8213D850, uint32_t(uint32_t record)> kGetWordAt4;
inline constexpr auto& kGetEventSecondWord = kGetWordAt4;
inline constexpr vdk::guest::Entry<0x8213E8E8, uint32_t(uint32_t record)> kGetWordAt36;

// ---- Functions without an entry

// The track entry's events its position (+32) has reached, each passed once.
void UpdateTrackEvents(uint32_t node, uint32_t entry);
// Passes every event of the track entry from its cursor on, whatever the time, and rewinds it.
void FlushTrackEvents(uint32_t node, uint32_t entry);
// The current clip's events the position has reached, in the playing direction.
void UpdatePlayerEvents(uint32_t node);
// The current clip is left: its exit events (initial skip count 255) fire, except, when
// check_next is non-zero, those the next clip has among its leading exit events; then the cursor
// is rewound and the counters freed.
void FireClipExitEvents(uint32_t node, uint32_t next_clip, uint32_t check_next);
// The player's cursor moved by n (modulo 256); its counters allocated (n bytes, second channel);
// its counter i.
void AdvancePlayerEventCursor(uint32_t state, uint32_t n);
uint32_t AllocPlayerEventCountdowns(uint32_t state, uint32_t n);
uint8_t GetPlayerEventCountdown(uint32_t state, uint32_t i);
// An event's description, and the description's sound parameter selector and registration key.
uint32_t GetEventDescriptor(uint32_t event);
uint8_t GetEventCategory(uint32_t event);
uint32_t GetEventParameter(uint32_t event);

// The most events a clip's run holds (its count is a byte).
inline constexpr uint32_t kMaxClipEvents = 255;

}  // namespace tavo::motion::animation
