// Second entries of the id-reference and string operations, placed with the classes that call
// them, and two small operations of the emitter template.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/ids/id_refs_records.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/strings/sound_string_records.h"

namespace tavo::sound::framework {

// 1 when the id of the reference's record differs from the id at +4 of the given record (from
// kSoundInvalidId when the record address is 0), else 0.
inline constexpr vdk::guest::Entry<0x82162CF8,
                                   uint32_t(vdk::GuestPtr<SoundIdRef> reference, uint32_t record)>
    kSoundIdRefDiffers;
// With record 0: the reference refers to kSoundNullIdRecord, no count changes. Else it refers to
// the registry's record of the id at +4 of the given record, one reference more. Returns the
// reference.
inline constexpr vdk::guest::Entry<
    0x821651C0, vdk::GuestPtr<SoundIdRef>(vdk::GuestPtr<SoundIdRef> reference, uint32_t record)>
    kSoundIdRefFromRecord;

// The same operations as kSoundIdRefConstruct ... kSoundIdRefDelete at these entries.
inline constexpr vdk::guest::Entry<0x82165A80,
                                   vdk::GuestPtr<SoundIdRef>(vdk::GuestPtr<SoundIdRef> reference,
                                                             vdk::GuestPtr<SoundId> id)>
    kSoundIdRefConstructB;
inline constexpr vdk::guest::Entry<0x82165AC8, void(vdk::GuestPtr<SoundIdRef> reference)>
    kSoundIdRefDestructB;
inline constexpr vdk::guest::Entry<0x82165228, void(vdk::GuestPtr<SoundIdRef> reference,
                                                    vdk::GuestPtr<SoundId> id)>
    kSoundIdRefAssignIdB;
// The object of the held record, or 0 when the reference word is 0.
inline constexpr vdk::guest::Entry<0x82165AD0, uint32_t(vdk::GuestPtr<SoundIdRef> reference)>
    kSoundIdRefTargetB;
inline constexpr vdk::guest::Entry<0x82165AF0, uint32_t(vdk::GuestPtr<SoundIdRef> reference)>
    kSoundIdRefTargetUncheckedB;
inline constexpr vdk::guest::Entry<0x82165B18,
                                   vdk::GuestPtr<SoundId>(vdk::GuestPtr<SoundIdRef> reference)>
    kSoundIdRefGetIdB;
inline constexpr vdk::guest::Entry<0x82165B28,
                                   void(vdk::GuestPtr<SoundIdRef> reference, uint32_t stream)>
    kSoundIdRefWriteB;
inline constexpr vdk::guest::Entry<0x82165B38, uint32_t(uint32_t block, uint32_t flags)>
    kSoundIdRefDeleteB;

// The string release at two more entries (frees the buffer unless it is the shared empty one).
inline constexpr vdk::guest::Entry<0x82165858, void(vdk::GuestPtr<SoundString> string)>
    kSoundStringReleaseB;
inline constexpr vdk::guest::Entry<0x82165EC0, void(vdk::GuestPtr<SoundString> string)>
    kSoundStringReleaseC;
// The bytes before the terminator, reduced to their low 16 bits; 0 when the buffer address is 0.
inline constexpr vdk::guest::Entry<0x82165770, uint32_t(vdk::GuestPtr<SoundString> string)>
    kSoundStringLength16;

// The emitter template's class entry.
inline constexpr uint32_t kSoundEmitterTemplateClassEntry = 0x82887F10;
inline constexpr vdk::guest::Entry<0x82165838, uint32_t()> kGetSoundEmitterTemplateClassEntry;
// Stores the word at +72 of the template (the parameter registry's address).
inline constexpr vdk::guest::Entry<0x82165848, void(uint32_t emitter_template, uint32_t word)>
    kSoundEmitterTemplateSetRegistry;
inline constexpr uint32_t kSoundEmitterTemplateRegistryOffset = 72;

}  // namespace tavo::sound::framework
