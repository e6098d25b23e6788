/*
 * Builds the trace palette as one exclusive button group laid out five to a row. It reads the
 * chosen colour back from whichever colour button is checked, taking each button's colour from the
 * same RGB table that painted its icon.
 */
#include "mainwindow/WirePalette.h"

#include "mainwindow/ToolIcons.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QToolButton>

#include <algorithm>

namespace {

// Red, green, blue of each trace-colour button in button order.
constexpr int WireButtonRGB[WireColorButtonCount][3] = {
    {0, 0, 0},       {255, 0, 0},     {255, 128, 0},   {255, 255, 0},   {128, 255, 0},   {0, 255, 0},     {0, 255, 128},
    {0, 255, 255},   {0, 128, 255},   {0, 0, 255},     {128, 0, 255},   {255, 0, 255},   {255, 0, 128},   {255, 128, 128},
    {255, 255, 128}, {128, 255, 128}, {128, 255, 255}, {128, 128, 255}, {255, 128, 255},
};

constexpr int ButtonsPerRow = 5;
constexpr int ButtonSide = 26;

}  // namespace

TColor WireButtonColor(int index)
{
    // The index is clamped, so -3 gives the first colour and 40 the last, and nothing outside the
    // table is read.
    const int(&rgb)[3] = WireButtonRGB[std::clamp(index, 0, WireColorButtonCount - 1)];
    return MakeTColor(rgb[0], rgb[1], rgb[2]);
}

TWirePalette::TWirePalette(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* group = new QButtonGroup(this);
    // Checking any button unchecks the others, so the erase button and the colours exclude each
    // other.
    group->setExclusive(true);
    const auto add = [&](const QString& name, const QIcon& icon, int position) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setIcon(icon);
        // The icon is 20 pixels, 6 less than the 26-pixel button.
        button->setIconSize(QSize(ButtonSide - 6, ButtonSide - 6));
        button->setCheckable(true);
        button->setFixedSize(ButtonSide, ButtonSide);
        group->addButton(button);
        // The 19 colours fill positions 0 to 18, rows 0 to 3. The erase button takes position 19,
        // row 3 column 4.
        layout->addWidget(button, position / ButtonsPerRow, position % ButtonsPerRow);
        return button;
    };
    for (int i = 0; i < WireColorButtonCount; ++i)
        SpeedButtonWire[static_cast<size_t>(i)] = add(QStringLiteral("SpeedButtonWire%1").arg(i, 2, 10, QLatin1Char('0')),
                                                      ToolIcon(TToolIcon::WireColor, static_cast<int>(WireButtonColor(i))), i);
    SpeedButtonWireErase = add(QStringLiteral("SpeedButtonWireErase"), ToolIcon(TToolIcon::WireErase), WireColorButtonCount);
    // Sets the start state in which exactly one button is down.
    SpeedButtonWire[0]->setChecked(true);
    adjustSize();
}

TColor TWirePalette::GetWireColor() const
{
    // Returns the lowest checked colour button. In the exclusive group that is the only one.
    for (int i = 0; i < WireColorButtonCount; ++i)
        if (SpeedButtonWire[static_cast<size_t>(i)]->isChecked())
            return WireButtonColor(i);
    return MakeTColor(255, 255, 255);
}

bool TWirePalette::WireEraseDown() const { return SpeedButtonWireErase->isChecked(); }
