#include "links/link_handlers.h"

#include "links/addresses.h"
#include "links/browser_opener.h"
#include "ui/number_box.h"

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
