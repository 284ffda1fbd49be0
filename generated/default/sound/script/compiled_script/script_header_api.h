// The compiled script's header: defaults, equality, the entry name index and the event table.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/script/compiled_script/script_header_records.h"

namespace tavo::sound::script {

// Constructs the header member: an empty name index (false when its head node cannot be
// allocated; the index then stays empty), the default words and an event table of -1.
bool SoundScriptHeaderConstruct(vdk::GuestPtr<SoundScriptHeader> header);
// Releases the name index.
void SoundScriptHeaderDestruct(vdk::GuestPtr<SoundScriptHeader> header);
// The 25 default words.
void SoundScriptHeaderInit(vdk::GuestPtr<SoundScriptHeader> header);
// Words 0 to 23 equal (word 24, the index and the event table are not compared).
bool SoundScriptHeaderEquals(vdk::GuestPtr<SoundScriptHeader> a,
                             vdk::GuestPtr<SoundScriptHeader> b);

// Fills the name index and the event table from the entry records of the loaded data block of
// data_size bytes. Without an entry section nothing changes. An entry whose name does not lie,
// terminator included, inside the string pool gets no name (logged once).
void BuildScriptEventTable(vdk::GuestPtr<SoundScriptHeader> header, uint32_t data,
                           uint32_t data_size);
// Empties the name index and sets every event entry to -1: the index's keys point into the data
// block, which a new load frees.
void ForgetScriptEventTable(vdk::GuestPtr<SoundScriptHeader> header);
// Entry of the event table for event e: the index of the entry serving it, or -1 (also for an
// event number past 32).
int32_t GetScriptEventEntry(vdk::GuestPtr<SoundScriptHeader> header, uint32_t event);

// The address of the name text of a named event (0, 1, 2, 3, 4, 6, 12, 22), 0 for any other.
uint32_t ScriptEventNameAddress(uint32_t event);
// The tag the monitor receives when the entry of an event starts: the event's name text.
uint32_t ScriptEventTag(uint32_t event);

// Whether section k is present (offset not kSectionAbsent), and whether it also lies inside a
// data block of data_size bytes.
bool ScriptSectionPresent(vdk::GuestPtr<SoundScriptHeader> header, uint32_t section);
bool ScriptSectionInside(vdk::GuestPtr<SoundScriptHeader> header, uint32_t section,
                         uint32_t data_size);
// The number of block-table records after the entry records, up to the end of section 4; 0
// when the header has no block table or the entry records do not fit in the section.
uint32_t ScriptBlockCount(vdk::GuestPtr<SoundScriptHeader> header);

}  // namespace tavo::sound::script
