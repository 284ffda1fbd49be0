// The message box and the gamer card.
#include <vdkruntime/system/dialogs.h>

namespace vdk::system {

void SetMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter>) {}
void SetMessageBoxAnswerHook(std::function<uint32_t(const MessageBoxRequest&)>) {}
uint32_t AutomaticAnswer(const MessageBoxRequest& request) { return request.focus_button; }
uint32_t XamShowMessageBoxUI(uint32_t, GuestPtr<be_u16>, GuestPtr<be_u16>, uint32_t,
                             GuestPtr<be_u32>, uint32_t, uint32_t, GuestPtr<be_u32>,
                             GuestPtr<files::XOverlapped>) {
  return kDialogInvalidParameter;
}
uint32_t XamShowGamerCardUIForXUID(uint32_t, uint64_t) { return 0; }

}  // namespace vdk::system
