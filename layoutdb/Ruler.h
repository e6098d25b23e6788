#pragma once
// One measuring ruler of a layout window, in the shown structure's coordinates.
#include "layoutdb/GDSConst.h"

#include <QString>

#include <cstdint>

struct TRuler {
    TPoint BeginPoint;
    TPoint EndPoint;
    double RulerLength = 0.0;   // micrometres, rounded to 6 decimals
    bool Using = false;         // the slot holds a ruler
    double Theta = 0.0;         // direction begin to end, radians in [0, 2 pi), y downwards
    double ThetaA = 0.0;        // Theta - pi/2: the side of the label and the one-sided ticks
    double ThetaB = 0.0;        // Theta + pi/2
    int16_t BeginPointLayer = -1;  // layer slot of the edge the begin snapped to, -1 none
    int16_t EndPointLayer = -1;
    QString Comment;            // empty for rulers measured by hand
};
