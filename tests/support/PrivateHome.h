#pragma once

#include "support/ScratchFolder.h"

#include <QProcessEnvironment>

// The environment of a velmora process run as from a terminal in a private home inside the
// folder (home/, runtime/): English messages, no model, no display, no log rules.
namespace PrivateHome {
QProcessEnvironment environment(const ScratchFolder& folder);
}
