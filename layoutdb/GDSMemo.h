#pragma once
// A memo: a numbered note pinned to a point of a structure of data set 0. The main window keeps
// GDSMemoCount slots for the whole run; the memo number shown to the user is the slot index + 1.
#include "common/Geometry.h"

#include <QString>

#include <array>
#include <cstdint>

constexpr int GDSMemoCount = 200;

struct TGDSMemo {
    int32_t StructureIndex = 0;  // a structure of data set 0 (may lie outside it after a load)
    TPoint XY;                   // the marked point, structure coordinates
    QString Memo;                // the text; line breaks are CR LF
    bool Using = false;          // the slot holds a memo
    TPoint PointMin, PointMax;   // the label box as last drawn, pixels of the picture
    bool Checked = false;        // the tick of the memo's row
    bool Active = false;         // the memo picked last
};

using TGDSMemoSlots = std::array<TGDSMemo, GDSMemoCount>;
