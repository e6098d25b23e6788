#include "layoutdb/GDSReader.h"

#include "common/Numbers.h"
#include "common/ParallelFor.h"
#include "layoutdb/GDSDecode.h"
#include "layoutdb/GDSRecordTypes.h"
#include "layoutdb/ReferenceGraph.h"
#include "layoutdb/ShapeGeometry.h"

#include <QFile>
#include <QHash>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <new>

// The file is read in two stages. A scan hops from record to record, handles the library and
// structure records and cuts the element records of each structure into chunks of a few
// megabytes, each starting at an element (pieces of the file are scanned in parallel and joined
// in order, see Scan). The chunks are then parsed in parallel twice: once to
// count what each will store, once to store it straight into its final place. So a structure of
// millions of shapes is read on every core and its shapes exist once in memory.

namespace {

// ---------------------------------------------------------------------------------------------
// Byte sources: a file read with pread (safe from several threads), or bytes in memory.

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes at offset; returns the count, 0 at the end, -1 on error.
    virtual int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t n) const = 0;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(int fd) : Fd(fd) {}
    int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t n) const override
    {
        for (;;) {
            const ssize_t got = ::pread(Fd, buffer, static_cast<size_t>(n), offset);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int Fd;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(QByteArray bytes) : Bytes(std::move(bytes)) {}
    int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t n) const override
    {
        if (offset >= Bytes.size())
            return 0;
        const int64_t count = std::min<int64_t>(n, Bytes.size() - offset);
        std::memcpy(buffer, Bytes.constData() + offset, static_cast<size_t>(count));
        return count;
    }

private:
    QByteArray Bytes;
};

// ---------------------------------------------------------------------------------------------
// Records of a byte range, through a buffer (a record is at most 64 KiB long).

struct GDSRecordView {
    uint8_t Type = 0;
    const uint8_t* Payload = nullptr;
    uint32_t Size = 0;   // payload bytes
    int64_t Offset = 0;  // byte offset of the record header in the file
};

class RecordSource {
public:
    enum class Next { Record, EndOfData, Truncated, BadLength, ReadError };

    RecordSource(const ByteSource& source, int64_t begin, int64_t end, std::vector<uint8_t>& buffer)
        : Source(source), Buffer(buffer), BufferOffset(begin), Limit(end)
    {
        const int64_t wanted = std::min<int64_t>(end - begin, int64_t(1) << 18) + 65536;
        if (Buffer.size() < static_cast<size_t>(wanted))
            Buffer.resize(static_cast<size_t>(wanted));
    }

    Next Read(GDSRecordView& record)
    {
        if (!Fill(4))
            return Failed ? Next::ReadError : (End == Pos ? Next::EndOfData : Next::Truncated);
        const uint16_t length = static_cast<uint16_t>((Buffer[Pos] << 8) | Buffer[Pos + 1]);
        record.Offset = Offset();
        if (length < 4)
            return Next::BadLength;
        if (!Fill(length))
            return Failed ? Next::ReadError : Next::Truncated;
        record.Type = Buffer[Pos + 2];
        record.Payload = Buffer.data() + Pos + 4;
        record.Size = length - 4u;
        Pos += length;
        return Next::Record;
    }

    int64_t Offset() const { return BufferOffset + static_cast<int64_t>(Pos); }

private:
    bool Fill(size_t need)
    {
        if (End - Pos >= need)
            return true;
        if (AtEnd)
            return false;
        const size_t remaining = End - Pos;
        std::memmove(Buffer.data(), Buffer.data() + Pos, remaining);
        BufferOffset += static_cast<int64_t>(Pos);
        Pos = 0;
        End = remaining;
        while (End < need && !AtEnd) {
            const int64_t at = BufferOffset + static_cast<int64_t>(End);
            const int64_t room = std::min<int64_t>(static_cast<int64_t>(Buffer.size() - End), Limit - at);
            const int64_t got = room > 0 ? Source.ReadAt(at, Buffer.data() + End, room) : 0;
            if (got < 0) {
                Failed = true;
                AtEnd = true;
            } else if (got == 0) {
                AtEnd = true;
            } else {
                End += static_cast<size_t>(got);
            }
        }
        return End - Pos >= need;
    }

    const ByteSource& Source;
    std::vector<uint8_t>& Buffer;
    size_t Pos = 0;
    size_t End = 0;
    int64_t BufferOffset;
    int64_t Limit;
    bool AtEnd = false;
    bool Failed = false;
};

// A read stops at the first damage; what lies after it in the file is not kept.
struct Damage {
    int64_t Offset = std::numeric_limits<int64_t>::max();
    QString What;

    bool Any() const { return Offset != std::numeric_limits<int64_t>::max(); }
    void Note(int64_t offset, const QString& what)
    {
        if (offset < Offset) {
            Offset = offset;
            What = what;
        }
    }
};

bool NeedPayload(const GDSRecordView& r, uint32_t size, const char* name, Damage& damage)
{
    if (r.Size >= size)
        return true;
    damage.Note(r.Offset, QStringLiteral("the %1 record holds %2 bytes, %3 are needed").arg(QLatin1String(name)).arg(r.Size).arg(size));
    return false;
}

TSTRANS ReadStrans(const uint8_t* p)
{
    const uint16_t flags = ReadGDSUInt16(p);
    return {(flags & 0x8000) != 0, uint8_t((flags & 0x0004) ? 1 : 0), uint8_t((flags & 0x0002) ? 1 : 0)};
}

// Normalises an angle in degrees into [0, 360).
double NormaliseAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return 0.0;
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)
        a = 0.0;
    return a;
}

bool IsRectangleOf4(const TPoint* p)
{
    return (p[0].Y == p[1].Y && p[1].X == p[2].X && p[2].Y == p[3].Y && p[3].X == p[0].X) ||
           (p[0].X == p[1].X && p[1].Y == p[2].Y && p[2].X == p[3].X && p[3].Y == p[0].Y);
}

