#pragma once
// A shown structure ready for the measuring tools: the draw fixture's data set and view, and the
// measuring context built from them as the layout window builds it.
#include "DrawFixture.h"
#include "layoutwindow/MeasureContext.h"
#include "tests/support/GdsBuilder.h"

struct TMeasureFixture : TDrawFixture {
    // Reads bytes and shows structure `name` with min..max on a width x height picture.
    void ShowStructure(const QByteArray& bytes, const char* name, TPoint min, TPoint max, int width = 1000, int height = 1000,
                       int32_t indexLimit = 100000);
    TMeasureContext Context() const;
    TPoint Pixel(TPoint p) const { return CADToCanvasPoint(Image->View, p); }
};

// GDSII bytes of one structure "TOP" (plus any extra structures written by body).
template <typename Body>
QByteArray TopBytes(Body body)
{
    GdsBuilder b;
    b.Begin();
    body(b);
    b.EndLib();
    return b.Bytes();
}
