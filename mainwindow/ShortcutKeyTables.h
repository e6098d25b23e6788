#pragma once
// The four shortcut tables: their default rows, decoding the key strings into codes and flags,
// writing the strings back from them, and which command each main-table row runs.
#include "layoutdb/MainFormData.h"
#include "layoutwindow/Commands.h"

// Loads the default rows. Alternatives without a default (the third of a main row, the second
// and third of a pan or wheel row) keep their strings; all codes and flags are cleared.
void InitializeShortcurKey(TMainFormData& data);
// Decodes every key string of the four tables into its code and flags.
void DecodeShortcurKey(TMainFormData& data);
// Rewrites every key string from its code and flags (wheel rows: alternative 1 only).
void EncodeShortcurKey(TMainFormData& data);

// The command of each row of the main-window table.
extern const std::array<TCommand, MainShortcutKeyCount> MainShortcutCommands;

// The first key combination of the row that runs `command` in the main or layout-window table,
// written as the key string of the code and flags that fire it; empty when there is no such row
// or the first alternative names no key (it never fires). Menus show it beside the command.
QString FirstShortcutText(const TMainFormData& data, TCommand command);
