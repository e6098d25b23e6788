/*
 * Loads the given bytes, shows a named structure and builds the measuring context from the
 * fixture's image, data and layer table.
 */
#include "MeasureFixture.h"

#include <gtest/gtest.h>

void TMeasureFixture::ShowStructure(const QByteArray& bytes, const char* name, TPoint min, TPoint max, int width, int height, int32_t indexLimit)
{
    Load(bytes, indexLimit);
    ASSERT_TRUE(Show(Index(name), min, max, width, height));
}

TMeasureContext TMeasureFixture::Context() const { return MakeMeasureContext(*Image, *Data, Layers); }
