/*
 * Translates file status codes into the error codes handed to callers that expect those, through
 * one switch that maps several statuses to the same error, so the status cannot be recovered from
 * the result.
 */
#include <vdkruntime/files/file_status.h>

namespace vdk::files {

uint32_t ErrorFromStatus(uint32_t status) {
  switch (status) {
    case kStatusSuccess:
      return kErrorSuccess;
    case kStatusPending:
      return kErrorIoPending;
    case kStatusBufferOverflow:
      return kErrorMoreData;
    // Kept apart from kStatusNoSuchFile, since NextEntry uses the two to tell an exhausted listing
    // from a search that matched nothing.
    case kStatusNoMoreFiles:
      return kErrorNoMoreFiles;
    case kStatusNotImplemented:
    case kStatusInvalidInfoClass:
      return kErrorNotSupported;
    case kStatusInvalidHandle:
      return kErrorInvalidHandle;
    case kStatusInfoLengthMismatch:
    case kStatusInvalidParameter:
      return kErrorInvalidParameter;
    case kStatusNoSuchFile:
    case kStatusObjectNameNotFound:
      return kErrorFileNotFound;
    case kStatusEndOfFile:
      return kErrorHandleEof;
    // A pending delete, a refused delete and a directory opened as a file all look like a plain
    // denial after translation.
    case kStatusAccessDenied:
    case kStatusDeletePending:
    case kStatusCannotDelete:
    case kStatusFileIsADirectory:
      return kErrorAccessDenied;
    case kStatusBufferTooSmall:
      return kErrorInsufficientBuffer;
    case kStatusObjectNameInvalid:
      return kErrorInvalidName;
    case kStatusObjectNameCollision:
      return kErrorAlreadyExists;
    case kStatusObjectPathNotFound:
      return kErrorPathNotFound;
    case kStatusObjectPathSyntaxBad:
      return kErrorBadPathname;
    case kStatusSharingViolation:
      return kErrorSharingViolation;
    case kStatusDiskFull:
      return kErrorDiskFull;
    case kStatusDirectoryNotEmpty:
      return kErrorDirNotEmpty;
    case kStatusNotADirectory:
      return kErrorDirectory;
    case kStatusNotSameDevice:
      return kErrorNotSameDevice;
    case kStatusAccessViolation:
      return kErrorNoAccess;
    // A status without a case of its own becomes a general failure, so a new status needs an entry
    // here to stay distinguishable.
    default:
      return kErrorGenFailure;
  }
}

}  // namespace vdk::files
