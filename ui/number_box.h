// The number box's text, as the link handlers read it on every platform.
#pragma once

#include "shell/text.h"

namespace quorvel {

// A fresh copy of the number box's text; empty when the box is empty.
Text GetNumberBoxText();

}  // namespace quorvel
