// The service station's teardown and naming (client_proxies_station_records.h), the framework's
// global name number and the accessor of its global name. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The framework's global name number (0: none; process-wide, 0 after a reset), also the value
// of GlobalNameNumber's setters.
uint32_t GlobalNameNumber();
void SetGlobalNameNumber(uint32_t number);
// The text that joins the global name and the number (the name, then the number in decimal).
inline constexpr const char* kStationNameFormat = "%s%u";

// The FrameworkString at `out` becomes a new string holding the text of the name buffer
// (framework_name.h). Returns out.
uint32_t GetFrameworkGlobalName(uint32_t out);
// The sum of the string's character codes modulo 256, stored at the byte `out`.
void ComputeNameSum(uint32_t out, uint32_t string);
// The station's name (the global name, or the global name joined with the number when it is not
// 0) summed into the name-sum byte (the first byte) of the current instance's settings entry of
// the station's settings slot (serialisation::GetPacketKindSettings, also GetSettingsEntry). A
// slot without an entry stores nothing. The name is not kept.
void ApplyStationName(uint32_t station);
// True when the transport's lifecycle state is Stopped (64); false without a transport.
bool IsStationTransportStopped(uint32_t station);

uint32_t ServiceStationTable();
uint32_t CountedServiceStationTable();
// The destructor body, in this order: the station's table; the first owned object deleted
// (slot 0, flag 1) and cleared; when active: the worker deactivated, the id unregistered with the
// owner, active cleared; the worker shut down (its result not looked at), deleted and cleared;
// the transport and then the second owned object deleted and cleared; one reference on the slot-1
// service object released (when there is one); the base's table (the plain framework object's).
// Every pointer is tested before use.
void DestroyServiceStation(uint32_t station);
// Slot 0: DestroyServiceStation, then FrameworkDelete on bit 0 of `flags`. Returns the station.
uint32_t DeleteServiceStation(uint32_t station, uint32_t flags);
// The counted subclass: its table, the counted object released (slot 2) and cleared, then
// DestroyServiceStation; its slot 0 frees on bit 0 of `flags`.
void DestroyCountedServiceStation(uint32_t station);
uint32_t DeleteCountedServiceStation(uint32_t station, uint32_t flags);

}  // namespace tavo::online::client_proxies
