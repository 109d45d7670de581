// The window's created event: dressing it with the skin while it is still hidden.
#pragma once

namespace quorvel {

void OnMainWindowCreated();

}  // namespace quorvel
