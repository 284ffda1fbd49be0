// The platform facade: start, update and shutdown of the platform services object, the online
// request, the localized platform notices and the buffer routines for console results.
#include <array>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/trap.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// The notice texts of kinds 1 to 4: one per game language 3 to 7 (French, Spanish, German,
// Italian, then Dutch wording for 7), then the default.
using NoticeTexts = std::array<const char*, 6>;
// The row is kind - 1 and the column is language - 3, with column 5 as the default, so the order
// here is tied to the arithmetic in SetPlatformNotice. Adding a language means widening
// NoticeTexts and changing the range check there too.
constexpr std::array<NoticeTexts, 4> kNoticeTexts = {{
    {"Connexion perdue avec le service en ligne.", "Conexion perdida con el servicio en linea.",
     "Verbindung zum Onlinedienst verloren.", "Connessione al servizio online persa.",
     "Verbinding met de onlinedienst verbroken.", "The connection to the online service was lost."},
    {"Aucun profil connecte.", "Ningun perfil conectado.", "Kein Profil angemeldet.",
     "Nessun profilo connesso.", "Geen profiel aangemeld.", "No profile is signed in."},
    {"Ce profil ne peut pas jouer en ligne.", "Este perfil no puede jugar en linea.",
     "Dieses Profil kann nicht online spielen.", "Questo profilo non puo giocare online.",
     "Dit profiel kan niet online spelen.", "This profile cannot play online."},
    {"Le service en ligne est indisponible.", "El servicio en linea no esta disponible.",
     "Der Onlinedienst ist nicht verfugbar.", "Il servizio online non e disponibile.",
     "De onlinedienst is niet beschikbaar.", "The online service is unavailable."},
}};

// Null covers three cases: the platform object could not be allocated, its notices were refused,
// or InitPlatformServices has not run yet and the field still holds 0. Callers must test the
// address.
GuestPtr<PlatformNotice> CurrentNotice() {
  const GuestPtr<PlatformServices> services = GetPlatformServices();
  if (services.address() == 0) return GuestPtr<PlatformNotice>(0);
  return GuestPtr<PlatformNotice>(services->notices);
}

}  // namespace

void StartPlatformServices(uint32_t live_required, uint32_t capacity, uint32_t b, uint32_t c,
                           uint32_t d) {
  vdk::guest::Enter<"StartPlatformServices">();
  (void)b;
  (void)c;
  (void)d;
  // Any non-zero live_required becomes 1, the sign-in pane count is fixed at 1, and the last three
  // parameters have no effect.
  InitPlatformServices(GetPlatformServices(), live_required != 0 ? 1 : 0, 1, capacity);
}

void UpdatePlatform() {
  vdk::guest::Enter<"UpdatePlatform">();
  // Unlike PumpPlatformNotifications, this path does not advance the system frame before the tick.
  TickPlatformServices(GetPlatformServices());
}

void ShutdownPlatform() {
  vdk::guest::Enter<"ShutdownPlatform">();
  // No shutdown request is sent on this path, unlike in ShutdownPlatformLayer. The object's
  // address is dead afterwards, and a later GetPlatformServices builds a new object.
  ShutdownPlatformServices(GetPlatformServices());
}

bool SendOnlineRequest(uint32_t key, uint32_t value) {
  vdk::guest::Enter<"SendOnlineRequest">();
  // True is also the answer when there is no platform object or no glue, because
  // SendPlatformRequest returns 1 then.
  return SendPlatformRequest(GetPlatformServices(), key, value) == 1;
}

void ConstructPlatformNotice(GuestPtr<PlatformNotice> notice) {
  vdk::guest::Enter<"ConstructPlatformNotice">();
  WritePlatformObjectTables();
  notice->methods = platform_globals::kPlatformNoticeTable;
  // The text buffers are not filled here; a buffer gets its text when SetPlatformNotice first runs
  // for its kind.
  notice->kind = -1;
}

uint32_t PlatformNoticeDelete(uint32_t notice, uint32_t flags) {
  vdk::guest::Enter(kPlatformNoticeDelete);
  At<PlatformNotice>(notice).methods = platform_globals::kPlatformNoticeTable;
  // Bit 0 of flags asks for the storage to be freed as well. The address returned after that is
  // only a value and must not be read through.
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(notice);
  return notice;
}
VDK_GUEST_FUNCTION(kPlatformNoticeDelete, PlatformNoticeDelete);

void PlatformNoticeUpdate(uint32_t notice) {
  vdk::guest::Enter(kPlatformNoticeUpdate);
  (void)notice;
}
VDK_GUEST_FUNCTION(kPlatformNoticeUpdate, PlatformNoticeUpdate);

void SetPlatformNotice(GuestPtr<PlatformNotice> notice, int32_t kind, uint32_t argument) {
  vdk::guest::Enter<"SetPlatformNotice">();
  (void)argument;
  // The kind is stored before the range check, so kind 0 still replaces the previous selection
  // although it has no text to write.
  notice->kind = kind;
  if (kind < 1 || kind > 4) return;
  const uint32_t language = GetGameLanguageFromSystem();
  // For kind 2 and language 5 the column is 2 and the row is 1, which gives "Kein Profil
  // angemeldet."; it is written at texts + 1024, the start of buffer 2. Languages 0 to 2 and those
  // from 8 up take column 5.
  const uint32_t column = language >= 3 && language <= 7 ? language - 3 : 5;
  const char* text = kNoticeTexts[static_cast<size_t>(kind - 1)][column];
  vdk::guest::WriteString(notice.Field(&PlatformNotice::texts).address() +
                              static_cast<uint32_t>(kind) * kPlatformNoticeTextBytes,
                          text, kPlatformNoticeTextBytes);
}

void SelectPlatformNotice0(uint32_t unused, uint32_t argument) {
  vdk::guest::Enter<"SelectPlatformNotice0">();
  (void)unused;
  const GuestPtr<PlatformNotice> notice = CurrentNotice();
  if (notice.address() == 0) return;
  vdk::guest::StackLocal<vdk::be_u32> local;
  *local = argument;
  // SetPlatformNotice ignores its argument, and the address of the local is valid only until this
  // function returns.
  SetPlatformNotice(notice, 0, local.address());
}

void SelectPlatformNotice(int32_t kind) {
  vdk::guest::Enter<"SelectPlatformNotice">();
  const GuestPtr<PlatformNotice> notice = CurrentNotice();
  if (notice.address() == 0) return;
  SetPlatformNotice(notice, kind, 0);
}

uint32_t AllocPlatformBuffer(uint32_t size) {
  vdk::guest::Enter<"AllocPlatformBuffer">();
  return vdk::crt::OperatorNewArray(size);
}

void FreePlatformBuffer(uint32_t pointer) {
  vdk::guest::Enter<"FreePlatformBuffer">();
  // A null pointer is accepted and does nothing.
  if (pointer != 0) vdk::crt::OperatorDeleteArray(pointer);
}

uint32_t ReallocKeepOnFailure(uint32_t pointer, uint32_t size) {
  vdk::guest::Enter<"ReallocKeepOnFailure">();
  const uint32_t resized = vdk::crt::Realloc(pointer, size);
  // A refused resize leaves the old block valid at its old size, so it is handed back instead of
  // being lost. With size 0 a null result is passed on, since it is then no failure.
  if (resized == 0 && size != 0) return pointer;
  return resized;
}

void PlatformDebugBreak() {
  vdk::guest::Enter<"PlatformDebugBreak">();
  vdk::guest::Trap(vdk::trap::kDebugBreak);
}

}  // namespace tavo::frontend::services
