// The addresses the program opens and the command line that opens them.
#pragma once

#include <string_view>

#include "shell/text.h"

namespace quorvel {

// Settings of the build; see QUORVEL_AVATAR_HOST and QUORVEL_HOME_PAGE in
// cmake/link_settings.cmake.
extern const std::string_view kAvatarHost;
extern const std::string_view kHomePageAddress;

// The avatar picture's download address, the number text standing unchanged (not trimmed,
// checked or encoded) in all four of its places.
Text ComposeAvatarAddress(std::string_view avatar_host, std::string_view number_text);

// The system's URL-protocol handler followed directly by the address, with no quoting.
inline constexpr std::string_view kOpenerCommandPrefix = "rundll32.exe url.dll,FileProtocolHandler ";
Text ComposeOpenerCommandLine(std::string_view address);

}  // namespace quorvel
