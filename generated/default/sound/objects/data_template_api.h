// SoundDataTemplate: construction, buffers, references, instances and the stored form; the
// header record's and the instance's constructors.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/objects/data_template_records.h"

namespace tavo::sound::objects {

// (300-byte memory) -> the template: named base, table, no data, header built, empty references,
// mode 0.
inline constexpr vdk::guest::Entry<0x821692B0, uint32_t(uint32_t memory)>
    kSoundDataTemplateConstruct;
// Frees the buffers and the references (releasing each), empties the header's map, then the
// named base.
inline constexpr vdk::guest::Entry<0x821691A8, void(uint32_t data_template)>
    kSoundDataTemplateDestruct;
// Slot 0: destructor, then kSoundFree when bit 0 of the flags is set; returns the template.
// also: SoundDataResourceDeletingDestruct
inline constexpr vdk::guest::Entry<0x82169348, uint32_t(uint32_t data_template, uint32_t flags)>
    kSoundDataTemplateDelete;
// The class record's create function: a new template, or 0.
inline constexpr vdk::guest::Entry<0x821693A0, uint32_t()> kSoundDataTemplateCreate;
// Slot 1, and the class record by itself (the data readers recognise a template by it).
inline constexpr vdk::guest::Entry<0x821692A0, uint32_t(uint32_t data_template)>
    kSoundDataTemplateGetClassEntry;
inline constexpr vdk::guest::Entry<0x82168040, uint32_t()> kGetSoundDataTemplateClassEntry;
inline constexpr vdk::guest::Entry<0x82168150, uint32_t(uint32_t data_template)>
    kSoundDataTemplateHasData;
// Mode word = (mode AND 0xFFF8) OR value.
inline constexpr vdk::guest::Entry<0x82168028, void(uint32_t data_template, uint32_t value)>
    kSoundDataTemplateSetMode;
// Frees both buffers and allocates them anew for the data size and the table count.
inline constexpr vdk::guest::Entry<0x82168348, void(uint32_t data_template)>
    kSoundDataTemplateAllocBuffers;
// Slot 7: a new instance owned by the template, or 0.
inline constexpr vdk::guest::Entry<0x82168060, uint32_t(uint32_t data_template)>
    kSoundDataTemplateCreateInstance;
// As the emitter template's child listing, over the references in list order.
inline constexpr vdk::guest::Entry<0x821687E8, void(uint32_t data_template, uint32_t objects,
                                                    uint32_t object_capacity, uint32_t ids,
                                                    uint32_t id_capacity)>
    kSoundDataTemplateListRefs;
// (template, address of a SoundId): appends a reference (duplicates kept).
inline constexpr vdk::guest::Entry<0x82168C28, void(uint32_t data_template, uint32_t id)>
    kSoundDataTemplateAddRef;
// (template, address of a SoundId): removes the first reference with the id.
// also: SoundDataResourceRemoveReference
inline constexpr vdk::guest::Entry<0x82168CA8, void(uint32_t data_template, uint32_t id)>
    kSoundDataTemplateRemoveRef;
inline constexpr vdk::guest::Entry<0x82169110, void(uint32_t data_template)>
    kSoundDataTemplateClearRefs;
// (header): empties the header's map, frees its head node, clears its head and count.
inline constexpr vdk::guest::Entry<0x82169140, void(uint32_t header)> kSoundDataHeaderDestroyMap;
// Data offset + data length when the offset is not -1, else 0 (modulo 2^32).
// also: SoundDataResourceDataSize
inline constexpr vdk::guest::Entry<0x821680F8, uint32_t(uint32_t data_template)>
    kSoundDataTemplateGetDataSize;
// (template, source): copies the data size's bytes into the data block when there is one.
// also: SoundDataResourceSetData
inline constexpr vdk::guest::Entry<0x82168118, void(uint32_t data_template, uint32_t source)>
    kSoundDataTemplateSetData;
// also: SoundDataResourceGetData
inline constexpr vdk::guest::Entry<0x82168158, uint32_t(uint32_t data_template)>
    kSoundDataTemplateGetData;
// also: SoundDataResourceFreeBuffers
inline constexpr vdk::guest::Entry<0x82168160, void(uint32_t data_template)>
    kSoundDataTemplateFreeBuffers;
// (template, source): copies 2 x table count bytes into the table when the count is not 0.
inline constexpr vdk::guest::Entry<0x821681C0, void(uint32_t data_template, uint32_t source)>
    kSoundDataTemplateSetTable;
// The stored form: header, check word, the 24 format words, then (with data) the mode word, the
// table count, the data, the table and the reference ids. also: SoundDataResourceWrite
inline constexpr vdk::guest::Entry<0x82168520, void(uint32_t data_template, uint32_t stream)>
    kSoundDataTemplateWrite;
// Reads a stored form (older versions field by field). A data size or table count the stream
// cannot hold, a failed allocation of the data or the table, or a short read before the
// references leaves no data loaded; a reference count the stream cannot hold, a short read in
// the references or a reference node that cannot be had ends the read keeping the data and the
// references read. Each failure marks the stream failed.
// also: SoundDataResourceRead
inline constexpr vdk::guest::Entry<0x82168EA0, void(uint32_t data_template, uint32_t stream)>
    kSoundDataTemplateRead;

// (248-byte memory) -> the header: every word 0, data offset -1, an empty map.
inline constexpr vdk::guest::Entry<0x82179008, uint32_t(uint32_t header)> kSoundDataHeaderConstruct;
// (76-byte memory, owner template) -> the instance: root with the 1004/1005 descriptor, its table.
inline constexpr vdk::guest::Entry<0x82178530, uint32_t(uint32_t memory, uint32_t owner)>
    kSoundDataInstanceConstruct;

// Host forms.
// True when a data block was loaded; false for a record without data or a refused one.
bool ReadSoundDataTemplate(vdk::GuestPtr<SoundDataTemplate> data_template, uint32_t stream);
// (template, destination): copies 2 x table count bytes of the table out when the count is not 0.
// also: SoundDataResourceCopyTable
void SoundDataTemplateCopyTable(vdk::GuestPtr<SoundDataTemplate> data_template,
                                uint32_t destination);

// Registers the class record under its name text, as its start-up initialiser does.
void RegisterSoundDataTemplateClass();

}  // namespace tavo::sound::objects
