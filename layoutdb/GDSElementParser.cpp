#include "layoutdb/GDSElementParser.h"

#include "layoutdb/GDSDecode.h"
#include "layoutdb/GDSElementFields.h"
#include "layoutdb/GDSRecordSource.h"
#include "layoutdb/GDSRecordTypes.h"
#include "layoutdb/ShapeGeometry.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <span>
#include <utility>

namespace GDSReading {

namespace {

enum class ElementKind { None, Boundary, Path, Box, Sref, Aref, Text };

// The most points a shape element of this kind can have.
size_t MostPoints(ElementKind kind) { return kind == ElementKind::Path ? MaxPathPoints : MaxShapePoints; }

// What the user is told of a shape element left out for its points.
QString ShapeLeftOutMessage(ElementKind kind, int64_t offset, size_t points)
{
    const bool path = kind == ElementKind::Path;
    return QStringLiteral("A %1 of %2 points at byte offset %3 was left out: a %4 holds at most %5 points.")
        .arg(QLatin1String(path ? "PATH" : kind == ElementKind::Box ? "BOX" : "BOUNDARY"))
        .arg(points)
        .arg(offset)
        .arg(QLatin1String(path ? "path" : "shape"))
        .arg(MostPoints(kind));
}

// Parses the element records of one chunk. Counting and storing go through the same decisions,
// so that the second pass stores exactly what the first counted.
template <bool Store>
class ChunkParser {
public:
    ChunkParser(Chunk& chunk, TSTRUCTURE* target) : C(chunk), S(target) {}

    void Run(const ByteSource& source)
    {
        std::vector<uint8_t> buffer;  // freed with the chunk: nothing of reading outlives it
        RecordSource records(source, C.Begin, C.End, buffer);
        if constexpr (Store) {
            Slot = C.SlotBase;
            Vertex = C.VertexBase;
            OutlineAt = C.OutlineBase;
            Reference = C.ReferenceBase;
            TextAt = C.TextBase;
        }
        GDSRecordView r;
        while (records.Read(r) == RecordSource::Next::Record) {
            if (!Handle(r))
                return;
        }
    }

private:
    bool Handle(const GDSRecordView& r);
    void StoreElement();
    void StoreShape();
    void Grow(const TPoint& min, const TPoint& max)
    {
        if (!C.HasBox) {
            C.BoxMin = min;
            C.BoxMax = max;
            C.HasBox = true;
            return;
        }
        C.BoxMin = {std::min(C.BoxMin.X, min.X), std::min(C.BoxMin.Y, min.Y)};
        C.BoxMax = {std::max(C.BoxMax.X, max.X), std::max(C.BoxMax.Y, max.Y)};
    }

    uint32_t TextStringIndex();
    uint32_t TextTransformIndex();

    Chunk& C;
    TSTRUCTURE* S;
    ElementKind Kind = ElementKind::None;

    // Scratch of the open element; every opening record starts it afresh.
    int ShapeSlot = -1;
    int64_t ElementOffset = 0;   // of the opening record, to name an element left out
    std::vector<TPoint> Points;  // at most MaxShapePoints, however many XY records give them
    size_t PointsGiven = 0;      // by the XY records of the list; beyond the most, Points stops growing
    bool PreviousWasXY = false;  // so that an XY record right after another adds to Points
    int32_t Width = 0, PathType = 0, BgnExtn = 0, EndExtn = 0;
    TELEMENTSREF Ref;
    QByteArray RefName;
    TPoint P2, P3;
    bool HasArrayPoints = false;
    TPoint TextXY;
    TSTRANS TextStrans;
    double TextAngle = 0.0;
    QByteArray TextBytes;
    bool TextHasXY = false;
    QHash<QByteArray, uint32_t> TextStringIds;
    std::map<TextTransformKey, uint32_t> TextTransformIds;
    std::vector<TPoint> Outline;

