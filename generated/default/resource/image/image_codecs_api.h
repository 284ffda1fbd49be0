// The PNG and JPEG readers and writers, the codec callbacks, file lists and file utilities,
// container members, archives and their file streams, and the directory scan and tree deletion:
// what other subsystems call (included by image_api.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "resource/image/image_codec_records.h"
#include "resource/image/image_records.h"

namespace tavo::resource::image {

using FileListPtr = vdk::GuestPtr<FileList>;
using FileListNodePtr = vdk::GuestPtr<FileListNode>;
using ArchivePtr = vdk::GuestPtr<Archive>;
using ArchiveFilePtr = vdk::GuestPtr<ArchiveFile>;

// ---- PNG and JPEG readers -----------------------------------------------------------------------
// Each takes a folder (or 0) and a name, or with a null name a whole file image in memory at
// folder_or_data of data_length bytes (0: see OpenImageSource), and fills the record (cleared
// first; pixels stays 0 on failure). The Info forms read only the header; the Load forms reverse
// the rows after a successful read; the At forms ignore their first argument.

void ReadPngFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
void ReadPngInfo(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
void LoadPngFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
void ReadPngFileAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image);
void ReadPngInfoAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image);
void LoadPngFileAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image);

// The loading screen tries this reader first (the TGA reader's LoadImageFile last); the entry
// reads a memory image up to the end of the loaded block that holds it.
inline constexpr vdk::guest::Entry<0x822AB780,
                                   void(uint32_t folder_or_data, uint32_t name, ImagePtr image)>
    kReadJpegFile;
void ReadJpegFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
void ReadJpegInfo(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
void LoadJpegFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
void ReadJpegFileAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image);
void ReadJpegInfoAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image);
void LoadJpegFileAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image);

// ---- PNG and JPEG writers -----------------------------------------------------------------------
// Both turn the path's '/' into '\' in place, write the rows in buffer order with 3-byte pixels
// red first, and leave the record as they found it. PNG takes 3 or 4 bytes per pixel, JPEG 3 (at
// libjpeg's default quality); any other record, or one without pixels or larger than a reader
// takes, is refused before the file is opened.
void SavePngFile(uint32_t path, ImagePtr image);
void SaveJpegFile(uint32_t path, ImagePtr image);

// ---- Codec callbacks ----------------------------------------------------------------------------

// A block from the engine allocator's second channel (the context is not used), and its free.
uint32_t CodecAlloc(uint32_t context, uint32_t size);
void CodecFree(uint32_t context, uint32_t block);
// DeletePathTree under another entry.
uint32_t ForwardDeletePathTree(uint32_t path);
void EmptyImageFunction();

// ---- File lists and file utilities --------------------------------------------------------------

// A new list of the entries pattern finds whose attributes share a bit with the mask (0x10
// folders, 0x20 files), by their bare names; empty when nothing matches.
inline constexpr vdk::guest::Entry<0x822A74D8, uint32_t(uint32_t pattern, uint32_t mask)>
    kListFiles;
uint32_t ListFiles(uint32_t pattern, uint32_t mask);
// The same through the pattern's folder and all its sub-folders, names relative to the folder.
uint32_t ListFilesRecursive(uint32_t pattern, uint32_t mask);
void AppendFilesRecursive(uint32_t pattern, uint32_t mask, FileListPtr list);
// Unlinks the node from its list and frees its name and the node.
inline constexpr vdk::guest::Entry<0x822A75A0, void(FileListNodePtr node)> kRemoveFileListNode;
void RemoveFileListNode(FileListNodePtr node);
void FreeFileList(FileListPtr list);
uint32_t GetFileListCount(FileListPtr list);
// 1 when the C runtime opens the path for reading, else 0.
inline constexpr vdk::guest::Entry<0x822A7688, uint32_t(uint32_t path)> kFileExists;
uint32_t FileExists(uint32_t path);
// The file's size as the file system reports it; 0xFFFFFFFF (after a debug break) when the file
// cannot be opened or sized.
uint32_t GetFileSizeByName(uint32_t path);
// Turns every '/' of a, then of b, into '\'; returns 1.
uint32_t ConvertSlashes(uint32_t a, uint32_t b);
uint32_t DebugBreakReturnZero();

// ---- Container members --------------------------------------------------------------------------

// Opens "member@container" (or a plain path) for reading: the C file, or 0, with the offset of the
// member's data (0 for a plain file, or when the container has no such member) in the word.
uint32_t OpenContainerMember(uint32_t path, vdk::GuestPtr<vdk::be_u32> member_offset);
// The offset of the data of the first chunk of type type_code whose stored name is name (any name
// when it is empty), with the file positioned there; 0xFFFFFFFF when there is none.
uint32_t FindContainerMember(uint32_t file, uint32_t name, uint32_t type_code);

// ---- Archives -----------------------------------------------------------------------------------

