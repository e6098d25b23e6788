/*
 * Builds the polygon-data output-mode panel as a row of three checkable tool buttons in one
 * exclusive group. Mode reads the chosen output back from whichever button is down.
 */
#include "mainwindow/PolygonDataPanel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

TPolygonDataPanel::TPolygonDataPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // Each button is checkable, auto-raised and 30 by 30 pixels, and joins the exclusive group, so
    // pressing one releases the other two.
    const auto button = [&](const char* caption, const char* hint) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(caption));
        b->setToolTip(QString::fromLatin1(hint));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFixedSize(30, 30);
        group->addButton(b);
        layout->addWidget(b);
        return b;
    };
    // The row order is P, PC, C, which differs from the numeric suffixes; Mode looks the buttons
    // up by field, not position.
    SpeedButtonGetPolygon1 = button("P", "Peaks");
    SpeedButtonGetPolygon3 = button("PC", "Peaks and Center");
    SpeedButtonGetPolygon2 = button("C", "Center");
    // With Peaks down from the start, the exclusive group always has exactly one button down.
    SpeedButtonGetPolygon1->setChecked(true);
    adjustSize();
}

TPolygonDataMode TPolygonDataPanel::Mode() const
{
    if (SpeedButtonGetPolygon3->isChecked())
        return TPolygonDataMode::PeaksAndCenter;
    if (SpeedButtonGetPolygon2->isChecked())
        return TPolygonDataMode::Center;
    return TPolygonDataMode::Peaks;
}