// Array pitch in the placed structure's own axes: the file's lattice vectors (P2 - P1) / columns
// and (P3 - P1) / rows with the reference's turn, magnification and reflection undone, signed.
TPoint ArrayPitch(const TELEMENTSREF& ref, const TPoint& p1, const TPoint& p2, const TPoint& p3)
{
    const int columns = ref.COLROW.X;
    const int rows = ref.COLROW.Y;
    const int quarter = ref.ANGLE == 0.0 ? 0 : ref.ANGLE == 90.0 ? 1 : ref.ANGLE == 180.0 ? 2 : ref.ANGLE == 270.0 ? 3 : -1;
    if (quarter < 0)
        return {};
    auto unturn = [quarter](double x, double y) -> std::pair<double, double> {
        switch (quarter) {
        case 1: return {y, -x};
        case 2: return {-x, -y};
        case 3: return {-y, x};
        default: return {x, y};
        }
    };
    const double mag = ref.MAG;
    TPoint pitch;
    if (columns != 0) {
        const auto [x, y] = unturn(static_cast<double>(p2.X) - p1.X, static_cast<double>(p2.Y) - p1.Y);
        (void)y;
        pitch.X = RoundToInt32(x / (mag * columns));
    }
    if (rows != 0) {
        const auto [x, y] = unturn(static_cast<double>(p3.X) - p1.X, static_cast<double>(p3.Y) - p1.Y);
        (void)x;
        const double own = ref.STRANS.refl ? -y : y;
        pitch.Y = RoundToInt32(own / (mag * rows));
    }
    return pitch;
}

// ---------------------------------------------------------------------------------------------
// Chunks: runs of element records of one structure.

struct Chunk {
    int Structure = 0;
    int64_t Begin = 0;
    int64_t End = 0;

    // Counting pass.
    std::array<uint32_t, LayerSlotCount> SlotCounts{};
    uint64_t VertexCount = 0;
    uint32_t OutlineCount = 0;  // shapes that are not plain rectangles
    uint32_t ReferenceCount = 0;
    uint32_t TextCount = 0;
    bool HasEndel = false;
    bool FirstEndelStoredShape = false;
    Damage Damaged;

    // Storing pass: where this chunk's records go in its structure.
    std::array<uint32_t, LayerSlotCount> SlotBase{};
    uint64_t VertexBase = 0;
    uint32_t OutlineBase = 0;
    uint32_t ReferenceBase = 0;
    uint32_t TextBase = 0;
    bool HasBox = false;
    TPoint BoxMin, BoxMax;
    std::vector<QByteArray> ReferenceNames;  // SNAME bytes of this chunk's references
    // The distinct strings and transforms of this chunk's texts; its text records index these
    // until the structure's texts are joined.
    std::vector<QString> TextStrings;
    std::vector<TTextTransformRecord> TextTransforms;
    // Boxes of the rectangular paths stored, by outline record, until the shapes are sorted.
    std::vector<std::pair<uint32_t, TShapeBoxRecord>> RectanglePathBoxes;
};

// While the shapes are read and sorted, the box place of a shape with an outline record holds its
// record's number and SideMax, marked by a maximum X below the minimum X, which no box has.
TShapeBoxRecord OutlineMark(uint32_t record, int32_t sideMax)
{
    return {{static_cast<int32_t>(record), sideMax}, {std::numeric_limits<int32_t>::min(), 0}};
}
bool IsOutlineMark(const TShapeBoxRecord& box) { return box.PointMax.X < box.PointMin.X; }

// Key of a text transform: the STRANS flags and the bits of ANGLE (MAG of a text is always 1).
using TextTransformKey = std::pair<uint32_t, uint64_t>;

TextTransformKey TransformKeyOf(const TSTRANS& strans, double angle)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &angle, sizeof bits);
    return {uint32_t(strans.refl) | uint32_t(strans.mag) << 1 | uint32_t(strans.ang) << 9, bits};
}

