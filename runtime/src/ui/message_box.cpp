/*
 * Writes a message to stderr and then, where a display is configured and no environment variable
 * forbids it, shows it in an SDL message box. The result tells whether a box was shown, not
 * whether the text was written.
 */
#include <cstdio>
#include <optional>
#include <string>

#include <SDL.h>

#include <vdkruntime/platform/env.h>
#include <vdkruntime/ui/message_box.h>

namespace vdk::ui {

namespace {

bool HasDisplay() {
  for (std::string_view variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    std::optional<std::string> value = platform::env::get(variable);
    // A variable set to an empty string counts as no display.
    if (value && !value->empty()) return true;
  }
  return false;
}

Uint32 SdlFlags(SimpleMessageBoxType type) {
  switch (type) {
    case SimpleMessageBoxType::kInformation:
      return SDL_MESSAGEBOX_INFORMATION;
    case SimpleMessageBoxType::kWarning:
      return SDL_MESSAGEBOX_WARNING;
    case SimpleMessageBoxType::kError:
      return SDL_MESSAGEBOX_ERROR;
  }
  // Reached only for a value outside the enumerators; it is treated as an error, as in Title.
  return SDL_MESSAGEBOX_ERROR;
}

const char* Title(SimpleMessageBoxType type) {
  switch (type) {
    case SimpleMessageBoxType::kInformation:
      return "Information";
    case SimpleMessageBoxType::kWarning:
      return "Warning";
    case SimpleMessageBoxType::kError:
      return "Error";
  }
  return "Error";
}

}  // namespace

bool MessageBoxesAllowed() {
  return HasDisplay() && !platform::env::is_set(kNoMessageBoxVariable) &&
         !platform::env::is_set(kNonIntrusiveVariable);
}

bool ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view text) {
  return ShowSimpleMessageBox(type, text, Title(type));
}

bool ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view text,
                          std::string_view caption) {
  // SDL takes null-terminated strings, which a string_view does not guarantee.
  const std::string message(text);
  const std::string title(caption);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  // Flushed before the box opens, because that call blocks until the user answers.
  std::fflush(stderr);
  if (!MessageBoxesAllowed()) return false;
  // Needs no SDL_Init; fails (and shows nothing) when no display can be opened.
  return SDL_ShowSimpleMessageBox(SdlFlags(type), title.c_str(), message.c_str(), nullptr) == 0;
}

}  // namespace vdk::ui
