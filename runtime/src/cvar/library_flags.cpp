#include <vdkruntime/cvar/library_flags.h>

#include <cstdlib>

namespace vdk::cvar {

LibraryFlags& Library() {
  // Never destroyed: flags are read until the very end of the process (exit handlers, logging).
  // Only the secrets are wiped at exit, by a handler registered before any later one, so it runs
  // after them.
  static LibraryFlags* flags = [] {
    auto* made = new LibraryFlags();
    std::atexit(&WipeLibrarySecrets);
    return made;
  }();
  return *flags;
}

void WipeLibrarySecrets() {
  LibraryFlags& flags = Library();
  flags.net_ticket_server_key.WipeSecret();
  flags.net_fixed_account_name.WipeSecret();
  flags.image_retail_key.WipeSecret();
  flags.image_development_key.WipeSecret();
}

}  // namespace vdk::cvar
