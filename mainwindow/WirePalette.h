#pragma once
// The wire trace's palette: nineteen trace-colour buttons and an erase button, one group in which
// exactly one button is down (the first colour at start). A trace takes the colour of the pressed
// button; with the erase button down a click removes the clicked trace instead.
#include "common/Color.h"

#include <QWidget>

#include <array>

class QToolButton;

constexpr int WireColorButtonCount = 19;

// The colour of trace-colour button `index` (0 to 18).
TColor WireButtonColor(int index);

class TWirePalette : public QWidget {
    Q_OBJECT
public:
    explicit TWirePalette(QWidget* parent = nullptr);

    std::array<QToolButton*, WireColorButtonCount> SpeedButtonWire{};  // SpeedButtonWire00 .. SpeedButtonWire18
    QToolButton* SpeedButtonWireErase = nullptr;

    // The colour of the first pressed colour button; white when none is (the erase button is down).
    TColor GetWireColor() const;
    bool WireEraseDown() const;
};
