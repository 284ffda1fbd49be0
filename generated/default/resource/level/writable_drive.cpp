// Deleting a file on the writable drive Z: a path on the data drive D names the same path on Z;
// paths on other drives are left alone. The delete goes through the console's file services,
// whose path mapping keeps it inside the writable drive's root (no "..", no link out of it).
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/exports_files.h>

#include "resource/level/data_files_internal.h"
#include "resource/level/level_api.h"

namespace tavo::resource::level {

namespace {

// The local copy of a path on drive D, terminator included.
constexpr uint32_t kDriveCopySize = 264;

bool StartsWithDrive(const std::string& path, char letter) {
  return path.size() >= 3 && (path[0] == letter || path[0] == letter - 'A' + 'a') &&
         path[1] == ':' && path[2] == '\\';
}

}  // namespace

uint32_t DeleteFileOnWritableDrive(uint32_t path) {
  vdk::guest::Enter(kDeleteFileOnWritableDrive);
  const std::string head = vdk::guest::ReadString(path, 3);
  if (StartsWithDrive(head, 'Z')) return vdk::files::DeleteFileA(path);
  if (!StartsWithDrive(head, 'D')) return 0;
  std::string copy = vdk::guest::ReadString(path, kDriveCopySize);
  if (copy.size() >= kDriveCopySize) {
    VDK_LOG_ERROR(DataFilesLog(), "delete refused: a path of {} bytes or more on drive D",
                  kDriveCopySize);
    return 0;
  }
  copy[0] = 'Z';
  vdk::guest::StackFrame frame(kDriveCopySize);
  vdk::guest::WriteString(frame.locals(), copy, kDriveCopySize);
  return vdk::files::DeleteFileA(frame.locals());
}
VDK_GUEST_FUNCTION(kDeleteFileOnWritableDrive, DeleteFileOnWritableDrive);

}  // namespace tavo::resource::level
