#include "links/win32/link_handlers_win32.h"

#include "links/addresses.h"
#include "links/win32/browser_opener_win32.h"
#include "ui/win32/main_window_win32.h"

namespace quorvel {

void OnAvatarButtonClicked() {
  const Text address = [] {
    const Text number_text = GetNumberBoxText();  // released as soon as the address is built
    return ComposeAvatarAddress(kAvatarHost, number_text);
  }();
  OpenUrlInBrowser(address);
}

void OnBannerFeedback(std::int32_t, std::int32_t) { OpenUrlInBrowser(kHomePageAddress); }

}  // namespace quorvel
