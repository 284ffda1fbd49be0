// A moving object's collision against its volume: the entry the camera and motion code calls, the
// walks it runs, and the one-field readers the image's tables reach.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::helpers {

// Points the contact list at contacts, collides the moving node swept from start to end, and
// normalises each contact's flag word (1 or 2, plus 4 for a merged one) and its two preset words.
// Result: the number of contacts.
inline constexpr vdk::guest::Entry<0x827CAFC8, int32_t(uint32_t contacts, uint32_t node,
                                                       uint32_t start, uint32_t end)>
    kCollectObjectContacts;
inline constexpr vdk::guest::Entry<0x827CACB8, void(uint32_t node, uint32_t volume, uint32_t start,
                                                    uint32_t end)>
    kCollideObjectWithVolumes;
inline constexpr vdk::guest::Entry<0x827CA8E0, void(uint32_t node, uint32_t mesh, uint32_t other,
                                                    uint32_t start, uint32_t end)>
    kCollideObjectWithObject;
inline constexpr vdk::guest::Entry<0x827CAB60, void(uint32_t node, uint32_t root, uint32_t mesh,
                                                    uint32_t start, uint32_t end)>
    kCollideObjectWithNodeTree;
inline constexpr vdk::guest::Entry<0x827CA860, void(uint32_t node, uint32_t mesh,
                                                    uint32_t attached, uint32_t start,
                                                    uint32_t end)>
    kCollideObjectWithAttachment;
// 1 when the collision mesh has vertices.
inline constexpr vdk::guest::Entry<0x827CA778, uint8_t(uint32_t mesh)> kMeshHasContent;

// The readers: a record's word +0 or +4, a node's +0x24 or +0x38, a node's flag bits, and words
// of the record a record's +4 points to.
inline constexpr vdk::guest::Entry<0x827CA7B0, uint32_t(uint32_t record)> kReadNodeWord00;
inline constexpr vdk::guest::EntrySet<kReadNodeWord00, 0x827CA810, 0x827CA818> kReadFirstWords;
inline constexpr vdk::guest::Entry<0x827CA7B8, uint32_t(uint32_t record)> kReadNodeWord04;
inline constexpr vdk::guest::EntrySet<kReadNodeWord04, 0x827CA830, 0x827CA848> kReadSecondWords;
inline constexpr vdk::guest::Entry<0x827CA7C0, uint32_t(uint32_t node)> kReadNodeWord24;
inline constexpr vdk::guest::Entry<0x827CA7C8, uint32_t(uint32_t node)> kTestNodeFlag01;
// 2 when flag 0x200 is set, else 0.
inline constexpr vdk::guest::Entry<0x827CA7D8, uint32_t(uint32_t node)> kTestNodeFlag200;
inline constexpr vdk::guest::Entry<0x827CA7E8, uint32_t(uint32_t node)> kTestNodeFlag10;
inline constexpr vdk::guest::Entry<0x827CA7F8, uint32_t(uint32_t node)> kTestNodeFlag04;
inline constexpr vdk::guest::Entry<0x827CA808, uint32_t(uint32_t node)> kReadNodeWord38;
inline constexpr vdk::guest::Entry<0x827CA820, uint32_t(uint32_t record)> kReadObjectWord00;
inline constexpr vdk::guest::Entry<0x827CA838, uint32_t(uint32_t record)> kReadObjectWord30;
inline constexpr vdk::guest::Entry<0x827CA850, uint32_t(uint32_t record)> kReadObjectWord38;

}  // namespace tavo::engine::helpers
