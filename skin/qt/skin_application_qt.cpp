// The window's created event on Linux: the program dresses its window in the built-in skin
// with the glass look, while it is still hidden, as on Windows. The skin is read from the
// executable's own bytes, as the build unpacked it, or from its file where the build could
// not; nothing is written anywhere. A skin that cannot be read leaves the toolkit's own look.
#include "skin/skin_application.h"

#include "resources/qt/carried_data_qt.h"
#include "skin/builtin_skins.h"
#include "skin/qt/skinned_window_qt.h"
#include "ui/qt/main_window_qt.h"

namespace quorvel {

void OnMainWindowCreated() {
  QWidget* window = MainWindowWidget();
  const IconImage* icon = ProgramIconImage();
  if (!AttachUnpackedSkin(window, AppliedSkinContent(), icon) &&
      !AttachSkin(window, BuiltInSkinBytes(kAppliedSkinNumber), icon)) {
    return;
  }
  SetSkinAero(window, true);
}

}  // namespace quorvel
