/*
 * Gives the draw tests a data set and a layout image that are set up the same way each time. The
 * constructor loads startup layers and turns off the margin, axis lines and grid. Load reads bytes
 * into data set 0 and runs the post-load passes. The calls go in order: Load, then Show to prepare
 * a view, then Draw to render and compose it. FittedView builds a view geometry on its own, apart
 * from the fixture.
 */
#include "DrawFixture.h"

#include "layoutdb/ReferenceGraph.h"
#include "layoutdb/SpatialIndex.h"
#include "layoutdb/StructurePasses.h"
#include "tests/support/ReadBytes.h"

#include <gtest/gtest.h>

TDrawFixture::TDrawFixture()
{
    SetStartupLayerValues(Layers);
    Data->DisplayMargin = 0;
    Data->AxisLineMode = 0;
    Data->IsDrawGrid = false;
    Image->ImageIndex = 0;
    Image->DataIndex = 0;
}

void TDrawFixture::Load(const QByteArray& bytes, int32_t indexLimit)
{
    TGDS2Stream& stream = Stream();
    // ASSERT returns from Load only, so on a failed read the passes are skipped and the test goes
    // on.
    ASSERT_EQ(ReadGDSBytes(bytes, stream).Status, TGDSReadStatus::Ok);
    CutReferenceCycles(stream);
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    CountAllElementInStructure(stream);
    MakeDevidedStructure(stream, indexLimit);
    Image->MaxStringWidth = CalcStructureFontSize(stream, Data->DisplayFontName, Data->DisplayFontSize);
}

int32_t TDrawFixture::Index(const char* name) const
{
    return StructureNameToIndex(Data->GDS2Stream[0], QString::fromLatin1(name));
}

bool TDrawFixture::Show(int32_t s, TPoint min, TPoint max, int width, int height)
{
    Image->CanvasClear(width, height, Data->BackGroundColor);
    Image->StructureIndex = s;
    Image->View.DisplayPointMin = min;
    Image->View.DisplayPointMax = max;
    // The view bounds are set before DrawStructureBitmapInit, so the preparation uses them.
    return Image->DrawStructureBitmapInit(s, *Data, Layers);
}

TRenderContext TDrawFixture::Context() const { return Image->MakeRenderContext(Image->StructureIndex, *Data, Layers); }

QImage TDrawFixture::Draw(bool outerRing)
{
    const TRenderContext context = Context();
    Image->DrawStructureBitmapByLayer(context, false);
    if (outerRing)
        Image->DrawStructureBitmapByLayer(context, true);
    Image->ComposeTiles(*Data);
    // The centre tiles go first and the outer ring only on request, before composing; copy() makes
    // the returned picture its own, apart from later draws.
    return Image->CADImage.Image().copy();
}

void TDrawFixture::SetLayer(int slot, TColor color, int patternIndex)
{
    TLAYER& layer = Layers[static_cast<size_t>(slot)];
    layer.Color = color;
    // The palette index follows the colour, and the pattern bitmaps are rebuilt for the whole
    // table after each change.
    layer.ColorIndex = PaletteColorIndex(color);
    layer.PatternIndex = static_cast<uint8_t>(patternIndex);
    MakeLayerPatternBitmaps(Layers);
}

TViewGeometry FittedView(TPoint min, TPoint max, int width, int height, bool mirror, int angle)
{
    TViewGeometry view;
    view.MirrorMode = mirror;
    view.RotationAngle = angle;
    view.DisplayPointMin = min;
    view.DisplayPointMax = max;
    view.ImageWidth = width;
    view.ImageHeight = height;
    // The rotation is computed before the zoom and origin; a failed fit records a test failure but
    // the view is still returned.
    CalcStructureRotate(view);
    EXPECT_TRUE(CalcZoomRatioAndOrigin(view));
    return view;
}
