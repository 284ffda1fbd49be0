// The console's file records as guest code lays them out: 32-bit pointers, big-endian fields.
// Each record is defined here once; code reads and writes its fields by name.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace vdk::files {

// A counted single-byte string (the console's object names are ANSI strings).
struct AnsiString {
  be_u16 length;          // bytes, without a terminator
  be_u16 maximum_length;  // bytes of the buffer
  be_u32 buffer;
};
VDK_RECORD_SIZE(AnsiString, 8);
VDK_RECORD_OFFSET(AnsiString, buffer, 4);

struct ObjectAttributes {
  be_u32 root_directory;  // handle the name is relative to, or 0
  be_ptr<AnsiString> object_name;
  be_u32 attributes;
};
VDK_RECORD_SIZE(ObjectAttributes, 12);
VDK_RECORD_OFFSET(ObjectAttributes, object_name, 4);

struct IoStatusBlock {
  be_u32 status;       // kStatusPending until an overlapped operation completes
  be_u32 information;  // bytes transferred, or the create result
};
VDK_RECORD_SIZE(IoStatusBlock, 8);

// The Win32 overlapped record: its first two words serve as the operation's IoStatusBlock.
struct Overlapped {
  be_u32 internal;       // status: 259 (kStatusPending) while the operation runs
  be_u32 internal_high;  // bytes transferred
  be_u32 offset;
  be_u32 offset_high;
  be_u32 event;
};
VDK_RECORD_SIZE(Overlapped, 20);
VDK_RECORD_OFFSET(Overlapped, event, 16);

// The console's system-library overlapped record (asynchronous system services).
struct XOverlapped {
  be_u32 internal_low;   // Win32 result: 997 while pending
  be_u32 internal_high;  // the operation's result value
  be_u32 internal_context;
  be_u32 event;
  be_u32 completion_routine;
  be_u32 completion_context;
  be_u32 extended_error;
};
VDK_RECORD_SIZE(XOverlapped, 28);
VDK_RECORD_OFFSET(XOverlapped, event, 12);

// 100-ns intervals since 1601 (LARGE_INTEGER times).
using be_time = be_s64;

struct FileBasicInformation {  // class 4
  be_time creation_time;
  be_time last_access_time;
  be_time last_write_time;
  be_time change_time;
  be_u32 file_attributes;
  Pad<4> reserved;
};
VDK_RECORD_SIZE(FileBasicInformation, 40);
VDK_RECORD_OFFSET(FileBasicInformation, file_attributes, 32);

struct FileStandardInformation {  // class 5
  be_s64 allocation_size;
  be_s64 end_of_file;
  be_u32 number_of_links;
  be_u8 delete_pending;
  be_u8 directory;
  Pad<2> reserved;
};
VDK_RECORD_SIZE(FileStandardInformation, 24);
VDK_RECORD_OFFSET(FileStandardInformation, directory, 21);

struct FileInternalInformation {  // class 6
  be_s64 index_number;
};
VDK_RECORD_SIZE(FileInternalInformation, 8);

// FilePositionInformation (14), FileAllocationInformation (19), FileEndOfFileInformation (20).
struct FileOffsetInformation {
  be_s64 value;
};
VDK_RECORD_SIZE(FileOffsetInformation, 8);

struct FileDispositionInformation {  // class 13
  be_u8 delete_file;
};
VDK_RECORD_SIZE(FileDispositionInformation, 1);

struct FileRenameInformation {  // class 10
  be_u8 replace_if_exists;
  Pad<3> reserved;
  be_u32 root_directory;
  AnsiString file_name;
};
VDK_RECORD_SIZE(FileRenameInformation, 16);
VDK_RECORD_OFFSET(FileRenameInformation, file_name, 8);

struct FileNetworkOpenInformation {  // class 34, and NtQueryFullAttributesFile
  be_time creation_time;
  be_time last_access_time;
  be_time last_write_time;
  be_time change_time;
  be_s64 allocation_size;
  be_s64 end_of_file;
  be_u32 file_attributes;
  Pad<4> reserved;
};
VDK_RECORD_SIZE(FileNetworkOpenInformation, 56);
VDK_RECORD_OFFSET(FileNetworkOpenInformation, end_of_file, 40);
VDK_RECORD_OFFSET(FileNetworkOpenInformation, file_attributes, 48);

// One entry of a directory query (class 1); the name's bytes follow the fixed part.
struct FileDirectoryInformation {
  be_u32 next_entry_offset;
  be_u32 file_index;
  be_time creation_time;
  be_time last_access_time;
  be_time last_write_time;
  be_time change_time;
  be_s64 end_of_file;
  be_s64 allocation_size;
  be_u32 file_attributes;
  be_u32 file_name_length;
};
VDK_RECORD_SIZE(FileDirectoryInformation, 64);
VDK_RECORD_OFFSET(FileDirectoryInformation, file_attributes, 56);

struct FileFsVolumeInformation {  // class 1; the label's bytes follow at +18
  be_time volume_creation_time;
  be_u32 volume_serial_number;
  be_u32 volume_label_length;
  be_u8 supports_objects;
  Pad<1> reserved;
};
VDK_RECORD_SIZE(FileFsVolumeInformation, 18);

struct FileFsSizeInformation {  // class 3
  be_s64 total_allocation_units;
  be_s64 available_allocation_units;
  be_u32 sectors_per_allocation_unit;
  be_u32 bytes_per_sector;
};
VDK_RECORD_SIZE(FileFsSizeInformation, 24);

struct FileFsDeviceInformation {  // class 4
  be_u32 device_type;
  be_u32 characteristics;
};
VDK_RECORD_SIZE(FileFsDeviceInformation, 8);

struct FileFsAttributeInformation {  // class 5; the file-system name's bytes follow at +12
  be_u32 file_system_attributes;
  be_u32 maximum_component_name_length;
  be_u32 file_system_name_length;
};
VDK_RECORD_SIZE(FileFsAttributeInformation, 12);

struct FileTime {
  be_u32 low;
  be_u32 high;
};
VDK_RECORD_SIZE(FileTime, 8);

inline constexpr uint32_t kMaxPath = 260;

// The find-data record of FindFirstFile and FindNextFile. The alternate name is never written.
struct FindData {
  be_u32 file_attributes;
  FileTime creation_time;
  FileTime last_access_time;
  FileTime last_write_time;
  be_u32 file_size_high;
  be_u32 file_size_low;
  be_u32 reserved0;
  be_u32 reserved1;
  char file_name[kMaxPath];
  char alternate_file_name[14];
  Pad<2> padding;
};
VDK_RECORD_SIZE(FindData, 0x140);
VDK_RECORD_OFFSET(FindData, file_size_high, 0x1C);
VDK_RECORD_OFFSET(FindData, file_name, 0x2C);
VDK_RECORD_OFFSET(FindData, alternate_file_name, 0x130);

}  // namespace vdk::files
