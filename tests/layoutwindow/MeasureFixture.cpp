#include "MeasureFixture.h"

#include <gtest/gtest.h>

void TMeasureFixture::ShowStructure(const QByteArray& bytes, const char* name, TPoint min, TPoint max, int width, int height, int32_t indexLimit)
{
    Load(bytes, indexLimit);
    ASSERT_TRUE(Show(Index(name), min, max, width, height));
}

TMeasureContext TMeasureFixture::Context() const
{
    TMeasureContext c;
    c.Stream = &Data->GDS2Stream[0];
    c.Layers = &Layers;
    c.StructureIndex = Image->StructureIndex;
    c.View = Image->View;
    c.SizeLimitInCADSize = Image->Limits.SizeLimitInCADSize;
    c.DisplayHierarchy = Image->DisplayHierarchy;
    c.DisplayFullArray = Data->DisplayFullArray;
    c.LayersDisplayOrder = Data->LayersDisplayOrder;
    c.SnapGrid = Data->SnapGrid;
    return c;
}
