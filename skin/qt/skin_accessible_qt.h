// A dressed window as a screen reader sees it.
#pragma once

class QWidget;

namespace quorvel {

// From now on the dressed window is, to a screen reader, a frame named by its title whose
// children are its own and the caption's boxes, push buttons that can be pressed.
void MakeFrameAccessible(QWidget* window);

}  // namespace quorvel
