// SoundEmitterTemplate: construction, children, named values, instances and the stored form.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/framework/ids/id_ref_copies_api.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/objects/emitter_template_records.h"

namespace tavo::sound::objects {

// The class record (76 bytes, version 2, parent the string property object).
inline constexpr vdk::GuestPtr<framework::SoundClassRecord> kSoundEmitterTemplateClass{
    framework::kSoundEmitterTemplateClassEntry};

// (76-byte memory) -> the template: named base, table, 3D flag 1, empty children and named
// values, a copy of kDefaultDistanceCurve, the parameter registry.
inline constexpr vdk::guest::Entry<0x821678E0, uint32_t(uint32_t memory)>
    kSoundEmitterTemplateConstruct;
// Deletes the named values, frees both trees (releasing every child), then the named base.
inline constexpr vdk::guest::Entry<0x82167A58, void(uint32_t emitter_template)>
    kSoundEmitterTemplateDestruct;
// Slot 0: destructor, then kSoundFree when bit 0 of the flags is set; returns the template.
inline constexpr vdk::guest::Entry<0x82167F50, uint32_t(uint32_t emitter_template, uint32_t flags)>
    kSoundEmitterTemplateDelete;
// Slot 1: the class record.
inline constexpr vdk::guest::Entry<0x82167A48, uint32_t(uint32_t emitter_template)>
    kSoundEmitterTemplateGetClassEntry;
// The class record's create function: a new template, or 0 when the memory cannot be had.
inline constexpr vdk::guest::Entry<0x82167EE0, uint32_t()> kSoundEmitterTemplateCreate;
// Slot 7: a new emitter with one owned route to an instance of each loaded child; 0 when the
// emitter's memory cannot be had.
inline constexpr vdk::guest::Entry<0x82166198, uint32_t(uint32_t emitter_template)>
    kSoundEmitterTemplateCreateInstance;
// Loaded children's objects into `objects`, the others' ids into `ids` (8 bytes each), each up
// to the capacity in the cell; both cells then hold the totals.
inline constexpr vdk::guest::Entry<0x82166558, void(uint32_t emitter_template, uint32_t objects,
                                                    uint32_t object_capacity, uint32_t ids,
                                                    uint32_t id_capacity)>
    kSoundEmitterTemplateListChildren;
// (template, address of a SoundId): adds the child unless present.
inline constexpr vdk::guest::Entry<0x82167668, void(uint32_t emitter_template, uint32_t id)>
    kSoundEmitterTemplateAddChild;
// (template, address of a SoundId): removes the child when present.
inline constexpr vdk::guest::Entry<0x82167110, void(uint32_t emitter_template, uint32_t id)>
    kSoundEmitterTemplateRemoveChild;
inline constexpr vdk::guest::Entry<0x821676E8, void(uint32_t emitter_template)>
    kSoundEmitterTemplateClearChildren;
// (template, value object, zero-terminated name): inserts unless the name is present (the value
// then stays the caller's).
inline constexpr vdk::guest::Entry<0x82167B90,
                                   void(uint32_t emitter_template, uint32_t value, uint32_t name)>
    kSoundEmitterTemplateAddNamedValue;
// Deletes every value object (slot 0, flags 1) and empties the map.
inline constexpr vdk::guest::Entry<0x82167728, void(uint32_t emitter_template)>
    kSoundEmitterTemplateDeleteNamedValues;
// The stored form: header, name (version 2 and up), child ids, named typed values, distance
// curve, 3D flag.
inline constexpr vdk::guest::Entry<0x821662B0, void(uint32_t emitter_template, uint32_t stream)>
    kSoundEmitterTemplateWrite;
// Reads a stored form into the template, adding to its children and named values. Counts the
// stream cannot hold, a short read, a typed value the reader refuses or a node that cannot be
// allocated end the read, the stream marked failed.
inline constexpr vdk::guest::Entry<0x82167C60, void(uint32_t emitter_template, uint32_t stream)>
    kSoundEmitterTemplateRead;

// Host forms.
// True when the read came through whole (false: the stream failed, a typed value was refused or
// memory ran out; what was read stays).
bool ReadSoundEmitterTemplate(vdk::GuestPtr<SoundEmitterTemplate> emitter_template,
                              uint32_t stream);
// Whether the template holds the child with the id.
bool SoundEmitterTemplateHasChild(vdk::GuestPtr<SoundEmitterTemplate> emitter_template,
                                  vdk::GuestPtr<framework::SoundId> id);
// The value object filed under the name, 0 when none.
uint32_t SoundEmitterTemplateFindNamedValue(vdk::GuestPtr<SoundEmitterTemplate> emitter_template,
                                            uint32_t name);

// Registers the class record under its name text, as its start-up initialiser does.
void RegisterSoundEmitterTemplateClass();

}  // namespace tavo::sound::objects