enum class ElementKind { None, Boundary, Path, Box, Sref, Aref, Text };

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
    bool StoredShape = false;  // the element just ended was stored as a shape

    // Scratch of the open element; every opening record starts it afresh.
    int ShapeSlot = -1;
    std::vector<TPoint> Points;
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
    StoredShape = true;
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
    StoredShape = false;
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
    switch (r.Type) {
    case BOUNDARY:
    case PATH:
    case BOX:
        Kind = r.Type == BOUNDARY ? ElementKind::Boundary : r.Type == PATH ? ElementKind::Path : ElementKind::Box;
        ShapeSlot = -1;
        Points.clear();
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
        if (!C.HasEndel) {
            C.HasEndel = true;
            C.FirstEndelStoredShape = StoredShape;
        }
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
            const size_t count = r.Size / 8;
            Points.resize(count);
            for (size_t i = 0; i < count; ++i)
                Points[i] = {ReadGDSInt32(p + 8 * i), ReadGDSInt32(p + 8 * i + 4)};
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

// ---------------------------------------------------------------------------------------------
// The scan and the assembly of the data set.

constexpr int64_t DefaultScanPieceBytes = int64_t(16) << 20;
std::atomic<int64_t> ScanPieceBytes{DefaultScanPieceBytes};

struct ScannedStructure {
    int NameId = -1;
    int64_t EndOffset = 0;  // just past its ENDSTR
    size_t FirstChunk = 0;
    size_t ChunkCount = 0;
};

// Large arrays are asked to use huge pages: filling millions of shapes otherwise spends much of
// its time in page faults.
template <typename Vector>
void ResizeLarge(Vector& v, size_t n)
{
    using T = typename Vector::value_type;
    v.reserve(n);
    const size_t bytes = n * sizeof(T);
    if (bytes >= (size_t(8) << 20)) {
        const uintptr_t page = uintptr_t(2) << 20;
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(v.data()) + page - 1) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(v.data()) + bytes) & ~(page - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    v.resize(n);
}

class GDSReader {
public:
    GDSReader(const ByteSource& source, int64_t size, TGDS2Stream& out, const TGDSReadCallbacks& callbacks)
        : Source(source), FileSize(size), Out(out), Callbacks(callbacks) {}

    TGDSReadResult Run();

private:
    static constexpr int64_t ChunkBytes = int64_t(2) << 20;

    struct ScanEvent {
        int64_t Offset;
        size_t PayloadAt;      // in the piece's Payloads (library and structure records)
        uint16_t PayloadSize;
        uint8_t Type;
        RecordSource::Next Next;  // Record, or why the records stop at Offset
    };
    struct ScanPiece {
        int64_t Begin = 0, End = 0;  // its scan begins at Begin and ends at the first record past End
        int64_t Start = -1;          // where its scan began (-1: not scanned)
        int64_t Next = -1;           // the first record at or past End (-1: the records stopped)
        std::vector<ScanEvent> Events;
        std::vector<uint8_t> Payloads;
    };

    bool Scan();
    void ScanPieceFrom(ScanPiece& piece, int64_t start) const;
    int64_t GuessPieceStart(int64_t begin, int64_t end) const;
    bool Apply(const GDSRecordView& r);
    void CloseChunk(int64_t end);
    void CountChunks();
    void Assemble();
    void StoreChunks();
    void JoinTexts();
    void SortShapes();
    void SealOutlines(size_t structure, bool parallel);
    void Finish();
    int InternName(const QByteArray& bytes);
    void SetVersion(uint16_t value);
    void Pump(bool force = false);
    void ShowProgress(int percent);
    template <typename F>
    void InBatches(size_t count, int firstPercent, int lastPercent, F&& body);

    const ByteSource& Source;
    int64_t FileSize;
    TGDS2Stream& Out;
    const TGDSReadCallbacks& Callbacks;
    TGDSReadResult Result;
    Damage Damaged;
    std::chrono::steady_clock::time_point LastPump = std::chrono::steady_clock::now();
    int LastProgress = 0;
    bool UnitsRead = false;

    QHash<QByteArray, int> NameIds;
    std::vector<QString> Names;
    std::vector<ScannedStructure> Structures;
    std::vector<Chunk> Chunks;
    std::vector<int> ReferenceNameIds;  // per structure's references, filled after storing

    // Scan state.
    bool StructureOpen = false;
    int64_t ChunkBegin = -1;  // -1: no chunk open
};

void GDSReader::Pump(bool force)
{
    if (!Callbacks.PumpMessages)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (force || now - LastPump > std::chrono::milliseconds(50)) {
        LastPump = now;
        Callbacks.PumpMessages();
    }
}

void GDSReader::ShowProgress(int percent)
{
    percent -= percent % 10;
    if (Callbacks.Progress && percent != LastProgress) {
        LastProgress = percent;
        Callbacks.Progress(percent);
    }
}

// Runs body(i) for i in [0, count) in parallel, in batches, handing the UI a moment in between.
template <typename F>
void GDSReader::InBatches(size_t count, int firstPercent, int lastPercent, F&& body)
{
    const size_t batch = std::max<size_t>(64, count / 8);
    for (size_t first = 0; first < count; first += batch) {
        const size_t last = std::min(count, first + batch);
        ParallelFor(static_cast<int>(first), static_cast<int>(last) - 1, [&](int i) { body(static_cast<size_t>(i)); });
        ShowProgress(firstPercent + static_cast<int>((lastPercent - firstPercent) * static_cast<double>(last) / static_cast<double>(count)));
        Pump();
    }
}

int GDSReader::InternName(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return -1;
    auto it = NameIds.constFind(bytes);
    if (it != NameIds.constEnd())
        return it.value();
    const int id = static_cast<int>(Names.size());
    Names.push_back(DecodeGDSBytes(bytes));
    NameIds.insert(bytes, id);
    return id;
}

void GDSReader::SetVersion(uint16_t value)
{
    switch (value) {
    case 0:
    case 3: Out.GDSHeader.Version = QStringLiteral("Ver3"); break;
    case 4: Out.GDSHeader.Version = QStringLiteral("Ver4"); break;
    case 5: Out.GDSHeader.Version = QStringLiteral("Ver5"); break;
    case 600: Out.GDSHeader.Version = QStringLiteral("Ver6.0"); break;
    default: Out.GDSHeader.Version.clear(); break;
    }
}

void GDSReader::CloseChunk(int64_t end)
{
    if (ChunkBegin >= 0 && end > ChunkBegin) {
        Chunk c;
        c.Structure = static_cast<int>(Structures.size()) - 1;
        c.Begin = ChunkBegin;
        c.End = end;
        Chunks.push_back(std::move(c));
    }
    ChunkBegin = -1;
}

// Scans the records of one piece from start on. The piece's events are the records that can
// change the scan's state: library and structure records (with their payload), the first element
// or ENDEL after each of those, the first element in each ChunkBytes of the file, and where the
// records stop. It ends at the first record at or past the piece's end, or at ENDLIB.
void GDSReader::ScanPieceFrom(ScanPiece& piece, int64_t start) const
{
    using namespace GDSRecord;
    piece.Start = start;
    piece.Next = -1;
    piece.Events.clear();
    piece.Payloads.clear();
    std::vector<uint8_t> buffer;
    RecordSource records(Source, start, FileSize, buffer);
    GDSRecordView r;
    bool firstAfterState = true;
    int64_t lastCell = -1;
    for (;;) {
        if (records.Offset() >= piece.End) {
            piece.Next = records.Offset();
            return;
        }
        const RecordSource::Next next = records.Read(r);
        if (next != RecordSource::Next::Record) {
            piece.Events.push_back({records.Offset(), 0, 0, 0, next});
            return;
        }
        switch (r.Type) {
        case HEADER:
        case BGNLIB:
        case LIBNAME:
        case UNITS:
        case ENDLIB:
        case BGNSTR:
        case STRNAME:
        case ENDSTR:
            piece.Events.push_back({r.Offset, piece.Payloads.size(), static_cast<uint16_t>(r.Size), r.Type, next});
            piece.Payloads.insert(piece.Payloads.end(), r.Payload, r.Payload + r.Size);
            if (r.Type == ENDLIB)
                return;
            firstAfterState = true;
            lastCell = r.Offset / ChunkBytes;
            break;
        case BOUNDARY:
        case PATH:
        case BOX:
        case SREF:
        case AREF:
        case TEXT:
            if (firstAfterState || r.Offset / ChunkBytes != lastCell) {
                piece.Events.push_back({r.Offset, 0, 0, r.Type, next});
                firstAfterState = false;
                lastCell = r.Offset / ChunkBytes;
            }
            break;
        case ENDEL:
            if (firstAfterState) {
                piece.Events.push_back({r.Offset, 0, 0, r.Type, next});
                firstAfterState = false;
            }
            break;
        default: break;
        }
    }
}

// Where the scan of a piece that does not start the file begins: the first element record
// straight after an ENDEL. This is a guess (the bytes may lie inside a record);
// the guess is used only once the scan of the previous piece proves to end exactly there.
int64_t GDSReader::GuessPieceStart(int64_t begin, int64_t end) const
{
    using namespace GDSRecord;
    // Read in small windows that overlap by a pattern's length, so that no pattern is missed.
    constexpr int64_t Window = int64_t(48) << 10;
    std::vector<uint8_t> bytes(static_cast<size_t>(Window));
    const int64_t last = std::min(end, FileSize);
    for (int64_t at = begin; at + 8 <= last; at += Window - 7) {
        const int64_t want = std::min(Window, last - at);
        int64_t got = 0;
        while (got < want) {
            const int64_t n = Source.ReadAt(at + got, bytes.data() + got, want - got);
            if (n <= 0)
                break;
            got += n;
        }
        for (int64_t i = 0; i + 8 <= got; ++i) {
            const uint8_t* b = bytes.data() + i;
            if (b[0] != 0 || b[1] != 4 || b[2] != ENDEL || b[3] != 0 || b[4] != 0 || b[5] != 4 || b[7] != 0)
                continue;
            switch (b[6]) {
            case BOUNDARY:
            case PATH:
            case BOX:
            case SREF:
            case AREF:
            case TEXT: return at + i + 4;
            default: break;
            }
        }
        if (got < want)
            break;
    }
    return -1;
}

// Hops over the whole file: pieces of it are scanned on all threads, each from a guessed record
// start, and the pieces' events are then applied in file order. A piece whose guess is not where
// the previous piece's records end is scanned again from there, so the result is always that of
// one scan from the start. False when the file does not begin with a HEADER.
bool GDSReader::Scan()
{
    {
        std::vector<uint8_t> buffer;
        RecordSource records(Source, 0, FileSize, buffer);
        GDSRecordView r;
        if (records.Read(r) != RecordSource::Next::Record || r.Type != GDSRecord::HEADER)
            return false;
    }
    const int64_t pieceBytes = std::max<int64_t>(ScanPieceBytes.load(), 64);
    const int64_t count = std::clamp<int64_t>(FileSize / pieceBytes, 1, 4096);
    std::vector<int64_t> guesses(static_cast<size_t>(count), -1);
    guesses[0] = 0;
    ParallelFor(1, static_cast<int>(count) - 1, [this, &guesses, pieceBytes](int i) {
        guesses[static_cast<size_t>(i)] = GuessPieceStart(i * pieceBytes, (i + 1) * pieceBytes);
    });
    // Each piece runs from its guess to the next guess; a piece without one is taken by the
    // piece before it.
    std::vector<ScanPiece> pieces;
    for (const int64_t guess : guesses) {
        if (guess < 0)
            continue;
        if (!pieces.empty())
            pieces.back().End = guess;
        pieces.push_back({guess, std::numeric_limits<int64_t>::max(), -1, -1, {}, {}});
    }
    ParallelFor(0, static_cast<int>(pieces.size()) - 1, [this, &pieces](int i) {
        ScanPiece& piece = pieces[static_cast<size_t>(i)];
        ScanPieceFrom(piece, piece.Begin);
    });
    int64_t at = 0;  // where the records of the piece at hand begin
    for (ScanPiece& piece : pieces) {
        if (piece.Start != at || at < 0) {
            if (at < 0)
                break;  // not reached: the previous piece stopped
            ScanPieceFrom(piece, at);
        }
        for (const ScanEvent& e : piece.Events) {
            if (e.Next != RecordSource::Next::Record) {
                CloseChunk(e.Offset);
                switch (e.Next) {
                case RecordSource::Next::EndOfData: Damaged.Note(e.Offset, QStringLiteral("the file ends before ENDLIB")); break;
                case RecordSource::Next::Truncated: Damaged.Note(e.Offset, QStringLiteral("the last record runs past the end of the file")); break;
                case RecordSource::Next::BadLength: Damaged.Note(e.Offset, QStringLiteral("record length below 4")); break;
                default: Damaged.Note(e.Offset, QStringLiteral("the file cannot be read here")); break;
                }
                return true;
            }
            GDSRecordView r;
            r.Type = e.Type;
            r.Payload = piece.Payloads.data() + e.PayloadAt;
            r.Size = e.PayloadSize;
            r.Offset = e.Offset;
            if (!Apply(r))
                return true;
        }
        piece.Events = {};
        piece.Payloads = {};
        at = piece.Next;
    }
    return true;
}

// Applies one record the scan of a piece passed on; false stops the scan (ENDLIB or damage).
bool GDSReader::Apply(const GDSRecordView& r)
{
    using namespace GDSRecord;
    const uint8_t* p = r.Payload;
    const int64_t recordEnd = r.Offset + 4 + r.Size;
    switch (r.Type) {
    case HEADER:
    case BGNLIB:
    case LIBNAME:
    case UNITS:
        // Library records close an open element wherever they stand.
        CloseChunk(r.Offset);
        if (r.Type == HEADER) {
            if (!NeedPayload(r, 2, "HEADER", Damaged))
                return false;
            SetVersion(ReadGDSUInt16(p));
        } else if (r.Type == BGNLIB) {
            if (!NeedPayload(r, 24, "BGNLIB", Damaged))
                return false;
            Out.GDSHeader.LastModify = ReadGDSDateTime(p);
            Out.GDSHeader.LastAccess = ReadGDSDateTime(p + 12);
        } else if (r.Type == LIBNAME) {
            Out.GDSHeader.LIBNAME = ReadGDSString(p, r.Size);
        } else {
            if (!NeedPayload(r, 16, "UNITS", Damaged))
                return false;
            Out.GDSHeader.UnitFirst = ReadGDSReal8(p);
            Out.GDSHeader.UnitSecond = ReadGDSReal8(p + 8);
            UnitsRead = true;
        }
        if (StructureOpen)
            ChunkBegin = recordEnd;
        return true;
    case ENDLIB:
        CloseChunk(r.Offset);
        if (StructureOpen)
            Damaged.Note(r.Offset, QStringLiteral("ENDLIB inside a structure that has no ENDSTR"));
        return false;
    case BGNSTR:
        CloseChunk(r.Offset);
        if (StructureOpen) {
            Damaged.Note(r.Offset, QStringLiteral("BGNSTR inside a structure that has no ENDSTR"));
            return false;
        }
        StructureOpen = true;
        Structures.push_back({-1, 0, Chunks.size(), 0});
        ChunkBegin = recordEnd;
        return true;
    case STRNAME:
        CloseChunk(r.Offset);
        if (!StructureOpen) {
            Damaged.Note(r.Offset, QStringLiteral("STRNAME outside a structure"));
            return false;
        }
        if (r.Size == 0) {
            Structures.back().NameId = InternName("NoName" + QByteArray::number(static_cast<qulonglong>(Structures.size() - 1)));
        } else {
            Structures.back().NameId = InternName(TrimmedGDSBytes(p, r.Size));
        }
        ChunkBegin = recordEnd;
        return true;
    case ENDSTR:
        CloseChunk(r.Offset);
        if (!StructureOpen) {
            Damaged.Note(r.Offset, QStringLiteral("ENDSTR outside a structure"));
            return false;
        }
        StructureOpen = false;
        Structures.back().EndOffset = recordEnd;
        Structures.back().ChunkCount = Chunks.size() - Structures.back().FirstChunk;
        if (FileSize > 0)
            ShowProgress(static_cast<int>(RoundHalfEven(static_cast<double>(recordEnd) * 40.0 / static_cast<double>(FileSize))));
        Pump();
        return true;
    case BOUNDARY:
    case PATH:
    case BOX:
    case SREF:
    case AREF:
    case TEXT:
        if (!StructureOpen) {
            CloseChunk(r.Offset);
            Damaged.Note(r.Offset, QStringLiteral("an element outside a structure"));
            return false;
        }
        // A new chunk starts at the first element past each multiple of ChunkBytes, so that the
        // scan of a piece finds the cuts without knowing where the previous chunk began.
        if (ChunkBegin >= 0 && r.Offset / ChunkBytes > ChunkBegin / ChunkBytes)
            CloseChunk(r.Offset);
        if (ChunkBegin < 0)
            ChunkBegin = r.Offset;
        return true;
    case ENDEL:
        if (!StructureOpen) {
            CloseChunk(r.Offset);
            Damaged.Note(r.Offset, QStringLiteral("ENDEL outside a structure"));
            return false;
        }
        return true;
    default:
        return true;  // element records and records that are skipped
    }
}

void GDSReader::CountChunks()
{
    InBatches(Chunks.size(), 40, 60, [this](size_t i) { ChunkParser<false>(Chunks[i], nullptr).Run(Source); });
    for (const Chunk& c : Chunks) {
        if (c.Damaged.Any())
            Damaged.Note(c.Damaged.Offset, c.Damaged.What);
    }
}

// Keeps the structures that ended before any damage and lays out their arrays.
void GDSReader::Assemble()
{
    size_t kept = 0;
    while (kept < Structures.size() && Structures[kept].EndOffset > 0 && Structures[kept].EndOffset <= Damaged.Offset)
        ++kept;
    Structures.resize(kept);
    Chunks.resize(kept ? Structures.back().FirstChunk + Structures.back().ChunkCount : 0);
    Out.Structures.resize(kept);
    for (size_t i = 0; i < kept; ++i) {
        const ScannedStructure& scanned = Structures[i];
        TSTRUCTURE& s = Out.Structures[i];
        std::array<uint64_t, LayerSlotCount> slotTotals{};
        uint64_t vertices = 0, references = 0, texts = 0, outlines = 0;
        for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
            const Chunk& c = Chunks[k];
            for (int slot = 0; slot < LayerSlotCount; ++slot)
                slotTotals[static_cast<size_t>(slot)] += c.SlotCounts[static_cast<size_t>(slot)];
            vertices += c.VertexCount;
            outlines += c.OutlineCount;
            references += c.ReferenceCount;
            texts += c.TextCount;
        }
        uint64_t start = 0;
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            s.Shapes.LayerStart[static_cast<size_t>(slot)] = static_cast<uint32_t>(start);
            start += slotTotals[static_cast<size_t>(slot)];
        }
        // Positions and vertex offsets are 32-bit; nothing real comes near (it would not fit in
        // memory), but a structure beyond that is refused rather than wrapped.
        if (start > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) || vertices > std::numeric_limits<uint32_t>::max() ||
            references > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) || texts > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw std::runtime_error("a structure holds more elements than can be stored");
        s.Shapes.LayerStart[LayerSlotCount] = static_cast<uint32_t>(start);
        std::array<uint32_t, LayerSlotCount> slotCursor;
        for (int slot = 0; slot < LayerSlotCount; ++slot)
            slotCursor[static_cast<size_t>(slot)] = s.Shapes.LayerStart[static_cast<size_t>(slot)];
        uint64_t vertexCursor = 0;
        uint32_t referenceCursor = 0, textCursor = 0, outlineCursor = 0;
        for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
            Chunk& c = Chunks[k];
            c.SlotBase = slotCursor;
            for (int slot = 0; slot < LayerSlotCount; ++slot)
                slotCursor[static_cast<size_t>(slot)] += c.SlotCounts[static_cast<size_t>(slot)];
            c.VertexBase = vertexCursor;
            vertexCursor += c.VertexCount;
            c.OutlineBase = outlineCursor;
            outlineCursor += c.OutlineCount;
            c.ReferenceBase = referenceCursor;
            referenceCursor += c.ReferenceCount;
            c.TextBase = textCursor;
            textCursor += c.TextCount;
        }
        ResizeLarge(s.Shapes.Boxes, start);
        s.Shapes.Outlines.resize(outlines);
        s.Shapes.OutlineBits.assign((start + 63) / 64, 0);
        ResizeLarge(s.Vertices, vertices);
        s.SRef.resize(references);
        s.Text.Records.resize(texts);
    }
}

