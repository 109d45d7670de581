// The two link handlers: the avatar of the typed number, and the maker's home page.
#pragma once

#include <cstdint>

namespace quorvel {

void OnAvatarButtonClicked();
void OnBannerFeedback(std::int32_t first, std::int32_t second);

}  // namespace quorvel
