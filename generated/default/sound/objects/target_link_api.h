// SoundTargetLink: construction, the stored form and the one query (the linked object, or the id
// still to be loaded).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/objects/target_link_records.h"

namespace tavo::sound::objects {

// The class record; slot 1 forwards to it.
inline constexpr vdk::guest::Entry<0x82165100, uint32_t()> kGetSoundTargetLinkClassEntry;
inline constexpr vdk::guest::Entry<0x82165358, uint32_t(uint32_t link)>
    kSoundTargetLinkGetClassEntry;
// An empty method of the class.
inline constexpr vdk::guest::Entry<0x821651B8, void(uint32_t link)> kSoundTargetLinkNoOp;
// (52-byte memory) -> the link: named base, table, the four values 1.0, both words 0, the
// reference to the null record.
inline constexpr vdk::guest::Entry<0x821652B0, uint32_t(uint32_t link)> kSoundTargetLinkConstruct;
// The class record's create function: a new link, or 0 when the memory cannot be had.
inline constexpr vdk::guest::Entry<0x821655C8, uint32_t()> kSoundTargetLinkCreate;
// Releases the reference, then the named base. Also: ParameterisedSoundRefDestructBody.
inline constexpr vdk::guest::Entry<0x82165368, void(uint32_t link)> kSoundTargetLinkDestruct;
// Slot 0: destructor, then kSoundFree when bit 0 of the flags is set; returns the link.
inline constexpr vdk::guest::Entry<0x82165638, uint32_t(uint32_t link, uint32_t flags)>
    kSoundTargetLinkDelete;
// (link, target cell, found cell, address of an 8-byte id, missing cell). found and missing are
// in: whether the caller wants the object, the id; out: which of the two the link has. An
// invalid id: both 0.
inline constexpr vdk::guest::Entry<0x82165488, void(uint32_t link, uint32_t target, uint32_t found,
                                                    uint32_t id, uint32_t missing)>
    kSoundTargetLinkQuery;
// The stored form: header, name (stored version 2 and up), word, linked id, four values.
// Also: ParameterisedSoundRefWrite, ParameterisedSoundRefRead.
inline constexpr vdk::guest::Entry<0x821653D8, void(uint32_t link, uint32_t stream)>
    kSoundTargetLinkWrite;
inline constexpr vdk::guest::Entry<0x82165690, void(uint32_t link, uint32_t stream)>
    kSoundTargetLinkRead;
// (address of the link's reference, stream): reads an id and points the reference at it.
// Also: ParameterisedSoundRefReadTarget.
inline constexpr vdk::guest::Entry<0x82165568, void(uint32_t reference, uint32_t stream)>
    kSoundTargetLinkReadRef;

// Host form of the read: true when the stored form came through whole.
bool ReadSoundTargetLink(vdk::GuestPtr<SoundTargetLink> link, uint32_t stream);

// Registers the class record, as its start-up initialiser does.
void RegisterSoundTargetLinkClass();

}  // namespace tavo::sound::objects