void GDSReader::StoreChunks()
{
    InBatches(Chunks.size(), 60, 90, [this](size_t i) {
        Chunk& c = Chunks[i];
        ChunkParser<true>(c, &Out.Structures[static_cast<size_t>(c.Structure)]).Run(Source);
    });
}

// Gives each structure one table of the distinct strings and transforms of its texts, and points
// the text records, which index their chunk's tables until now, into it.
void GDSReader::JoinTexts()
{
    ParallelFor(0, static_cast<int>(Out.Structures.size()) - 1, [this](int i) {
        TTextList& text = Out.Structures[static_cast<size_t>(i)].Text;
        const ScannedStructure& scanned = Structures[static_cast<size_t>(i)];
        QHash<QString, uint32_t> stringIds;
        std::map<TextTransformKey, uint32_t> transformIds;
        std::vector<uint32_t> stringOf, transformOf;
        for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
            Chunk& c = Chunks[k];
            stringOf.clear();
            for (QString& string : c.TextStrings) {
                auto it = stringIds.constFind(string);
                if (it == stringIds.constEnd()) {
                    it = stringIds.insert(string, static_cast<uint32_t>(text.Strings.size()));
                    text.Strings.push_back({std::move(string), {}});
                }
                stringOf.push_back(it.value());
            }
            transformOf.clear();
            for (const TTextTransformRecord& t : c.TextTransforms) {
                const auto [it, added] = transformIds.try_emplace(TransformKeyOf(t.STRANS, t.ANGLE), static_cast<uint32_t>(text.Transforms.size()));
                if (added)
                    text.Transforms.push_back(t);
                transformOf.push_back(it->second);
            }
            const size_t end = std::min<size_t>(text.Records.size(), size_t{c.TextBase} + c.TextCount);
            for (size_t r = c.TextBase; r < end; ++r) {
                TTextRecord& record = text.Records[r];
                record.StringIndex = record.StringIndex < stringOf.size() ? stringOf[record.StringIndex] : 0;
                record.TransformIndex = record.TransformIndex < transformOf.size() ? transformOf[record.TransformIndex] : 0;
            }
            c.TextStrings = {};
            c.TextTransforms = {};
        }
        // Records a changed file left unwritten point at a blank text.
        if (!text.Records.empty() && text.Strings.empty())
            text.Strings.push_back({});
        if (!text.Records.empty() && text.Transforms.empty())
            text.Transforms.push_back({});
    });
}

