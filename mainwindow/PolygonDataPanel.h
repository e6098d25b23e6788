#pragma once
// The polygon-data tool's output-mode panel: three flat buttons of one group, exactly one down.
#include "layoutwindow/PolygonData.h"

#include <QWidget>

class QToolButton;

class TPolygonDataPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPolygonDataPanel(QWidget* parent = nullptr);

    QToolButton* SpeedButtonGetPolygon1 = nullptr;  // "Peaks", down at start
    QToolButton* SpeedButtonGetPolygon3 = nullptr;  // "Peaks and Center"
    QToolButton* SpeedButtonGetPolygon2 = nullptr;  // "Center"

    TPolygonDataMode Mode() const;
};
