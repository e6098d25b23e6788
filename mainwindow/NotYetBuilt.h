#pragma once
// Commands whose feature is not in the program yet. Their menu items, tool buttons and shortcut
// rows stay disabled; each feature takes its own lines out of the list when it lands.
#include "layoutwindow/Commands.h"

bool IsNotYetBuilt(TCommand command);