void GDSReader::SortShapes()
{
    struct Job {
        size_t Structure;
        int Slot;
    };
    std::vector<Job> jobs;
    for (size_t i = 0; i < Out.Structures.size(); ++i) {
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            if (Out.Structures[i].ShapesCountByLayer(slot) > 1)
                jobs.push_back({i, slot});
        }
    }
    auto count = [this](const Job& j) { return Out.Structures[j.Structure].ShapesCountByLayer(j.Slot); };
    std::stable_sort(jobs.begin(), jobs.end(), [&count](const Job& a, const Job& b) { return count(a) > count(b); });
    InBatches(jobs.size(), 90, 100, [this, &jobs](size_t n) {
        TShapeList& shapes = Out.Structures[jobs[n].Structure].Shapes;
        const size_t first = shapes.LayerStart[static_cast<size_t>(jobs[n].Slot)];
        const size_t count = shapes.LayerStart[static_cast<size_t>(jobs[n].Slot) + 1] - first;
        TShapeBoxRecord* boxes = shapes.Boxes.data() + first;
        // The keys side by side while the slot is sorted: cheaper than working them out anew.
        std::vector<int32_t, TUninitialisedAllocator<int32_t>> keys(count);
        for (size_t i = 0; i < count; ++i)
            keys[i] = IsOutlineMark(boxes[i]) ? boxes[i].PointMin.Y : RectangleSideMax(boxes[i]);
        int32_t* key = keys.data();
        SortBySideMaxScheme(
            count, [key](size_t i) { return key[i]; },
            [boxes, key](size_t i, size_t j) {
                std::swap(boxes[i], boxes[j]);
                std::swap(key[i], key[j]);
            },
            [&](size_t lo, size_t hi) {
                std::vector<size_t> order(hi - lo + 1);
                for (size_t k = 0; k < order.size(); ++k)
                    order[k] = lo + k;
                std::stable_sort(order.begin(), order.end(), [key](size_t a, size_t b) { return key[a] > key[b]; });
                std::vector<TShapeBoxRecord> boxCopy(order.size());
                std::vector<int32_t> keyCopy(order.size());
                for (size_t k = 0; k < order.size(); ++k) {
                    boxCopy[k] = boxes[order[k]];
                    keyCopy[k] = key[order[k]];
                }
                std::copy(boxCopy.begin(), boxCopy.end(), boxes + lo);
                std::copy(keyCopy.begin(), keyCopy.end(), key + lo);
            });
    });
    // Structures of many shapes one after the other, each on all threads; the others side by side.
    constexpr size_t ManyShapes = size_t{1} << 18;
    std::vector<size_t> small;
    for (size_t i = 0; i < Out.Structures.size(); ++i) {
        if (Out.Structures[i].Shapes.size() >= ManyShapes)
            SealOutlines(i, true);
        else
            small.push_back(i);
    }
    ParallelFor(0, static_cast<int>(small.size()) - 1, [this, &small](int i) { SealOutlines(small[static_cast<size_t>(i)], false); });
}

