/*
 * Keeps a menu item's caption and command as dynamic properties on the action, so each new key
 * text is built from the stored caption and never from a text that already carries keys.
 */
#include "layoutwindow/MenuKeyText.h"

#include <QAction>
#include <QVariant>

namespace {

constexpr char CaptionProperty[] = "MenuCaption";
constexpr char CommandProperty[] = "MenuCommand";

}  // namespace

void SetMenuItemCommand(QAction* item, TCommand command)
{
    // Must run before SetMenuItemKeyText, because that function reads the caption back from this
    // property.
    item->setProperty(CaptionProperty, item->text());
    item->setProperty(CommandProperty, static_cast<int>(command));
}

std::optional<TCommand> MenuItemCommand(const QAction* item)
{
    const QVariant command = item->property(CommandProperty);
    // An item never marked has no such property, so the variant is invalid.
    if (!command.isValid())
        return std::nullopt;
    return static_cast<TCommand>(command.toInt());
}

void SetMenuItemKeyText(QAction* item, const QString& keys)
{
    const QString caption = item->property(CaptionProperty).toString();
    item->setText(keys.isEmpty() ? caption : caption + QLatin1Char('\t') + keys);
}
