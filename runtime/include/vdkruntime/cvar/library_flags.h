// The flags the runtime library itself owns: the data roots, logging, the window, mouse and
// keyboard play and the guest C-runtime heap. They are registered the first time any of them is
// asked for, which cvar::Init does before it parses the command line, so their types are known
// there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vdkruntime/cvar/flag.h>

namespace vdk::cvar {

// The languages the game has texts, subtitles and movie sound tracks in.
enum class Language : uint8_t { kEnglish, kFrench, kGerman, kItalian, kSpanish };

// "english", "french", "german", "italian", "spanish".
std::string_view LanguageName(Language language);
// The language of a name as LanguageName gives it, in any letter case; nothing for another text.
std::optional<Language> ParseLanguageName(std::string_view text);
// The language of a locale name as the host gives it ("de_DE.UTF-8", "fr", "it_IT@euro"): the
// language code before '_', '.' or '@'; English for any other code ("C", "POSIX", "pt_BR", "").
Language LanguageOfLocale(std::string_view locale);
// The host's: the locale of the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty
// in the runtime's environment (platform/env.h); English when none is.
Language HostLanguage();

// A language flag takes and gives its name.
template <>
struct FlagTraits<Language> {
  static constexpr FlagType kType = FlagType::kString;
  static std::optional<Language> Parse(std::string_view text) { return ParseLanguageName(text); }
  static std::string Format(Language value) { return std::string(LanguageName(value)); }
};

struct LibraryFlags {
  Flag<std::string> game_data_root{
      "game_data_root", "", "Folder holding the console image (default.xex) and its data", "Paths"};
  Flag<std::string> user_data_root{
      "user_data_root", "", "Folder for saves and settings; empty: the user folder", "Paths"};
  Flag<std::string> update_data_root{"update_data_root", "", "Folder of a title update", "Paths"};
  Flag<std::string> cache_root{"cache_root", "", "Cache folder; empty: <user data>/cache", "Paths"};
  Flag<std::string> metadata_root{"metadata_root", "", "Folder of title metadata", "Paths"};
  Flag<std::string> log_file{"log_file", "", "Log file; empty: logs/<application>.log", "Logging"};
  Flag<std::string> log_level{"log_level", "info",
                              "trace, debug, info, warn, error, critical or off", "Logging"};
  Flag<bool> log_verbose{"log_verbose", false, "Log at trace level when log_level is info",
                         "Logging"};
  Flag<bool> fullscreen{"fullscreen", false, "Run the window full screen", "Display"};
  // Mouse and keyboard play, as texts ("true" turns an option on; the sensitivity is a decimal
  // multiplier of the mouse's speed), the way the in-game settings panel reads and writes them.
  Flag<std::string> mnk_mouse{"mnk_mouse", "false", "The mouse turns the camera", "Input"};
  Flag<std::string> mnk_mouse_buttons{"mnk_mouse_buttons", "false",
                                      "Mouse buttons act as controller buttons", "Input"};
  Flag<std::string> mnk_sensitivity{"mnk_sensitivity", "1.0", "Mouse speed multiplier", "Input"};
  Flag<uint32_t> vdkcrt_heap_size_mb{"vdkcrt_heap_size_mb", 256,
                                     "Size of the guest C-runtime heap in megabytes", "Memory"};
  // What online play's network layer may reach, and how long a name lookup may take
  // (docs/platform/network.md).
  Flag<bool> net_reach_local{"net_reach_local", true,
                             "Online play reaches private, link-local and broadcast addresses",
                             "Network"};
  Flag<bool> net_reach_internet{
      "net_reach_internet", false,
      "Online play reaches internet addresses and looks names up through the system's resolver",
      "Network"};
  Flag<uint32_t> net_dns_timeout_ms{
      "net_dns_timeout_ms", 5000, "Milliseconds a name lookup may take before it fails", "Network"};
  // The peers that answer QoS probes, with their round trips, and how long a probe waits for the
  // others (docs/platform/network.md).
  Flag<std::string> net_qos_round_trips{
      "net_qos_round_trips", "",
      "Addresses that answer QoS probes with their round trip, as a.b.c.d=ms,...", "Network"};
  Flag<uint32_t> net_qos_timeout_ms{
      "net_qos_timeout_ms", 1000, "Milliseconds a QoS probe waits for an unanswered peer",
      "Network"};
  // The proxy of online play's web requests; its login comes from the environment
  // (TAVO_HTTP_PROXY_USER, TAVO_HTTP_PROXY_PASSWORD), never from a settings file.
  Flag<std::string> net_http_proxy{"net_http_proxy", "",
                                   "Proxy for online play's web requests as host:port; empty: none",
                                   "Network"};
  // The online framework's built-in 5-byte key of its keyed transform and protected texts, as 10
  // hexadecimal digits; every party that reads data protected with it must use the same value.
  Flag<std::string> net_default_key{"net_default_key", "5A3C96E10F",
                                    "Default key of online play's keyed transform (10 hex digits)",
                                    "Network"};
  // The key of the online ticket server's opening key pair (the wrapping transport's ticket
  // endpoint), as 16 to 128 hexadecimal digits (8 to 64 bytes); empty: no key, every ticket is
  // refused. A secret: never logged.
  Flag<std::string> net_ticket_server_key{"net_ticket_server_key", "",
                                          "Key of online play's ticket server (16-128 hex digits)",
                                          "Network", FlagSecrecy::kSecret};
  // The largest message online play accepts after decompression or reassembly.
  Flag<uint32_t> net_max_message_size{"net_max_message_size", 1u << 20,
                                      "Largest online message in bytes after decompression",
                                      "Network"};
  // Whether the online framework registers its key pairs with the secure network layer (on) or
  // only lists them (off).
  Flag<bool> net_register_keys{"net_register_keys", true,
                               "Online play registers its key pairs with the secure network layer",
                               "Network"};
  // The frame clock's smoothing of the last frame's milliseconds: each sample is clamped to
  // low = frame-time scale x low factor and high = low x high factor, and the smoothed time of a
  // full ring of five samples is their sum x the average factor (single precision). The scale is
  // the engine's frame time in seconds (the renderer's frame interval over the counter's rate),
  // so the low factor also turns seconds into milliseconds: 500 clamps a sample to half a frame.
  Flag<double> frame_time_low_factor{
      "frame_time_low_factor", 500.0,
      "Frame-time smoothing: lower clamp in milliseconds per second of the frame time", "Game"};
  Flag<double> frame_time_high_factor{
      "frame_time_high_factor", 4.0, "Frame-time smoothing: upper clamp as a multiple of the lower",
      "Game"};
  Flag<double> frame_time_average_factor{"frame_time_average_factor", 0.2,
                                         "Frame-time smoothing: weight of the five-sample sum",
                                         "Game"};
  // The console settings the system queries answer: the game region (the high byte the area,
  // the low byte the countries; 0x02FF Europe) and the language of the game's texts, subtitles
  // and movie sound tracks (docs/platform/language.md).
  Flag<uint32_t> console_region{"console_region", 0x02FF,
                                "Console game region the title sees (0x02FF: Europe)", "Console"};
  Flag<Language> language{"language", HostLanguage(),
                          "Language of the game's texts, subtitles and movie sound: english, "
                          "french, german, italian or spanish (default: the host locale's)",
                          "Console"};
  // The setting's older, numeric form, kept for settings files that hold it: it decides while
  // language is left at its default.
  Flag<uint32_t> console_language{
      "console_language", 0,
      "Older numeric form of language (1 English, 3 German, 4 French, 5 Spanish, 6 Italian, any "
      "other English); 0: language decides",
      "Console"};
  // The system software (docs/platform/system.md): the local profile's name, the button a
  // message box is answered with where no dialog can be shown (-1: its focus button), the
  // console's country code (0: the one the region and the language give), and the online
  // framework's title server (empty: the game runs offline).
  Flag<std::string> profile_name{"profile_name", "Player",
                                 "Name of the local player profile the game signs in", "Console"};
  Flag<int32_t> dialog_answer{"dialog_answer", -1,
                              "Button a message box is answered with when no dialog can be shown "
                              "(-1: the dialog's focus button)",
                              "Console"};
  Flag<uint32_t> console_country{"console_country", 0,
                                 "Console country code (0: from the region and the language)",
                                 "Console"};
  // Whether the local profile counts as signed in to the online service (sign-in state 2) rather
  // than locally (1); its id stays the profile's own, never an account's.
  // The event server of online play's event reporting, as an address text with the server's
  // host name and lookup number (udp://port=<port>;host=<name>;lookupid=<number>; empty: none,
  // nothing is reported), and the two login texts the reporting logs in with (never logged).
  Flag<std::string> net_event_server{"net_event_server", "",
                                     "Event server of online play's event reporting (empty: none)",
                                     "Online"};
  // The host (a name or address, an optional port) the online list requests go to over HTTPS;
  // empty: none, so no list request is made.
  Flag<std::string> net_list_host{"net_list_host", "",
                                  "Host of online play's list requests (empty: none)", "Online"};
  Flag<std::string> net_event_login_name{"net_event_login_name", "event-reporter",
                                         "Login name of online play's event reporting", "Online"};
  Flag<std::string> net_event_login_text{"net_event_login_text", "",
                                         "Login text of online play's event reporting", "Online"};
  // The title servers of our own the online framework may use (vdkruntime/system/title_servers.h):
  // entries separated by ';', each a dotted IPv4 address with an optional '=' and the server's
  // information text; empty (the default): none, so the game's online features stay off.
  Flag<std::string> net_title_servers{
      "net_title_servers", "",
      "Title servers of online play: <IPv4>[=<name>];... (empty: none)", "Online"};
  // The peer exchange of an opened link: set, the exchange bytes are got synchronously and the
  // peer's reply (and a request task's reply after a failed lower call) is decoded whatever the
  // request's end; off, the request provider is asked and only a finished request is decoded.
  Flag<bool> net_force_exchange{"net_force_exchange", false,
                                "Exchange with online peers synchronously and always decode replies",
                                "Online"};
  // The account the fixed-account service call opens its link under (never logged), and the name
  // of the framework's registered value that call sets to 1 while the framework's switch is on.
  Flag<std::string> net_fixed_account_name{"net_fixed_account_name", "brisko-service",
                                           "Account name of online play's fixed-account calls",
                                           "Online", FlagSecrecy::kSecret};
  Flag<std::string> net_fixed_account_switch{
      "net_fixed_account_switch", "fixed-account-link",
      "Registered value the fixed-account call turns on with the framework switch", "Online"};
  Flag<bool> profile_online{"profile_online", false,
                            "The local profile counts as signed in to the online service",
                            "Online"};
  // The title's launch command line, as the console hands it to the game's main routine, which
  // searches it for its options (a level to start in, the renderer's switches); empty: none.
  Flag<std::string> launch_line{"launch_line", "",
                                "Launch command line the title sees (its start-up options)",
                                "Console"};
  // The keys an encrypted console image's own key is stored under, as 32 hexadecimal digits:
  // the console's retail key, tried first, and the development key (docs/shell/image-loading.md).
  // Secrets: never logged.
  Flag<std::string> image_retail_key{"image_retail_key", "20B185A59D28FDC340583FBB0896BF91",
                                     "Key of retail console images (32 hex digits)", "Paths",
                                     FlagSecrecy::kSecret};
  Flag<std::string> image_development_key{
      "image_development_key", "00000000000000000000000000000000",
      "Key of development console images (32 hex digits)", "Paths", FlagSecrecy::kSecret};
  // Automated runs: the process heaps in checking mode (red zones, poisoned frees held back);
  // at exit the program checks them, logs every report and ends with a non-zero code if any.
  Flag<bool> guest_heap_checking{"guest_heap_checking", false,
                                 "Guest heaps in checking mode, reported at exit", "Memory"};
  // Automated runs: a text file of every clear (with its colour), draw (with the hashes of the
  // vertex and index bytes it read), resolve and present; empty (the default): none.
  Flag<std::string> draw_log_file{"draw_log_file", "", "File the renderer's commands are logged to",
                                  "Display"};
};

// The library's flags, registered on first use and kept for the life of the process; their
// secrets (FlagSecrecy::kSecret) are wiped at the process's exit (WipeLibrarySecrets).
LibraryFlags& Library();
// The library's teardown of its secrets: every secret flag's value wiped and emptied (the flags
// stay registered; plain flags keep their values).
void WipeLibrarySecrets();

}  // namespace vdk::cvar
