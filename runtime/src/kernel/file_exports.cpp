// The file exports: the kernel's Nt* file services and the system library's Win32-style file
// routines (vdkruntime/files/exports_files.h).
#include <vdk/guest/convention.h>
#include <vdkruntime/files/exports_files.h>

#include "export_families.h"

namespace vdk::kernel {

// Each file export appears twice in this file under the same name: here, tied to the function in
// files:: that does the work, and again in the list that FileExports returns. A new export needs
// both lines. With the definition alone it would not reach the table, and FindExport would return
// null for its name.
VDK_DEFINE_EXPORT(NtCreateFile, files::NtCreateFile)
VDK_DEFINE_EXPORT(NtOpenFile, files::NtOpenFile)
VDK_DEFINE_EXPORT(NtReadFile, files::NtReadFile)
VDK_DEFINE_EXPORT(NtWriteFile, files::NtWriteFile)
VDK_DEFINE_EXPORT(NtQueryInformationFile, files::NtQueryInformationFile)
VDK_DEFINE_EXPORT(NtSetInformationFile, files::NtSetInformationFile)
VDK_DEFINE_EXPORT(NtQueryFullAttributesFile, files::NtQueryFullAttributesFile)
VDK_DEFINE_EXPORT(NtQueryDirectoryFile, files::NtQueryDirectoryFile)
VDK_DEFINE_EXPORT(NtQueryVolumeInformationFile, files::NtQueryVolumeInformationFile)
VDK_DEFINE_EXPORT(NtFlushBuffersFile, files::NtFlushBuffersFile)

VDK_DEFINE_EXPORT(CreateFileA, files::CreateFileA)
VDK_DEFINE_EXPORT(ReadFile, files::ReadFile)
VDK_DEFINE_EXPORT(WriteFile, files::WriteFile)
VDK_DEFINE_EXPORT(SetFilePointer, files::SetFilePointer)
VDK_DEFINE_EXPORT(SetEndOfFile, files::SetEndOfFile)
VDK_DEFINE_EXPORT(GetFileSize, files::GetFileSize)
VDK_DEFINE_EXPORT(GetFileSizeEx, files::GetFileSizeEx)
VDK_DEFINE_EXPORT(FlushFileBuffers, files::FlushFileBuffers)
VDK_DEFINE_EXPORT(DeleteFileA, files::DeleteFileA)
VDK_DEFINE_EXPORT(MoveFileA, files::MoveFileA)
VDK_DEFINE_EXPORT(GetFileAttributesA, files::GetFileAttributesA)
VDK_DEFINE_EXPORT(CreateDirectoryA, files::CreateDirectoryA)
VDK_DEFINE_EXPORT(RemoveDirectoryA, files::RemoveDirectoryA)
VDK_DEFINE_EXPORT(FindFirstFileA, files::FindFirstFileA)
VDK_DEFINE_EXPORT(FindNextFileA, files::FindNextFileA)
VDK_DEFINE_EXPORT(FindClose, files::FindClose)
VDK_DEFINE_EXPORT(GetDiskFreeSpaceExA, files::GetDiskFreeSpaceExA)
VDK_DEFINE_EXPORT(GetVolumeInformationA, files::GetVolumeInformationA)
VDK_DEFINE_EXPORT(XMountUtilityDrive, files::XMountUtilityDrive)
VDK_DEFINE_EXPORT(GetOverlappedResult, files::GetOverlappedResult)
VDK_DEFINE_EXPORT(XGetOverlappedResult, files::XGetOverlappedResult)

std::vector<Export> FileExports() {
  // ExportTable appends this list to those of the other families and then sorts the whole by name,
  // so the order of the entries here has no effect on lookup. Names must be unique across the
  // families, not just within this list: FindExport returns a single match, and std::sort does not
  // promise to keep equal names in their original order, so which of two duplicates would answer
  // is not fixed.
  return {
      VDK_EXPORT_ENTRY(NtCreateFile),
      VDK_EXPORT_ENTRY(NtOpenFile),
      VDK_EXPORT_ENTRY(NtReadFile),
      VDK_EXPORT_ENTRY(NtWriteFile),
      VDK_EXPORT_ENTRY(NtQueryInformationFile),
      VDK_EXPORT_ENTRY(NtSetInformationFile),
      VDK_EXPORT_ENTRY(NtQueryFullAttributesFile),
      VDK_EXPORT_ENTRY(NtQueryDirectoryFile),
      VDK_EXPORT_ENTRY(NtQueryVolumeInformationFile),
      VDK_EXPORT_ENTRY(NtFlushBuffersFile),
      VDK_EXPORT_ENTRY(CreateFileA),
      VDK_EXPORT_ENTRY(ReadFile),
      VDK_EXPORT_ENTRY(WriteFile),
      VDK_EXPORT_ENTRY(SetFilePointer),
      VDK_EXPORT_ENTRY(SetEndOfFile),
      VDK_EXPORT_ENTRY(GetFileSize),
      VDK_EXPORT_ENTRY(GetFileSizeEx),
      VDK_EXPORT_ENTRY(FlushFileBuffers),
      VDK_EXPORT_ENTRY(DeleteFileA),
      VDK_EXPORT_ENTRY(MoveFileA),
      VDK_EXPORT_ENTRY(GetFileAttributesA),
      VDK_EXPORT_ENTRY(CreateDirectoryA),
      VDK_EXPORT_ENTRY(RemoveDirectoryA),
      VDK_EXPORT_ENTRY(FindFirstFileA),
      VDK_EXPORT_ENTRY(FindNextFileA),
      VDK_EXPORT_ENTRY(FindClose),
      VDK_EXPORT_ENTRY(GetDiskFreeSpaceExA),
      VDK_EXPORT_ENTRY(GetVolumeInformationA),
      VDK_EXPORT_ENTRY(XMountUtilityDrive),
      VDK_EXPORT_ENTRY(GetOverlappedResult),
      VDK_EXPORT_ENTRY(XGetOverlappedResult),
  };
}

}  // namespace vdk::kernel