    // Storing cursors.
    std::array<uint32_t, LayerSlotCount> Slot{};
    uint64_t Vertex = 0;
    uint32_t OutlineAt = 0;
    uint32_t Reference = 0;
    uint32_t TextAt = 0;
};

template <bool Store>
uint32_t ChunkParser<Store>::TextStringIndex()
{
    auto it = TextStringIds.constFind(TextBytes);
    if (it != TextStringIds.constEnd())
        return it.value();
    const auto id = static_cast<uint32_t>(C.TextStrings.size());
    C.TextStrings.push_back(DecodeGDSBytes(TextBytes));
    TextStringIds.insert(TextBytes, id);
    return id;
}

template <bool Store>
uint32_t ChunkParser<Store>::TextTransformIndex()
{
    const auto [it, added] = TextTransformIds.try_emplace(TransformKeyOf(TextStrans, TextAngle), static_cast<uint32_t>(C.TextTransforms.size()));
    if (added)
        C.TextTransforms.push_back({TextStrans, 1.0, TextAngle});
    return it->second;
}

template <bool Store>
void ChunkParser<Store>::StoreShape()
{
    if (ShapeSlot < 0 || Points.empty())
        return;
    if (PointsGiven > MostPoints(Kind)) {
        // More points than a shape holds: the element is left out, and the counting pass says so.
        if constexpr (!Store)
            C.LeftOut.push_back(ShapeLeftOutMessage(Kind, ElementOffset, PointsGiven));
        return;
    }
    TELEMENTSHAPE shape;
    std::span<const TPoint> vertices;  // the outline vertices, which give the box
    if (Kind == ElementKind::Box) {
        shape.IsRectangle = true;
        shape.Peaks = 5;
        vertices = Points;
    } else if (Kind == ElementKind::Boundary) {
        const size_t n = Points.size();
        if (n == 5)
            shape.IsRectangle = Points[4] == Points[0] && IsRectangleOf4(Points.data());
        else if (n == 4)
            shape.IsRectangle = IsRectangleOf4(Points.data());
        shape.Peaks = static_cast<uint16_t>(shape.IsRectangle ? 5 : n);
        vertices = Points;
    } else {
        if (Points.size() < 2)
            return;
        shape.LinePeaks = static_cast<uint16_t>(Points.size());
        shape.Peaks = static_cast<uint16_t>(2 * Points.size() + 1);
        shape.IsRectangle = Points.size() == 2 && (Points[0].X == Points[1].X || Points[0].Y == Points[1].Y);
        if constexpr (Store) {
            ConvertPathToPolygon(Points, Width, PathType, BgnExtn, EndExtn, Outline);
            vertices = Outline;
        }
    }
    const size_t outlineStored = shape.IsRectangle ? 0 : shape.Peaks;
    const size_t centreStored = Kind == ElementKind::Path ? Points.size() : 0;
    const bool plainRectangle = shape.IsRectangle && centreStored == 0;
    if constexpr (Store) {
        // The storing pass reads the file again: should it have changed in between, nothing is
        // written beyond what the counting pass made room for.
        const size_t slot = static_cast<size_t>(ShapeSlot);
        if (Slot[slot] >= C.SlotBase[slot] + C.SlotCounts[slot] || Vertex + outlineStored + centreStored > C.VertexBase + C.VertexCount ||
            (!plainRectangle && OutlineAt >= C.OutlineBase + C.OutlineCount))
            return;
    }
    if constexpr (!Store) {
        ++C.SlotCounts[static_cast<size_t>(ShapeSlot)];
        C.VertexCount += outlineStored + centreStored;
        C.OutlineCount += plainRectangle ? 0 : 1;
    } else {
        shape.PointMin = shape.PointMax = vertices.front();
        for (const TPoint& p : vertices) {
            shape.PointMin.X = std::min(shape.PointMin.X, p.X);
            shape.PointMin.Y = std::min(shape.PointMin.Y, p.Y);
            shape.PointMax.X = std::max(shape.PointMax.X, p.X);
            shape.PointMax.Y = std::max(shape.PointMax.Y, p.Y);
        }
        Grow(shape.PointMin, shape.PointMax);
        shape.VertexOffset = static_cast<uint32_t>(Vertex);
        TPoint* out = S->Vertices.data() + Vertex;
        if (outlineStored)
            out = std::copy(vertices.begin(), vertices.end(), out);
        if (centreStored)
            std::copy(Points.begin(), Points.end(), out);
        Vertex += outlineStored + centreStored;
        const uint32_t position = Slot[static_cast<size_t>(ShapeSlot)]++;
        if (plainRectangle) {
            // Its figures are computed from the box when read.
            S->Shapes.Boxes[position] = {shape.PointMin, shape.PointMax};
        } else {
            // Until the shapes are sorted, the box place of a shape with an outline record holds
            // a mark (see OutlineMark); the box is then found again from the stored outline, or
            // for a rectangular path (whose outline is not stored) kept aside.
            CalcShapeSideAndArea(shape, shape.IsRectangle ? std::span<const TPoint>{} : vertices);
            TShapeOutlineRecord& o = S->Shapes.Outlines[OutlineAt];
            o.VertexOffset = shape.VertexOffset;
            o.Peaks = shape.Peaks;
            o.LinePeaksAndRectangle = static_cast<uint16_t>(shape.LinePeaks | (shape.IsRectangle ? TShapeOutlineRecord::RectangleFlag : 0));
            o.AreaPerPeaks = shape.AreaPerPeaks;
            o.SideMin = shape.SideMin;
            o.SideMax = shape.SideMax;
            if (shape.IsRectangle)
                C.RectanglePathBoxes.push_back({OutlineAt, {shape.PointMin, shape.PointMax}});
            S->Shapes.Boxes[position] = OutlineMark(OutlineAt++, shape.SideMax);
        }
    }
}

template <bool Store>
void ChunkParser<Store>::StoreElement()
{
    switch (Kind) {
    case ElementKind::Boundary:
    case ElementKind::Path:
    case ElementKind::Box: StoreShape(); break;
    case ElementKind::Sref:
    case ElementKind::Aref:
        if constexpr (!Store) {
            ++C.ReferenceCount;
        } else {
            TELEMENTSREF ref = Ref;
            if (ref.STRANS.mag != 0 || ref.MAG == 0.0)
                ref.MAG = 1.0;
            if (Kind == ElementKind::Sref) {
                ref.COLROW = {1, 1};
                ref.XYPitch = {};
            } else if (HasArrayPoints) {
                ref.XYPitch = ArrayPitch(ref, ref.XY, P2, P3);
            }
            ref.StructureIndex = -1;
            if (Reference >= C.ReferenceBase + C.ReferenceCount)
                break;
            S->SRef[Reference++] = std::move(ref);
            C.ReferenceNames.push_back(RefName);
        }
        break;
    case ElementKind::Text:
        if (!TextHasXY)
            break;
        if constexpr (!Store) {
            ++C.TextCount;
        } else {
            if (TextAt >= C.TextBase + C.TextCount)
                break;
            S->Text.Records[TextAt++] = {TextXY, TextStringIndex(), TextTransformIndex()};
        }
        break;
    case ElementKind::None: break;
    }
}

// Handles one element record; false ends the chunk (damage).
template <bool Store>
bool ChunkParser<Store>::Handle(const GDSRecordView& r)
{
    using namespace GDSRecord;
    const uint8_t* p = r.Payload;
    Damage& damage = C.Damaged;
    const bool continuesPoints = std::exchange(PreviousWasXY, r.Type == XY);
    switch (r.Type) {
    case BOUNDARY:
    case PATH:
    case BOX:
        Kind = r.Type == BOUNDARY ? ElementKind::Boundary : r.Type == PATH ? ElementKind::Path : ElementKind::Box;
        ShapeSlot = -1;
        ElementOffset = r.Offset;
        Points.clear();
        PointsGiven = 0;
        Width = PathType = BgnExtn = EndExtn = 0;
        return true;
    case SREF:
    case AREF:
        Kind = r.Type == SREF ? ElementKind::Sref : ElementKind::Aref;
        Ref = TELEMENTSREF{};
        RefName.clear();
        HasArrayPoints = false;
        return true;
    case TEXT:
        Kind = ElementKind::Text;
        TextXY = {};
        TextStrans = {};
        TextAngle = 0.0;
        TextBytes.clear();
        TextHasXY = false;
        return true;
    case ENDEL:
        StoreElement();
        Kind = ElementKind::None;
        return true;
    default:
        break;
    }

    switch (Kind) {
    case ElementKind::Boundary:
    case ElementKind::Path:
    case ElementKind::Box:
        switch (r.Type) {
        case LAYER:
            if (!NeedPayload(r, 2, "LAYER", damage))
                return false;
            ShapeSlot = LayerNumberToSlot(ReadGDSUInt16(p));
            return true;
        case WIDTH:
            if (!NeedPayload(r, 4, "WIDTH", damage))
                return false;
            Width = ReadGDSInt32(p);
            return true;
        case BGNEXTN:
            if (!NeedPayload(r, 4, "BGNEXTN", damage))
                return false;
            BgnExtn = ReadGDSInt32(p);
            return true;
        case ENDEXTN:
            if (!NeedPayload(r, 4, "ENDEXTN", damage))
                return false;
            EndExtn = ReadGDSInt32(p);
            return true;
        case PATHTYPE:
            if (!NeedPayload(r, 2, "PATHTYPE", damage))
                return false;
            PathType = ReadGDSUInt16(p);
            return true;
        case XY: {
            // Points beyond what one record holds come in consecutive XY records, which add to
            // the list; an XY record after any other record starts it afresh. Past the most a
            // shape holds the records are only counted, so that the element can be left out
            // whole and the points held stay bounded.
            if (!continuesPoints) {
                Points.clear();
                PointsGiven = 0;
            }
            const size_t count = r.Size / 8;
            PointsGiven += count;
            if (PointsGiven > MostPoints(Kind))
                return true;
            const size_t first = Points.size();
            Points.resize(first + count);
            for (size_t i = 0; i < count; ++i)
                Points[first + i] = {ReadGDSInt32(p + 8 * i), ReadGDSInt32(p + 8 * i + 4)};
            return true;
        }
        default:
            return true;
        }
    case ElementKind::Sref:
    case ElementKind::Aref:
        switch (r.Type) {
        case XY:
            if (Kind == ElementKind::Aref) {
                if (!NeedPayload(r, 24, "AREF XY", damage))
                    return false;
                Ref.XY = {ReadGDSInt32(p), ReadGDSInt32(p + 4)};
                P2 = {ReadGDSInt32(p + 8), ReadGDSInt32(p + 12)};
                P3 = {ReadGDSInt32(p + 16), ReadGDSInt32(p + 20)};
                HasArrayPoints = true;
            } else {
                if (!NeedPayload(r, 8, "SREF XY", damage))
                    return false;
                Ref.XY = {ReadGDSInt32(p), ReadGDSInt32(p + 4)};
            }
            return true;
        case SNAME:
            if constexpr (Store)
                RefName = TrimmedGDSBytes(p, r.Size);
            return true;
        case COLROW:
            if (!NeedPayload(r, 4, "COLROW", damage))
                return false;
            Ref.COLROW = {ReadGDSUInt16(p), ReadGDSUInt16(p + 2)};
            return true;
        case STRANS:
            if (!NeedPayload(r, 2, "STRANS", damage))
                return false;
            Ref.STRANS = ReadStrans(p);
            return true;
        case MAG:
            if (!NeedPayload(r, 8, "MAG", damage))
                return false;
            Ref.MAG = ReadGDSReal8(p);
            return true;
        case ANGLE:
            if (!NeedPayload(r, 8, "ANGLE", damage))
                return false;
            Ref.ANGLE = NormaliseAngle(ReadGDSReal8(p));
            return true;
        default:
            return true;
        }
    case ElementKind::Text:
        switch (r.Type) {
        case XY:
            if (!NeedPayload(r, 8, "TEXT XY", damage))
                return false;
            TextXY = {ReadGDSInt32(p), ReadGDSInt32(p + 4)};
            TextHasXY = true;
            return true;
        case STRANS:
            if (!NeedPayload(r, 2, "STRANS", damage))
                return false;
            TextStrans = ReadStrans(p);
            return true;
        case ANGLE:
            if (!NeedPayload(r, 8, "ANGLE", damage))
                return false;
            TextAngle = NormaliseAngle(ReadGDSReal8(p));
            return true;
        case STRING:
            if constexpr (Store)
                TextBytes = TrimmedGDSBytes(p, r.Size);
            return true;
        default:
            return true;
        }
    case ElementKind::None:
        return true;  // records outside an element are skipped by their length
    }
    return true;
}

} // namespace

void CountChunkElements(Chunk& chunk, const ByteSource& source) { ChunkParser<false>(chunk, nullptr).Run(source); }

void StoreChunkElements(Chunk& chunk, TSTRUCTURE& structure, const ByteSource& source) { ChunkParser<true>(chunk, &structure).Run(source); }

} // namespace GDSReading
