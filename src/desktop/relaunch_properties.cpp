// Relaunch properties: the command line, the launcher check and the set-or-roll-back writes.
#include "desktop/relaunch_properties.h"

#include <system_error>
#include <utility>

#include <vdkglue/path_text.h>

#include "desktop/desktop_identity.h"

namespace tavo::desktop {

// Builds the relaunch command and writes four properties to a window's store as one unit that can
// be undone. Set derives the paths from the icon path, then saves each old value before writing
// the new one, with count_ tracking the writes that stand. Restore undoes exactly those, and
// serves as Set's first step, its rollback and the destructor's clean-up.
std::string QuoteCommandArgument(std::string_view argument) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      // Held back until the next character decides their number: for a\"b one is pending at the
      // quote, so 2 * 1 + 1 = 3 backslashes precede it.
      ++backslashes;
      continue;
    }
    // Backslashes before a double quote are doubled and the quote escaped; others stay as they are.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, '\\');
  quoted.push_back('"');
  return quoted;
}

std::string BuildRelaunchCommand(std::string_view launcher_path, std::string_view home_folder) {
  return QuoteCommandArgument(launcher_path) + " --play --home " +
         QuoteCommandArgument(home_folder);
}

RelaunchProperties::RelaunchProperties(StoreOpener open_store)
    : open_store_(std::move(open_store)) {}

RelaunchProperties::~RelaunchProperties() {
  Restore();
}

bool RelaunchProperties::Set(SDL_Window* window, const std::filesystem::path& icon_path) {
  Restore();
  const std::filesystem::path home = icon_path.parent_path().parent_path();
  const std::filesystem::path launcher = home / kLauncherFolder / kLauncherFileName;
  std::error_code error;
  // symlink_status does not follow links, and a missing file yields a type other than regular, so
  // error needs no separate check.
  if (std::filesystem::symlink_status(launcher, error).type() !=
      std::filesystem::file_type::regular) {
    return false;
  }
  std::shared_ptr<PropertyStore> store = open_store_ ? open_store_(window) : nullptr;
  if (!store) return false;
  store_ = std::move(store);

  // Must keep the order of kProperties, as one index serves both arrays and saved_.
  values_ = {BuildRelaunchCommand(vdk::PathToUtf8(launcher), vdk::PathToUtf8(home)),
             vdk::PathToUtf8(icon_path) + ",0", kDisplayName, kAppUserModelId};
  for (size_t i = 0; i < kProperties.size(); ++i) {
    if (!store_->GetValue(kProperties[i], saved_[i]) ||
        !store_->SetValue(kProperties[i], values_[i])) {
      Restore();
      return false;
    }
    // Counted only after both calls succeed: a failure at index 2 leaves 2, and Restore handles 1,
    // then 0.
    ++count_;
  }
  return true;
}

void RelaunchProperties::Restore() {
  if (!store_) return;
  // The decrement follows the test, so the unsigned index stops after 0 and a count of 0 skips the
  // loop.
  for (size_t i = count_; i-- > 0;) {
    PropertyValue current;
    if (store_->GetValue(kProperties[i], current) && current == values_[i]) {
      store_->SetValue(kProperties[i], saved_[i]);
    }
  }
  saved_.fill(PropertyValue());
  store_.reset();
  count_ = 0;
}

}  // namespace tavo::desktop