// After sorting: puts the boxes of the shapes with outline records in place and their records
// into position order, so that a shape finds its record by counting bits.
void GDSReader::SealOutlines(size_t structure, bool parallel)
{
    const TSTRUCTURE& s = Out.Structures[structure];
    TShapeList& shapes = Out.Structures[structure].Shapes;
    std::vector<std::pair<uint32_t, TShapeBoxRecord>> pathBoxes;  // by record, as the chunks numbered them
    const ScannedStructure& scanned = Structures[structure];
    for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
        pathBoxes.insert(pathBoxes.end(), Chunks[k].RectanglePathBoxes.begin(), Chunks[k].RectanglePathBoxes.end());
        Chunks[k].RectanglePathBoxes = {};
    }
    auto boxOf = [&](uint32_t record) -> TShapeBoxRecord {
        if (record >= shapes.Outlines.size())
            return {};
        const TShapeOutlineRecord& o = shapes.Outlines[record];
        if (o.LinePeaksAndRectangle & TShapeOutlineRecord::RectangleFlag) {
            const auto it = std::lower_bound(pathBoxes.begin(), pathBoxes.end(), record, [](const auto& p, uint32_t r) { return p.first < r; });
            return it != pathBoxes.end() && it->first == record ? it->second : TShapeBoxRecord{};
        }
        if (o.Peaks == 0 || size_t{o.VertexOffset} + o.Peaks > s.Vertices.size())
            return {};
        const TPoint* p = s.Vertices.data() + o.VertexOffset;
        TShapeBoxRecord box{p[0], p[0]};
        for (size_t i = 1; i < o.Peaks; ++i) {
            box.PointMin = {std::min(box.PointMin.X, p[i].X), std::min(box.PointMin.Y, p[i].Y)};
            box.PointMax = {std::max(box.PointMax.X, p[i].X), std::max(box.PointMax.Y, p[i].Y)};
        }
        return box;
    };
    const size_t words = shapes.OutlineBits.size();
    constexpr size_t WordsPerBlock = 4096;
    auto inBlocks = [&](auto body) {
        if (parallel && words > WordsPerBlock) {
            ParallelFor(0, static_cast<int>((words + WordsPerBlock - 1) / WordsPerBlock) - 1, [&](int block) {
                const size_t first = static_cast<size_t>(block) * WordsPerBlock;
                body(first, std::min(words, first + WordsPerBlock));
            });
        } else {
            body(size_t{0}, words);
        }
    };
    inBlocks([&shapes](size_t firstWord, size_t lastWord) {
        for (size_t w = firstWord; w < lastWord; ++w) {
            uint64_t bits = 0;
            for (size_t b = 0; b < 64 && w * 64 + b < shapes.Boxes.size(); ++b)
                bits |= uint64_t{IsOutlineMark(shapes.Boxes[w * 64 + b])} << b;
            shapes.OutlineBits[w] = bits;
        }
    });
    shapes.RankOutlines();
    const size_t withOutline = words == 0 ? 0 : shapes.OutlineRank.back() + static_cast<size_t>(std::popcount(shapes.OutlineBits.back()));
    std::vector<uint32_t> order(withOutline);  // record of each shape with one, in position order
    auto sealWords = [&](size_t firstWord, size_t lastWord) {
        for (size_t w = firstWord; w < lastWord; ++w) {
            size_t r = shapes.OutlineRank[w];
            for (uint64_t word = shapes.OutlineBits[w]; word != 0; word &= word - 1) {
                const size_t position = w * 64 + static_cast<size_t>(std::countr_zero(word));
                const auto record = static_cast<uint32_t>(shapes.Boxes[position].PointMin.X);
                shapes.Boxes[position] = boxOf(record);
                order[r++] = record;
            }
        }
    };
    inBlocks(sealWords);
    constexpr uint32_t Done = 0xFFFFFFFFu;
    if (order.size() == shapes.Outlines.size()) {
        // The records numbered once each: a permutation, applied in place.
        for (size_t r = 0; r < order.size(); ++r) {
            if (order[r] == Done)
                continue;
            const TShapeOutlineRecord held = shapes.Outlines[r];
            size_t j = r;
            for (;;) {
                const uint32_t from = order[j];
                order[j] = Done;
                if (from == r || from >= shapes.Outlines.size()) {
                    shapes.Outlines[j] = held;
                    break;
                }
                shapes.Outlines[j] = shapes.Outlines[from];
                j = from;
            }
        }
    } else {
        // A file that changed between the passes left records unstored.
        std::vector<TShapeOutlineRecord> ordered(order.size());
        for (size_t r = 0; r < order.size(); ++r)
            ordered[r] = order[r] < shapes.Outlines.size() ? shapes.Outlines[order[r]] : TShapeOutlineRecord{};
        shapes.Outlines = std::move(ordered);
    }
}

