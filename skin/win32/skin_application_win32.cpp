#include "skin/win32/skin_application_win32.h"

namespace quorvel {

void OnMainWindowCreated() {}

}  // namespace quorvel
