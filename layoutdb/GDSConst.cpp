/*
 * Builds a shape list from full shape values, ranks its outline bits, and appends or replaces
 * texts while sharing recent string and transform entries.
 */
#include "layoutdb/GDSConst.h"

void TShapeList::Assign(std::span<const TELEMENTSHAPE> shapes)
{
    LayerStart.fill(0);
    Boxes.resize(shapes.size());
    Outlines.clear();
    OutlineBits.assign((shapes.size() + 63) / 64, 0);
    WireTraceOff.clear();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const TELEMENTSHAPE& shape = shapes[i];
        // Counts go one slot ahead, so the running sum below turns them into starts: 2 shapes in
        // slot 0 and 3 in slot 1 give LayerStart 0, 2, 5.
        ++LayerStart[static_cast<size_t>(shape.LAYER) + 1];
        Boxes[i] = {shape.PointMin, shape.PointMax};
        TELEMENTSHAPE asRectangle = shape;
        SetRectangleFigures(asRectangle);
        // A shape is kept as its box alone only if reading it back gives the same values: a
        // five-peak rectangle with no centre line whose figures match those worked out from its
        // box.
        const bool plainRectangle = shape.IsRectangle && shape.Peaks == 5 && shape.LinePeaks == 0 &&
            asRectangle.SideMax == shape.SideMax && asRectangle.SideMin == shape.SideMin && asRectangle.AreaPerPeaks == shape.AreaPerPeaks;
        if (plainRectangle)
            continue;
        OutlineBits[i >> 6] |= uint64_t{1} << (i & 63);
        TShapeOutlineRecord o;
        o.VertexOffset = shape.VertexOffset;
        o.Peaks = shape.Peaks;
        o.LinePeaksAndRectangle = static_cast<uint16_t>((shape.LinePeaks & ~TShapeOutlineRecord::RectangleFlag) |
                                                        (shape.IsRectangle ? TShapeOutlineRecord::RectangleFlag : 0));
        o.AreaPerPeaks = shape.AreaPerPeaks;
        o.SideMin = shape.SideMin;
        o.SideMax = shape.SideMax;
        Outlines.push_back(o);
    }
    for (size_t slot = 0; slot < LayerSlotCount; ++slot)
        LayerStart[slot + 1] += LayerStart[slot];
    // Records were pushed in position order, so the ranks let each shape find its record by
    // counting bits.
    RankOutlines();
    for (size_t i = 0; i < shapes.size(); ++i) {
        // The flags are set once Boxes is sized, because the first call sizes WireTraceOff from
        // it.
        if (!shapes[i].WireTraceEnable)
            SetWireTraceEnable(i, false);
    }
}

void TShapeList::RankOutlines()
{
    OutlineRank.resize(OutlineBits.size());
    // A running count of the bits before each word: words with 3 and 5 bits give ranks 0 and 3.
    uint32_t before = 0;
    for (size_t w = 0; w < OutlineBits.size(); ++w) {
        OutlineRank[w] = before;
        before += static_cast<uint32_t>(std::popcount(OutlineBits[w]));
    }
}

uint32_t TTextList::InternString(const QString& string)
{
    // Hand-built lists look back a little; the reader interns every string itself.
    const size_t first = Strings.size() > 64 ? Strings.size() - 64 : 0;
    // Only the last 64 entries are searched, newest first, so an older duplicate gets a second
    // entry.
    for (size_t k = Strings.size(); k-- > first;) {
        if (Strings[k].TextString == string)
            return static_cast<uint32_t>(k);
    }
    Strings.push_back({string, {}});
    return static_cast<uint32_t>(Strings.size() - 1);
}

uint32_t TTextList::InternTransform(const TTextTransformRecord& transform)
{
    const size_t first = Transforms.size() > 64 ? Transforms.size() - 64 : 0;
    for (size_t k = Transforms.size(); k-- > first;) {
        if (Transforms[k] == transform)
            return static_cast<uint32_t>(k);
    }
    Transforms.push_back(transform);
    return static_cast<uint32_t>(Transforms.size() - 1);
}

void TTextList::push_back(const TELEMENTTEXT& text)
{
    Records.push_back({text.XY, InternString(text.TextString), InternTransform({text.STRANS, text.MAG, text.ANGLE})});
}

void TTextList::Set(size_t i, const TELEMENTTEXT& text)
{
    // Entries the replaced record used stay in the tables.
    Records[i] = {text.XY, InternString(text.TextString), InternTransform({text.STRANS, text.MAG, text.ANGLE})};
}
