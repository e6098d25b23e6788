/*
 * Builds test data directly as reader records, without reading a file. MakeStructure turns boxes
 * into five-peak rectangles and sorts them per slot with the largest first. It sets the
 * structure's box to the union of the shape boxes, then adds the given references, numbered texts
 * and own element counts. Sref and Aref make placements that link by StructureIndex. MakeStream
 * wraps the structures with their count. RunTreePasses cuts reference cycles first, then runs the
 * hierarchy, size and count passes in that order.
 */
#include "StructureFixture.h"

#include "layoutdb/ReferenceGraph.h"
#include "layoutdb/StructurePasses.h"

#include <algorithm>

TSTRUCTURE MakeStructure(const QString& name, const std::vector<TShapeBox>& shapes,
                         const std::vector<TELEMENTSREF>& refs, int textCount)
{
    TSTRUCTURE s;
    s.StructureName = name;
    std::vector<TELEMENTSHAPE> ordered;
    for (const TShapeBox& box : shapes) {
        TELEMENTSHAPE shape;
        shape.LAYER = static_cast<uint8_t>(box.Slot);
        shape.PointMin = box.Min;
        shape.PointMax = box.Max;
        shape.Peaks = 5;
        shape.IsRectangle = true;
        // The rectangle figures come from the box sides; a 100 x 10 box gives SideMax 100 and
        // SideMin 10.
        shape.SideMax = std::max(box.Max.X - box.Min.X, box.Max.Y - box.Min.Y);
        shape.SideMin = std::min(box.Max.X - box.Min.X, box.Max.Y - box.Min.Y);
        ordered.push_back(shape);
    }
    // Slot ascending, then SideMax descending. Being stable, the sort keeps boxes of equal size in
    // their given order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const TELEMENTSHAPE& a, const TELEMENTSHAPE& b) {
        return a.LAYER != b.LAYER ? a.LAYER < b.LAYER : a.SideMax > b.SideMax;
    });
    s.Shapes.Assign(ordered);
    // Seeding from the first shape keeps the union from taking in (0, 0). Without shapes the
    // default box stays.
    if (!shapes.empty())
        s.PointMin = s.PointMax = shapes.front().Min;
    for (const TELEMENTSHAPE& shape : s.Shapes) {
        s.PointMin = {std::min(s.PointMin.X, shape.PointMin.X), std::min(s.PointMin.Y, shape.PointMin.Y)};
        s.PointMax = {std::max(s.PointMax.X, shape.PointMax.X), std::max(s.PointMax.Y, shape.PointMax.Y)};
    }
    s.SRef = refs;
    for (int i = 0; i < textCount; ++i) {
        TELEMENTTEXT text;
        text.TextString = QStringLiteral("T%1").arg(i);
        s.Text.push_back(text);
    }
    s.ShapesCount = static_cast<int32_t>(s.Shapes.size());
    s.SrefCount = static_cast<int32_t>(s.SRef.size());
    s.TextCount = textCount;
    // Only this structure's own elements; placed contents are counted by
    // CountAllElementInStructure.
    s.ElementCount = s.ShapesCount + s.SrefCount + s.TextCount;
    return s;
}

TELEMENTSREF Sref(int32_t placed, TPoint at)
{
    TELEMENTSREF ref;
    ref.StructureIndex = placed;
    // The link is StructureIndex. The name is only "S" followed by that index, e.g. S2, and need
    // not match the placed structure's StructureName.
    ref.SNAME = QStringLiteral("S%1").arg(placed);
    ref.XY = at;
    return ref;
}

TELEMENTSREF Aref(int32_t placed, TPoint at, TPoint colRow, TPoint pitch)
{
    TELEMENTSREF ref = Sref(placed, at);
    // COLROW holds the column and row counts; XYPitch is the step between columns and between
    // rows.
    ref.COLROW = colRow;
    ref.XYPitch = pitch;
    return ref;
}

TGDS2Stream MakeStream(std::vector<TSTRUCTURE> structures)
{
    TGDS2Stream stream;
    stream.StructureCount = static_cast<int32_t>(structures.size());
    stream.Structures = std::move(structures);
    return stream;
}

void RunTreePasses(TGDS2Stream& stream)
{
    CutReferenceCycles(stream);
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    CountAllElementInStructure(stream);
}
