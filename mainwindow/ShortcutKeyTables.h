#pragma once
// The default rows of the four shortcut tables: command names and key strings.
#include "layoutdb/MainFormData.h"

void InitializeShortcurKey(TMainFormData& data);