void GDSReader::Finish()
{
    Out.StructureCount = static_cast<int32_t>(Out.Structures.size());
    Out.DevidedStructuresByLayer.clear();

    for (size_t i = 0; i < Out.Structures.size(); ++i) {
        TSTRUCTURE& s = Out.Structures[i];
        const ScannedStructure& scanned = Structures[i];
        if (scanned.NameId >= 0)
            s.StructureName = Names[static_cast<size_t>(scanned.NameId)];
        s.ShapesCount = static_cast<int32_t>(s.Shapes.size());
        s.SrefCount = static_cast<int32_t>(s.SRef.size());
        s.TextCount = static_cast<int32_t>(s.Text.size());
        s.ElementCount = ClampToInt32(static_cast<int64_t>(s.ShapesCount) + s.SrefCount + s.TextCount);
        s.DevidedStructureByLayerIndex = -1;
        s.ViaOnly = false;
        // The box holds every own shape, and the origin unless the first element was a shape.
        // Every ENDEL of a structure lies in one of its chunks, so the first chunk that has one
        // holds the structure's first element.
        bool firstElementIsShape = false;
        bool firstElementSeen = false;
        bool anyShape = false;
        for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
            const Chunk& c = Chunks[k];
            if (c.HasEndel && !firstElementSeen) {
                firstElementSeen = true;
                firstElementIsShape = c.FirstEndelStoredShape;
            }
            if (!c.HasBox)
                continue;
            if (!anyShape) {
                s.PointMin = c.BoxMin;
                s.PointMax = c.BoxMax;
                anyShape = true;
            } else {
                s.PointMin = {std::min(s.PointMin.X, c.BoxMin.X), std::min(s.PointMin.Y, c.BoxMin.Y)};
                s.PointMax = {std::max(s.PointMax.X, c.BoxMax.X), std::max(s.PointMax.Y, c.BoxMax.Y)};
            }
        }
        if (anyShape && !firstElementIsShape) {
            s.PointMin = {std::min(s.PointMin.X, 0), std::min(s.PointMin.Y, 0)};
            s.PointMax = {std::max(s.PointMax.X, 0), std::max(s.PointMax.Y, 0)};
        }
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            if (s.ShapesCountByLayer(slot) > 0)
                Result.LayersUsed.set(static_cast<size_t>(slot));
        }
    }

    // References go to the first structure of that name; names compare as the bytes of the file.
    std::vector<int> firstStructure;
    for (size_t i = 0; i < Structures.size(); ++i) {
        const int id = Structures[i].NameId;
        if (id < 0)
            continue;
        if (firstStructure.size() <= static_cast<size_t>(id))
            firstStructure.resize(static_cast<size_t>(id) + 1, -1);
        if (firstStructure[static_cast<size_t>(id)] < 0)
            firstStructure[static_cast<size_t>(id)] = static_cast<int>(i);
    }
    for (size_t i = 0; i < Out.Structures.size(); ++i) {
        const ScannedStructure& scanned = Structures[i];
        for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
            size_t r = Chunks[k].ReferenceBase;
            for (const QByteArray& name : Chunks[k].ReferenceNames) {
                TELEMENTSREF& ref = Out.Structures[i].SRef[r++];
                const int id = InternName(name);
                ref.SNAME = id >= 0 ? Names[static_cast<size_t>(id)] : QString();
                ref.StructureIndex = id >= 0 && static_cast<size_t>(id) < firstStructure.size() ? firstStructure[static_cast<size_t>(id)] : -1;
                if (ref.StructureIndex < 0)
                    ++Result.UnresolvedReferences;
            }
        }
    }

    // Unusable units would divide by zero everywhere downstream.
    THEADER& h = Out.GDSHeader;
    auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (!UnitsRead || !usable(h.UnitFirst) || !usable(h.UnitSecond)) {
        Result.UnitsDefaulted = true;
        if (!UnitsRead || !usable(h.UnitFirst))
            h.UnitFirst = DefaultUnitFirst;
        if (!UnitsRead || !usable(h.UnitSecond))
            h.UnitSecond = DefaultUnitSecond;
    }
    Out.UnitFactor = 1e6 * h.UnitSecond;
}

