// Save content storage: finding, creating, writing and loading the save package, its space and its picture: the islands the rest of the game calls.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/services/save_content_records.h"

namespace tavo::frontend::services {

// Device space, in blocks of 64 KiB: at most 50001, 0 without a device.
uint32_t GetSaveDeviceFreeBlocks();
// False without a device (out untouched); else the free blocks, not capped.
bool QuerySaveDeviceFreeBlocks(vdk::GuestPtr<vdk::be_u64> free_blocks);
// True when the device has that many free blocks; else reports save error 8 (the shortfall).
bool HasSaveSpace(uint32_t blocks);

// True when a saved-game package of that file name (case-sensitive) is among the first 100
// listed; then writes its path to path_out when it is not 0.
bool FindSaveGameContent(uint32_t path_out, uint32_t file_name);
bool FindSaveGameContentEx(uint32_t path_out, uint32_t ignored, uint32_t file_name);
bool SaveGameContentExists(uint32_t file_name);
// The package path of a file name (260 characters at most).
bool BuildSaveContentPath(uint32_t path_out, uint32_t file_name);
uint32_t FormatSaveContentPath(uint32_t path_out, uint32_t file_name);
// The content root's name the content calls take. The image's content names are set on the first
// use of any of them, so a content call made before a save path was formatted (the saves counted
// on the title of a fresh start) names the root too.
uint32_t SaveContentRootName();

// Creates or replaces the package (display name: name) and its file ("AAAA", size, data); the
// path of name when path is 0. Reports save error 64 (the file name) on failure.
bool WriteSaveGameContent(uint32_t data, uint32_t size, uint32_t name, uint32_t path);
// Reads a package's payload into buffer (at most capacity bytes); with check_content the package
// is found and opened first. Reports save error 1 (the file name) on a failed read.
bool LoadSaveGameContent(uint32_t buffer, uint32_t capacity, uint32_t path, uint32_t check_content);
// The same, telling the payload's size (0 unless it was read).
bool LoadSaveGameContent(uint32_t buffer, uint32_t capacity, uint32_t path, uint32_t check_content,
                         uint32_t* size_read);
// Loads the package at path into a block of its own, as a check.
bool ProbeSaveGameContent(uint32_t path);
// Writes the captured frame as the save's picture package.
void SaveScreenPicture(uint32_t save_name);
void SaveScreenPictureForSave(uint32_t save_name);

uint32_t SetSaveNoticeRequest(uint32_t value);
uint32_t GetSaveNoticeRequest();

// Code-page 0 conversions, at most 260 units; AnsiToWide writes no terminator.
bool AnsiToWide(uint32_t wide_out, uint32_t text);
bool WideToAnsi(uint32_t out, uint32_t out_size, uint32_t wide);

// The stubs that keep their places: a size taken and nothing done, a size taken and 0 returned,
// an empty step of the front end's storage flow, and two without callers answering 0.
void ReserveSaveBuffer(uint32_t size);
uint32_t QuerySaveBufferUse(uint32_t size);
void StorageFlowStep();
uint32_t SaveContentUnusedA();
uint32_t SaveContentUnusedB();

// The front end's storage state as this layer uses it.
bool IsSaveDeviceUnavailable();
uint32_t GetSaveBufferSize();

}  // namespace tavo::frontend::services
