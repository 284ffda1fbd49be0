// Save content storage: the save package on the storage device.
#include <vdk/guest/guest.h>

#include "frontend/services/save_content_api.h"

namespace tavo::frontend::services {

uint32_t GetSaveDeviceFreeBlocks() { return 0; }
bool QuerySaveDeviceFreeBlocks(vdk::GuestPtr<vdk::be_u64>) { return false; }
bool HasSaveSpace(uint32_t) { return false; }
bool FindSaveGameContent(uint32_t, uint32_t) { return false; }
bool FindSaveGameContentEx(uint32_t, uint32_t, uint32_t) { return false; }
bool SaveGameContentExists(uint32_t) { return false; }
bool BuildSaveContentPath(uint32_t, uint32_t) { return true; }
uint32_t FormatSaveContentPath(uint32_t, uint32_t) { return 1; }
bool WriteSaveGameContent(uint32_t, uint32_t, uint32_t, uint32_t) { return true; }
bool LoadSaveGameContent(uint32_t, uint32_t, uint32_t, uint32_t) { return false; }
bool ProbeSaveGameContent(uint32_t) { return false; }
void SaveScreenPicture(uint32_t) {}
void SaveScreenPictureForSave(uint32_t) {}
uint32_t SetSaveNoticeRequest(uint32_t value) { return value; }
uint32_t GetSaveNoticeRequest() { return 0; }
bool AnsiToWide(uint32_t, uint32_t) { return true; }
bool WideToAnsi(uint32_t, uint32_t, uint32_t) { return true; }
void ReserveSaveBuffer(uint32_t) {}
uint32_t QuerySaveBufferUse(uint32_t) { return 0; }
void StorageFlowStep() {}
uint32_t SaveContentUnusedA() { return 0; }
uint32_t SaveContentUnusedB() { return 0; }
bool IsSaveDeviceUnavailable() { return true; }
void PostStorageMessage(uint32_t, uint32_t) {}
void StartSaveNotice(uint32_t, uint32_t) {}
uint32_t GetSaveBufferSize() { return kSaveBufferSize; }

}  // namespace tavo::frontend::services
