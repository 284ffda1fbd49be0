// Records and globals of the PNG and JPEG codecs, the file lists, the container members, the
// archives and the directory scan.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::resource::image {

// ---- Strings and values of the console image ----------------------------------------------------

// The libpng version text the game was built against and the screen gamma (a double) the PNG
// reader corrects to.
inline constexpr uint32_t kPngVersionString = 0x82016678;
inline constexpr vdk::GuestPtr<vdk::be_f64> kPngScreenGamma{0x82016680};
// The empty text: the name prefix of the listings and the first string of ConvertSlashes.
inline constexpr uint32_t kEmptyString = 0x820A7432;
// The names of a folder itself and of its parent, never listed and never descended into; the
// first is also the archive's name for its root folder.
inline constexpr uint32_t kCurrentFolderName = 0x820103A0;
inline constexpr uint32_t kParentFolderName = 0x82012138;
// The archive's one-string folder format.
inline constexpr uint32_t kArchiveFolderFormat = 0x820166A0;
// The recursive scan's match-all suffix (it starts with a backslash).
inline constexpr uint32_t kScanMatchAllSuffix = 0x82016AF4;
// The tree deletion's match-all suffix and the separator between a folder and an entry name.
inline constexpr uint32_t kDeleteMatchAllSuffix = 0x82016AF0;
inline constexpr uint32_t kDeleteSeparator = 0x82016AEC;
// The container's magic and form type (4 characters each) and the default member type (4
// characters and a zero).
inline constexpr uint32_t kContainerMagic = 0x82016690;
inline constexpr uint32_t kContainerFormType = 0x82016688;
inline constexpr uint32_t kDefaultMemberType = 0x82016698;
// The container search's header buffers, overwritten by every search (12 and 8 bytes).
inline constexpr uint32_t kContainerHeaderBuffer = 0x82CA0870;
inline constexpr uint32_t kChunkHeaderBuffer = 0x82CA0860;

// The paths the file services build: 259 characters and the terminating zero.
inline constexpr uint32_t kPathCapacity = 260;

// ---- File lists ---------------------------------------------------------------------------------

struct FileList;

// One name of a listing; node and name are blocks of the engine allocator's second channel.
struct FileListNode {
  vdk::be_ptr<FileListNode> next;
  vdk::be_ptr<FileListNode> previous;
  vdk::be_ptr<FileList> owner;
  vdk::be_u32 name;
};
VDK_RECORD_SIZE(FileListNode, 16);
VDK_RECORD_OFFSET(FileListNode, previous, 4);
VDK_RECORD_OFFSET(FileListNode, owner, 8);
VDK_RECORD_OFFSET(FileListNode, name, 12);

