#pragma once
// A menu item that runs a command shows the command's first key combination beside its caption.
// The item keeps its caption and its command, so that the key text is set again whenever the keys
// change; every window's menus are marked this way and filled by the main window.
#include "layoutwindow/Commands.h"

#include <QString>

#include <optional>

class QAction;

// Marks `item` as running `command`; its present text is its caption.
void SetMenuItemCommand(QAction* item, TCommand command);
// The command `item` was marked with; none for other items.
std::optional<TCommand> MenuItemCommand(const QAction* item);
// The caption, then the key text after a tab (where menus show keys); the caption alone for none.
void SetMenuItemKeyText(QAction* item, const QString& keys);
