// The skin on Linux: a top-level window dressed in a decoded skin draws its own frame,
// caption and caption boxes, and its push buttons and edit boxes get the skin's faces. The
// pixels come from the portable painter, the same code the Windows skin library paints
// with; Qt only places them and draws the texts with the platform's font.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <QRect>

#include "ui/icon_image.h"

class QWidget;

namespace quorvel {

// Dresses a hidden top-level window, whose children sit at client coordinates, in the skin
// given as a skin file's bytes: the window becomes frameless at its outer size (its client
// size and the Windows frame of ui/layout.h, so that the client area keeps its size), its
// children move into the client area below the caption, and the skin paints it from then
// on. The bytes are decoded before it returns and not referenced afterwards. The caption
// shows the icon given, boxed down to 16 x 16, or to as many device pixels on a
// high-density screen, where the whole window is painted at the screen's resolution (none
// for a null one). False, with nothing changed, when the skin cannot be read.
bool AttachSkin(QWidget* window, std::span<const std::uint8_t> skin, const IconImage* icon);
// The same with the skin's content already unpacked from its file.
bool AttachUnpackedSkin(QWidget* window, std::span<const std::uint8_t> content,
                        const IconImage* icon);

// The glass look on or off for a dressed window; nothing for another.
void SetSkinAero(QWidget* window, bool on);

// For pictures of windows that are not the active one (the skin gallery): the caption keeps
// the active look whatever the focus does.
void KeepSkinActive(QWidget* window);

// The caption's boxes, for the accessible frame: where a box of a dressed window lies in
// the window (none when it is not shown), and pressing it as a click on it does.
enum class CaptionButton { kMinimise, kClose };
std::optional<QRect> CaptionButtonRect(const QWidget* window, CaptionButton button);
void PressCaptionButton(QWidget* window, CaptionButton button);

}  // namespace quorvel
