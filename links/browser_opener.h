// Handing an address to the user's default browser, each platform in its own way.
#pragma once

#include <string_view>

namespace quorvel {

// The address goes over unchanged and the call does not wait for the browser. Every failure
// is silent; only a failed allocation is fatal. Nothing survives the call.
void OpenUrlInBrowser(std::string_view address);

}  // namespace quorvel