TGDSReadResult GDSReader::Run()
{
    if (Callbacks.Progress)
        Callbacks.Progress(0);
    Pump(true);
    if (!Scan()) {
        Result.Status = TGDSReadStatus::NotGDS;
        Result.Message = QStringLiteral("Not a GDSII stream file: it does not begin with a HEADER record");
        return Result;
    }
    CountChunks();
    Assemble();
    StoreChunks();
    JoinTexts();
    SortShapes();
    Finish();
    if (Damaged.Any()) {
        Result.Status = TGDSReadStatus::Damaged;
        Result.Message = QStringLiteral("Damaged GDSII file at byte offset %1: %2").arg(Damaged.Offset).arg(Damaged.What);
    }
    ShowProgress(100);
    Pump(true);
    return Result;
}

TGDSReadResult ReadFromSource(const ByteSource& source, int64_t size, TGDS2Stream& stream, const TGDSReadCallbacks& callbacks)
{
    TGDS2Stream fresh;
    TGDSReadResult result;
    try {
        GDSReader reader(source, size, fresh, callbacks);
        result = reader.Run();
    } catch (const std::bad_alloc&) {
        result = {};
        result.Status = TGDSReadStatus::CannotOpen;
        result.Message = QStringLiteral("Not enough memory to read the file");
    } catch (const std::runtime_error& e) {
        result = {};
        result.Status = TGDSReadStatus::CannotOpen;
        result.Message = QStringLiteral("The file cannot be read: %1").arg(QString::fromUtf8(e.what()));
    }
    if (result.Status == TGDSReadStatus::NotGDS || result.Status == TGDSReadStatus::CannotOpen) {
        fresh = TGDS2Stream{};
    } else {
        // A structure that places itself, directly or through others, would make every walk of
        // the placement tree endless: the reference that closes the cycle becomes unresolved.
        result.UnresolvedReferences += static_cast<int>(CutReferenceCycles(fresh).size());
    }
    stream = std::move(fresh);
    // Reading's scratch, freed by now, goes back to the system before the passes that follow
    // allocate: the peak is the data set, not the data set plus the reader's leftovers.
    ::malloc_trim(0);
    return result;
}

} // namespace

TGDSReadResult ReadGDSDevice(QIODevice& device, qint64 size, TGDS2Stream& stream, const TGDSReadCallbacks& callbacks)
{
    if (auto* file = qobject_cast<QFile*>(&device); file && file->handle() >= 0)
        return ReadFromSource(FileSource(file->handle()), size, stream, callbacks);
    MemorySource memory(device.read(size));
    return ReadFromSource(memory, size, stream, callbacks);
}

TGDSReadResult ReadGDSFile(const QString& fileName, TGDS2Stream& stream, const TGDSReadCallbacks& callbacks)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TGDSReadResult result;
        result.Status = TGDSReadStatus::CannotOpen;
        result.Message = QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString());
        stream = TGDS2Stream{};
        return result;
    }
    return ReadGDSDevice(file, file.size(), stream, callbacks);
}

void SetGDSScanPieceBytes(int64_t bytes)
{
    ScanPieceBytes = bytes > 0 ? bytes : DefaultScanPieceBytes;
}

QStringList UnresolvedReferenceLines(const TGDS2Stream& stream)
{
    QStringList lines;
    for (const TSTRUCTURE& s : stream.Structures) {
        bool named = false;
        for (const TELEMENTSREF& ref : s.SRef) {
            if (ref.StructureIndex >= 0)
                continue;
            if (!named) {
                lines << QStringLiteral("Structure[") + s.StructureName + QStringLiteral("]");
                named = true;
            }
            lines << QStringLiteral("  -> SREF/AREF[") + ref.SNAME + QStringLiteral("] reference sturucture is not exist. ");
        }
    }
    return lines;
}