// Reads an archive's index (a file or a container member); 0 when the file cannot be opened or
// the index is refused.
uint32_t OpenArchive(uint32_t path);
void CloseArchive(vdk::GuestPtr<vdk::be_u32> archive_ref);
uint32_t CreateArchive(uint32_t folder_count, uint32_t entry_count);
// Entry index of the archive's entry table (not bounded: callers check against entry_count).
inline ArchiveEntry& ArchiveEntryAt(ArchivePtr archive, uint32_t index) {
  const vdk::GuestPtr<ArchiveEntry> entries = archive->entries;
  return *(entries + static_cast<int32_t>(index));
}
void FreeArchive(ArchivePtr archive);
uint32_t SetArchiveFolder(ArchivePtr archive, uint32_t index, uint32_t name);
uint32_t SetArchiveEntryName(ArchivePtr archive, uint32_t index, uint32_t name);
uint32_t SetArchiveEntryPath(ArchivePtr archive, uint32_t index, uint32_t path);
// Writes the entry's path (folder\name, or the name) into out (kPathCapacity bytes); an index
// past the entries, or a path that does not fit, writes the empty text.
void BuildArchiveEntryPath(uint32_t out, ArchivePtr archive, uint32_t index);
// The length of result when the archive holds path (a file, or a folder when it ends in '.'), else
// 0.
uint32_t ArchiveContains(ArchivePtr archive, uint32_t path, uint32_t result);

// ---- Archive file streams -----------------------------------------------------------------------

// Opens path from the archive (when it holds it) or folder\path from the disk; 0 when neither.
// The path's '/' become '\'.
uint32_t OpenArchiveFile(ArchivePtr archive, uint32_t folder, uint32_t path);
uint32_t ReadArchiveFile(uint32_t destination, int32_t size, int32_t count, ArchiveFilePtr file);
int32_t SeekArchiveFile(ArchiveFilePtr file, int32_t offset, int32_t origin);
uint32_t GetArchiveFileSize(ArchiveFilePtr file);
void CloseArchiveFile(vdk::GuestPtr<vdk::be_u32> file_ref);

// The bytes of one pixel of the formats the colour operations and the halving passes handle
// (8888 4, 888 3, 565, 1555 and 4444 2); 0 for any other.
uint32_t FormatPixelBytes(uint32_t format);

// ---- Resampler ---------------------------------------------------------------------------------

inline constexpr uint8_t kResamplePoint = 0;          // the nearest source pixel
inline constexpr uint8_t kResampleBlend = 1;          // filters integer colours
inline constexpr uint8_t kResampleWeightedBlend = 2;  // filters Y, I, Q with distance weights

// A new image of width x height (fitted inside that box to the source's aspect when keep_aspect
// is not 0) sampled from level 0 of the source, each pixel on its own: by point, area, bilinear or
// the mixed rules of the mode and the two scale factors. The destination's old buffer is not
// freed. The first pixel the colour operations cannot read or write ends the pass; a source of
// no pixels, or whose bytes per pixel are not its format's (a grey JPEG record), gets the new
// header and buffer and no pixel.
void ResampleImage(ImagePtr destination, ImagePtr source, uint32_t width, uint32_t height,
                   uint8_t keep_aspect, uint8_t mode);

// ---- Halving passes ----------------------------------------------------------------------------

// A new image halved along one axis (an axis of 0 or 1 pixels: an exact copy), each pair of
// pixels averaged in its format's words; target_format 1555 makes an 8888 alpha byte 0xFF only
// where both are 0xFF. The destination's old buffer is not freed and its level count not set. A
// source whose bytes per pixel are not its format's (a grey JPEG record: 1 byte, format 888), or of
// any other format, gets the new header and buffer and no pixel.
void HalveImageWidth(ImagePtr destination, ImagePtr source, uint32_t target_format);
void HalveImageHeight(ImagePtr destination, ImagePtr source, uint32_t target_format);

// ---- Directory scan and tree deletion -----------------------------------------------------------

void ScanDirectory(FileListPtr list, uint32_t pattern, uint32_t mask);
void ScanDirectoryRecursive(FileListPtr list, uint32_t prefix, uint32_t pattern, uint32_t mask);
// Appends one find record's entry (named prefix\name, or name for an empty prefix) when its
// attributes share a bit with the mask and it is not "." or "..".
void AddFileListEntry(FileListPtr list, uint32_t prefix, uint32_t find_record, uint32_t mask);
// Deletes a file, or a folder with everything below it (a '*' pattern: every match); returns 1.
// Only paths on the drives the platform layer maps are touched.
uint32_t DeletePathTree(uint32_t path);

// The front end's second and third decoders, tried after kReadJpegFile and before
// kLoadImageFile, with the same arguments: ReadPngFile (also known as DecodeImageB) and
// LoadBmpFile (also known as DecodeImageC), each reading a memory image (null name) up to the end
// of the loaded block that holds it.
inline constexpr vdk::guest::Entry<0x822AB0E0,
                                   void(uint32_t memory_source, uint32_t name, ImagePtr image)>
    kDecodeImageB;
inline constexpr vdk::guest::Entry<0x822AAB40,
                                   void(uint32_t memory_source, uint32_t name, ImagePtr image)>
    kDecodeImageC;

}  // namespace tavo::resource::image