// A doubly linked list of names in the order a directory scan met them.
struct FileList {
  vdk::be_ptr<FileListNode> head;
  vdk::be_ptr<FileListNode> tail;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(FileList, 12);
VDK_RECORD_OFFSET(FileList, tail, 4);
VDK_RECORD_OFFSET(FileList, count, 8);

// Attribute bits of a find record.
inline constexpr uint32_t kFolderAttribute = 0x10;
inline constexpr uint32_t kArchiveAttribute = 0x20;

// ---- Archives -----------------------------------------------------------------------------------

// One file of an archive: its name (own block), folder index (kNoFolder: none), absolute offset
// and size of its data, the word key XORed onto its data (0: plain) and the sum of its decoded
// words (0: not checked).
struct ArchiveEntry {
  vdk::be_u32 name;
  vdk::be_u32 folder;
  vdk::be_u32 offset;
  vdk::be_u32 size;
  vdk::be_u32 key;
  vdk::be_u32 checksum;
};
VDK_RECORD_SIZE(ArchiveEntry, 24);
VDK_RECORD_OFFSET(ArchiveEntry, folder, 4);
VDK_RECORD_OFFSET(ArchiveEntry, offset, 8);
VDK_RECORD_OFFSET(ArchiveEntry, size, 12);
VDK_RECORD_OFFSET(ArchiveEntry, key, 16);
VDK_RECORD_OFFSET(ArchiveEntry, checksum, 20);

inline constexpr uint32_t kNoFolder = 0xFFFFFFFF;

// An archive's index, read whole at open, and its C file, open while the archive lives.
struct Archive {
  vdk::be_u32 file;
  vdk::be_u32 folder_count;
  vdk::be_u32 entry_count;
  vdk::be_u8 scrambled;    // names stored XORed with name_key
  vdk::be_u8 checksummed;  // folder names summed while read
  vdk::be_u8 name_key;
  vdk::be_u8 folder_sum;  // the folder-name sum the file stores
  vdk::be_u32 folders;    // folder_count name addresses; 0 when there are none
  vdk::be_ptr<ArchiveEntry> entries;
};
VDK_RECORD_SIZE(Archive, 24);
VDK_RECORD_OFFSET(Archive, folder_count, 4);
VDK_RECORD_OFFSET(Archive, entry_count, 8);
VDK_RECORD_OFFSET(Archive, scrambled, 12);
VDK_RECORD_OFFSET(Archive, checksummed, 13);
VDK_RECORD_OFFSET(Archive, name_key, 14);
VDK_RECORD_OFFSET(Archive, folder_sum, 15);
VDK_RECORD_OFFSET(Archive, folders, 16);
VDK_RECORD_OFFSET(Archive, entries, 20);

// The most folders and entries an index may declare, and the longest name it may store: counts or
// lengths above these are refused before anything is allocated for them.
inline constexpr uint32_t kMaxArchiveFolders = 0x10000;
inline constexpr uint32_t kMaxArchiveEntries = 0x100000;
inline constexpr uint32_t kMaxArchiveNameLength = kPathCapacity - 1;

// The archive's error codes (threshold 6: both fatal).
inline constexpr uint16_t kArchiveErrorThreshold = 6;
inline constexpr uint16_t kErrorArchiveFolderSum = 4;
inline constexpr uint16_t kErrorArchiveFileSum = 5;

// One file read through a buffer, from inside an archive (the archive's C file) or from the disk
// (a C file of its own). Offsets are absolute in the C file.
struct ArchiveFile {
  vdk::be_u8 in_archive;
  vdk::be_u8 verify_on_close;  // cleared by every successful seek
  vdk::be_u8 refill_needed;
  vdk::Pad<1> unused_3;
  vdk::be_u32 file;
  vdk::be_u32 size;
  vdk::be_u32 start;
  vdk::be_u32 position;       // the next byte the caller receives
  vdk::be_u32 file_position;  // the next byte read into the buffer
  vdk::be_u32 end;
  vdk::be_u32 key;
  vdk::be_u32 checksum;
  vdk::be_u32 buffer_index;
  vdk::be_u32 buffer_fill;
  vdk::be_u32 sum;
  vdk::be_u32 buffer;
};
VDK_RECORD_SIZE(ArchiveFile, 52);
VDK_RECORD_OFFSET(ArchiveFile, file, 4);
VDK_RECORD_OFFSET(ArchiveFile, size, 8);
VDK_RECORD_OFFSET(ArchiveFile, start, 12);
VDK_RECORD_OFFSET(ArchiveFile, position, 16);
VDK_RECORD_OFFSET(ArchiveFile, file_position, 20);
VDK_RECORD_OFFSET(ArchiveFile, end, 24);
VDK_RECORD_OFFSET(ArchiveFile, key, 28);
VDK_RECORD_OFFSET(ArchiveFile, checksum, 32);
VDK_RECORD_OFFSET(ArchiveFile, buffer_index, 36);
VDK_RECORD_OFFSET(ArchiveFile, buffer_fill, 40);
VDK_RECORD_OFFSET(ArchiveFile, sum, 44);
VDK_RECORD_OFFSET(ArchiveFile, buffer, 48);

// The largest buffer of an archive file stream.
inline constexpr uint32_t kArchiveBufferCapacity = 0x40000;

}  // namespace tavo::resource::image
