#include <vdkruntime/cvar/library_flags.h>

namespace vdk::cvar {

LibraryFlags& Library() {
  // Never destroyed: flags are read until the very end of the process (exit handlers, logging).
  static LibraryFlags* flags = new LibraryFlags();
  return *flags;
}

}  // namespace vdk::cvar
