// The taskbar relaunch properties of the game window: the command that restarts the game through
// the Settings program, its icon, its display name and the application id. They are set all
// together or not at all, and taken back only where nobody has changed them since.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <SDL.h>

#include "desktop/window_property_store.h"

namespace tavo::desktop {

// One argument in double quotes as a Windows command line splits it back: a double quote inside
// becomes \", and backslashes are doubled where they precede a double quote (the closing one
// included, so "D:\" comes out as "D:\\").
std::string QuoteCommandArgument(std::string_view argument);

// "<launcher>" --play --home "<home>", both paths quoted by QuoteCommandArgument.
std::string BuildRelaunchCommand(std::string_view launcher_path, std::string_view home_folder);

class RelaunchProperties {
 public:
  // How Set obtains the window's store; tests hand in stores of their own.
  using StoreOpener = std::function<std::shared_ptr<PropertyStore>(SDL_Window*)>;

  // The four properties in the order they are set.
  static constexpr std::array<PropertyId, 4> kProperties = {
      PropertyId::kRelaunchCommand, PropertyId::kRelaunchIconResource,
      PropertyId::kRelaunchDisplayNameResource, PropertyId::kAppUserModelId};

  explicit RelaunchProperties(StoreOpener open_store = GetPropertyStoreForWindow);
  ~RelaunchProperties();
  RelaunchProperties(const RelaunchProperties&) = delete;
  RelaunchProperties& operator=(const RelaunchProperties&) = delete;

  // Restores what was set before, then sets the four properties of the window for the icon at
  // icon_path: the home folder is the icon folder's parent and the launcher
  // <home>/app/tavo_launcher.exe. False, with the window left untouched, when the launcher is not
  // a regular file (a symbolic link does not count) or the window has no store; false, with every
  // property already written put back, when reading or writing one fails.
  bool Set(SDL_Window* window, const std::filesystem::path& icon_path);

  // For the set properties from the last to the first: puts the saved value back when the
  // property still holds exactly what Set wrote, and leaves it alone otherwise. Then forgets the
  // saved values and the store. Does nothing when nothing is set.
  void Restore();

  // How many of kProperties are set, in order.
  uint32_t count() const { return count_; }
  // What Set wrote (or was about to write) for kProperties[index].
  const std::string& value(size_t index) const { return values_[index]; }

 private:
  StoreOpener open_store_;
  std::shared_ptr<PropertyStore> store_;
  std::array<PropertyValue, 4> saved_;
  std::array<std::string, 4> values_;
  uint32_t count_ = 0;
};

}  // namespace tavo::desktop
