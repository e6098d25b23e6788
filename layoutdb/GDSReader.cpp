#include "layoutdb/GDSReader.h"

#include "common/Numbers.h"
#include "layoutdb/GDSDecode.h"
#include "layoutdb/GDSRecordTypes.h"
#include "layoutdb/ShapeGeometry.h"

#include <QFile>
#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// ---------------------------------------------------------------------------------------------
// Buffered record source: the file is streamed through a buffer (a record is at most 64 KiB), so
// that reading a multi-gigabyte file needs no copy of it in memory.

struct GDSRecordView {
    uint8_t Type = 0;
    const uint8_t* Payload = nullptr;
    uint32_t Size = 0;   // payload bytes
    int64_t Offset = 0;  // byte offset of the record header in the file
};

class RecordSource {
public:
    enum class Next { Record, EndOfData, Truncated, BadLength, ReadError };

    explicit RecordSource(QIODevice& device) : Device(device), Buffer(BufferSize) {}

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
    static constexpr size_t BufferSize = size_t(1) << 20;

    // Makes at least `need` bytes available at Pos; false at the end of the data.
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
            const qint64 got = Device.read(reinterpret_cast<char*>(Buffer.data() + End), static_cast<qint64>(Buffer.size() - End));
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

    QIODevice& Device;
    std::vector<uint8_t> Buffer;
    size_t Pos = 0;
    size_t End = 0;
    int64_t BufferOffset = 0;
    bool AtEnd = false;
    bool Failed = false;
};

// ---------------------------------------------------------------------------------------------
// Append-only storage in large blocks. Growing a vector by doubling would keep two copies of the
// largest structure alive at once; blocks are moved into an exact-size vector one by one.

template <typename T>
class BlockPool {
public:
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { Release(0); }

    void Push(const T& value)
    {
        if (Blocks.empty() || Blocks.back().Used == Blocks.back().Capacity)
            AddBlock();
        Block& b = Blocks.back();
        std::construct_at(b.Data + b.Used, value);
        ++b.Used;
        ++Count;
    }
    size_t Size() const { return Count; }

    // Visits every element in order, releasing each block once visited (the first one is kept
    // for the next structure).
    template <typename F>
    void Drain(F&& visit)
    {
        for (size_t i = 0; i < Blocks.size(); ++i) {
            for (size_t k = 0; k < Blocks[i].Used; ++k)
                visit(Blocks[i].Data[k]);
            if (i > 0) {
                std::free(Blocks[i].Data);
                Blocks[i].Data = nullptr;
            }
        }
        Release(1);
        if (!Blocks.empty())
            Blocks[0].Used = 0;
        Count = 0;
    }

private:
    struct Block {
        T* Data = nullptr;
        size_t Used = 0;
        size_t Capacity = 0;
    };
    static constexpr size_t FirstBlock = size_t(1) << 14;
    static constexpr size_t LargestBlock = size_t(1) << 20;

    void AddBlock()
    {
        const size_t capacity = Blocks.empty() ? FirstBlock : std::min(Blocks.back().Capacity * 2, LargestBlock);
        T* data = static_cast<T*>(std::malloc(capacity * sizeof(T)));
        if (!data)
            throw std::bad_alloc();
        Blocks.push_back({data, 0, capacity});
    }
    void Release(size_t keep)
    {
        for (size_t i = keep; i < Blocks.size(); ++i)
            std::free(Blocks[i].Data);
        if (Blocks.size() > keep)
            Blocks.resize(keep);
    }

    std::vector<Block> Blocks;
    size_t Count = 0;
};

// ---------------------------------------------------------------------------------------------

enum class ElementKind { None, Boundary, Path, Box, Sref, Aref, Text };

struct ShapeScratch {
    int Slot = -1;
    bool HasLayer = false;
    std::vector<TPoint> Points;  // XY as read (the centre line of a path)
    int32_t Width = 0;
    int32_t PathType = 0;
    int32_t BgnExtn = 0;
    int32_t EndExtn = 0;
};

struct ReferenceScratch {
    TELEMENTSREF Ref;
    int NameId = -1;
    TPoint P2, P3;
    bool HasArrayPoints = false;
};

struct TextScratch {
    TELEMENTTEXT Text;
    bool HasXY = false;
};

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

class GDSReader {
public:
    GDSReader(TGDS2Stream& stream, const TGDSReadCallbacks& callbacks, qint64 size)
        : Out(stream), Callbacks(callbacks), FileSize(size) {}

    TGDSReadResult Run(QIODevice& device);

private:
    void Damage(int64_t offset, const QString& what)
    {
        if (Result.Status == TGDSReadStatus::Ok) {
            Result.Status = TGDSReadStatus::Damaged;
            Result.Message = QStringLiteral("Damaged GDSII file at byte offset %1: %2").arg(offset).arg(what);
        }
    }
    bool Need(const GDSRecordView& r, uint32_t size, const char* name)
    {
        if (r.Size >= size)
            return true;
        Damage(r.Offset, QStringLiteral("the %1 record holds %2 bytes, %3 are needed").arg(QLatin1String(name)).arg(r.Size).arg(size));
        return false;
    }
    bool InStructure(const GDSRecordView& r, const char* name)
    {
        if (StructureOpen)
            return true;
        Damage(r.Offset, QStringLiteral("%1 outside a structure").arg(QLatin1String(name)));
        return false;
    }
    void Pump(bool force = false)
    {
        if (!Callbacks.PumpMessages)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (force || now - LastPump > std::chrono::milliseconds(50)) {
            LastPump = now;
            Callbacks.PumpMessages();
        }
    }
    void Progress(int64_t position)
    {
        if (!Callbacks.Progress || FileSize <= 0)
            return;
        const int p = static_cast<int>(RoundHalfEven(static_cast<double>(position) * 100.0 / static_cast<double>(FileSize)));
        if (p != LastProgress && p % 10 == 0) {
            LastProgress = p;
            Callbacks.Progress(p);
        }
    }
    int InternName(const uint8_t* p, size_t size);
    void SetVersion(uint16_t value);
    bool Handle(const GDSRecordView& r);
    void BeginStructure();
    void EndStructure();
    void StoreElement();
    void StoreShape();
    void StoreReference();
    void StoreText();
    void Finish();

    TGDS2Stream& Out;
    const TGDSReadCallbacks& Callbacks;
    qint64 FileSize;
    TGDSReadResult Result;
    std::chrono::steady_clock::time_point LastPump = std::chrono::steady_clock::now();
    int LastProgress = 0;
    bool EndLib = false;
    bool UnitsRead = false;

    // Names shared between structures and references: trimmed bytes -> id.
    QHash<QByteArray, int> NameIds;
    std::vector<QString> Names;
    std::vector<int> StructureNameIds;               // per structure, -1 without a name
    std::vector<std::vector<int>> ReferenceNameIds;  // per structure, per reference

    // The structure being read.
    bool StructureOpen = false;
    TSTRUCTURE Current;
    std::array<uint32_t, LayerSlotCount> CountBySlot{};
    BlockPool<TELEMENTSHAPE> ShapePool;
    BlockPool<TPoint> VertexPool;
    std::vector<int> CurrentReferenceNameIds;
    int CurrentNameId = -1;
    int ElementCounter = 0;

    ElementKind Kind = ElementKind::None;
    ShapeScratch Shape;
    ReferenceScratch Reference;
    TextScratch Text;
    std::vector<TPoint> Outline;
};

int GDSReader::InternName(const uint8_t* p, size_t size)
{
    QByteArray bytes = TrimmedGDSBytes(p, size);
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

void GDSReader::BeginStructure()
{
    StructureOpen = true;
    Current = TSTRUCTURE{};
    CountBySlot.fill(0);
    CurrentReferenceNameIds.clear();
    CurrentNameId = -1;
    ElementCounter = 0;
}

void GDSReader::EndStructure()
{
    TSTRUCTURE& s = Current;
    // Shapes move from the pool into one vector in slot order, file order within a slot, and are
    // then sorted slot by slot.
    uint32_t start = 0;
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        s.LayerStart[slot] = start;
        start += CountBySlot[slot];
    }
    s.LayerStart[LayerSlotCount] = start;
    s.Shapes.resize(start);
    std::array<uint32_t, LayerSlotCount> fill{};
    ShapePool.Drain([&](const TELEMENTSHAPE& shape) { s.Shapes[s.LayerStart[shape.LAYER] + fill[shape.LAYER]++] = shape; });
    s.Vertices.resize(VertexPool.Size());
    size_t v = 0;
    VertexPool.Drain([&](const TPoint& p) { s.Vertices[v++] = p; });

    std::vector<int> slots;
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        if (CountBySlot[slot] > 1)
            slots.push_back(slot);
    }
    auto sortSlot = [&s](int slot) { SortShapesBySideMax(s.ShapesByLayer(slot)); };
    if (s.Shapes.size() > 100000 && slots.size() > 1)
        QtConcurrent::blockingMap(slots, sortSlot);
    else
        std::for_each(slots.begin(), slots.end(), sortSlot);

    s.ShapesCount = static_cast<int32_t>(s.Shapes.size());
    s.SrefCount = static_cast<int32_t>(s.SRef.size());
    s.TextCount = static_cast<int32_t>(s.Text.size());
    s.ElementCount = ClampToInt32(static_cast<int64_t>(s.ShapesCount) + s.SrefCount + s.TextCount);
    s.DevidedStructureByLayerIndex = -1;
    s.ViaOnly = false;
    if (CurrentNameId >= 0)
        s.StructureName = Names[static_cast<size_t>(CurrentNameId)];
    Out.Structures.push_back(std::move(s));
    StructureNameIds.push_back(CurrentNameId);
    ReferenceNameIds.push_back(std::move(CurrentReferenceNameIds));
    CurrentReferenceNameIds = {};
    StructureOpen = false;
}

void GDSReader::StoreShape()
{
    const std::vector<TPoint>& pts = Shape.Points;
    if (Shape.Slot < 0 || pts.empty())
        return;
    // Shape positions and vertex offsets are 32-bit; a structure beyond that keeps what fits.
    if (ShapePool.Size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
        VertexPool.Size() + 3 * pts.size() + 2 >= std::numeric_limits<uint32_t>::max())
        return;
    TELEMENTSHAPE shape;
    shape.LAYER = static_cast<uint8_t>(Shape.Slot);
    shape.WireTraceEnable = true;
    std::span<const TPoint> vertices;  // the outline vertices that give the box
    if (Kind == ElementKind::Box) {
        shape.IsRectangle = true;
        shape.Peaks = 5;
        vertices = pts;
    } else if (Kind == ElementKind::Boundary) {
        const size_t n = pts.size();
        if (n == 5)
            shape.IsRectangle = pts[4] == pts[0] && IsRectangleOf4(pts.data());
        else if (n == 4)
            shape.IsRectangle = IsRectangleOf4(pts.data());
        shape.Peaks = static_cast<uint16_t>(shape.IsRectangle ? 5 : n);
        vertices = pts;
    } else {
        if (pts.size() < 2)
            return;
        ConvertPathToPolygon(pts, Shape.Width, Shape.PathType, Shape.BgnExtn, Shape.EndExtn, Outline);
        shape.LinePeaks = static_cast<uint16_t>(pts.size());
        shape.Peaks = static_cast<uint16_t>(Outline.size());
        shape.IsRectangle = pts.size() == 2 && (pts[0].X == pts[1].X || pts[0].Y == pts[1].Y);
        vertices = Outline;
    }

    shape.PointMin = shape.PointMax = vertices.front();
    for (const TPoint& p : vertices) {
        shape.PointMin.X = std::min(shape.PointMin.X, p.X);
        shape.PointMin.Y = std::min(shape.PointMin.Y, p.Y);
        shape.PointMax.X = std::max(shape.PointMax.X, p.X);
        shape.PointMax.Y = std::max(shape.PointMax.Y, p.Y);
    }
    if (ElementCounter == 0)
        Current.PointMin = Current.PointMax = vertices.front();
    Current.PointMin.X = std::min(Current.PointMin.X, shape.PointMin.X);
    Current.PointMin.Y = std::min(Current.PointMin.Y, shape.PointMin.Y);
    Current.PointMax.X = std::max(Current.PointMax.X, shape.PointMax.X);
    Current.PointMax.Y = std::max(Current.PointMax.Y, shape.PointMax.Y);

    shape.VertexOffset = static_cast<uint32_t>(VertexPool.Size());
    if (!shape.IsRectangle) {
        for (const TPoint& p : vertices)
            VertexPool.Push(p);
    }
    if (Kind == ElementKind::Path) {
        for (const TPoint& p : pts)
            VertexPool.Push(p);
    }
    CalcShapeSideAndArea(shape, shape.IsRectangle ? std::span<const TPoint>{} : vertices);
    ShapePool.Push(shape);
    ++CountBySlot[shape.LAYER];
    Result.LayersUsed.set(shape.LAYER);
}

void GDSReader::StoreReference()
{
    TELEMENTSREF ref = Reference.Ref;
    if (ref.STRANS.mag != 0 || ref.MAG == 0.0)
        ref.MAG = 1.0;
    if (Kind == ElementKind::Sref) {
        ref.COLROW = {1, 1};
        ref.XYPitch = {};
    } else if (Reference.HasArrayPoints) {
        ref.XYPitch = ArrayPitch(ref, ref.XY, Reference.P2, Reference.P3);
    }
    ref.StructureIndex = -1;
    ref.SNAME = Reference.NameId >= 0 ? Names[static_cast<size_t>(Reference.NameId)] : QString();
    Current.SRef.push_back(std::move(ref));
    CurrentReferenceNameIds.push_back(Reference.NameId);
}

void GDSReader::StoreText()
{
    if (!Text.HasXY)
        return;
    TELEMENTTEXT text = Text.Text;
    text.MAG = 1.0;
    Current.Text.push_back(std::move(text));
}

void GDSReader::StoreElement()
{
    switch (Kind) {
    case ElementKind::Boundary:
    case ElementKind::Path:
    case ElementKind::Box: StoreShape(); break;
    case ElementKind::Sref:
    case ElementKind::Aref: StoreReference(); break;
    case ElementKind::Text: StoreText(); break;
    case ElementKind::None: break;
    }
}

// Handles one record; false ends the read (ENDLIB or damage).
bool GDSReader::Handle(const GDSRecordView& r)
{
    using namespace GDSRecord;
    const uint8_t* p = r.Payload;
    const bool inShape = Kind == ElementKind::Boundary || Kind == ElementKind::Path || Kind == ElementKind::Box;
    const bool inReference = Kind == ElementKind::Sref || Kind == ElementKind::Aref;
    switch (r.Type) {
    case HEADER:
        Kind = ElementKind::None;
        if (!Need(r, 2, "HEADER"))
            return false;
        SetVersion(ReadGDSUInt16(p));
        return true;
    case BGNLIB:
        Kind = ElementKind::None;
        if (!Need(r, 24, "BGNLIB"))
            return false;
        Out.GDSHeader.LastModify = ReadGDSDateTime(p);
        Out.GDSHeader.LastAccess = ReadGDSDateTime(p + 12);
        return true;
    case LIBNAME:
        Kind = ElementKind::None;
        Out.GDSHeader.LIBNAME = ReadGDSString(p, r.Size);
        return true;
    case UNITS: {
        Kind = ElementKind::None;
        if (!Need(r, 16, "UNITS"))
            return false;
        Pump();
        Out.GDSHeader.UnitFirst = ReadGDSReal8(p);
        Out.GDSHeader.UnitSecond = ReadGDSReal8(p + 8);
        UnitsRead = true;
        return true;
    }
    case ENDLIB:
        EndLib = true;
        if (StructureOpen)
            Damage(r.Offset, QStringLiteral("ENDLIB inside a structure that has no ENDSTR"));
        return false;
    case BGNSTR:
        Kind = ElementKind::None;
        if (StructureOpen) {
            Damage(r.Offset, QStringLiteral("BGNSTR inside a structure that has no ENDSTR"));
            return false;
        }
        BeginStructure();
        return true;
    case STRNAME:
        Kind = ElementKind::None;
        if (!InStructure(r, "STRNAME"))
            return false;
        if (r.Size == 0) {
            const QByteArray name = "NoName" + QByteArray::number(static_cast<qulonglong>(Out.Structures.size()));
            CurrentNameId = InternName(reinterpret_cast<const uint8_t*>(name.constData()), static_cast<size_t>(name.size()));
        } else {
            CurrentNameId = InternName(p, r.Size);
        }
        return true;
    case ENDSTR:
        Kind = ElementKind::None;
        if (!InStructure(r, "ENDSTR"))
            return false;
        EndStructure();
        Progress(r.Offset + 4 + r.Size);
        Pump();
        return true;
    case BOUNDARY:
    case PATH:
    case BOX:
        if (!InStructure(r, "an element"))
            return false;
        Kind = r.Type == BOUNDARY ? ElementKind::Boundary : r.Type == PATH ? ElementKind::Path : ElementKind::Box;
        Shape.Slot = -1;
        Shape.Points.clear();
        Shape.Width = Shape.PathType = Shape.BgnExtn = Shape.EndExtn = 0;
        return true;
    case SREF:
    case AREF:
        if (!InStructure(r, "an element"))
            return false;
        Kind = r.Type == SREF ? ElementKind::Sref : ElementKind::Aref;
        Reference = ReferenceScratch{};
        return true;
    case TEXT:
        if (!InStructure(r, "an element"))
            return false;
        Kind = ElementKind::Text;
        Text = TextScratch{};
        return true;
    case ENDEL:
        if (!InStructure(r, "ENDEL"))
            return false;
        StoreElement();
        ++ElementCounter;
        Kind = ElementKind::None;
        return true;
    default:
        break;
    }

    if (inShape) {
        switch (r.Type) {
        case LAYER:
            if (!Need(r, 2, "LAYER"))
                return false;
            Shape.Slot = LayerNumberToSlot(ReadGDSUInt16(p));
            return true;
        case WIDTH:
            if (!Need(r, 4, "WIDTH"))
                return false;
            Shape.Width = ReadGDSInt32(p);
            return true;
        case BGNEXTN:
            if (!Need(r, 4, "BGNEXTN"))
                return false;
            Shape.BgnExtn = ReadGDSInt32(p);
            return true;
        case ENDEXTN:
            if (!Need(r, 4, "ENDEXTN"))
                return false;
            Shape.EndExtn = ReadGDSInt32(p);
            return true;
        case PATHTYPE:
            if (!Need(r, 2, "PATHTYPE"))
                return false;
            Shape.PathType = ReadGDSUInt16(p);
            return true;
        case XY: {
            const size_t count = r.Size / 8;
            Shape.Points.resize(count);
            for (size_t i = 0; i < count; ++i)
                Shape.Points[i] = {ReadGDSInt32(p + 8 * i), ReadGDSInt32(p + 8 * i + 4)};
            return true;
        }
        default:
            return true;
        }
    }
    if (inReference) {
        TELEMENTSREF& ref = Reference.Ref;
        switch (r.Type) {
        case XY:
            if (Kind == ElementKind::Aref) {
                if (!Need(r, 24, "AREF XY"))
                    return false;
                ref.XY = {ReadGDSInt32(p), ReadGDSInt32(p + 4)};
                Reference.P2 = {ReadGDSInt32(p + 8), ReadGDSInt32(p + 12)};
                Reference.P3 = {ReadGDSInt32(p + 16), ReadGDSInt32(p + 20)};
                Reference.HasArrayPoints = true;
            } else {
                if (!Need(r, 8, "SREF XY"))
                    return false;
                ref.XY = {ReadGDSInt32(p), ReadGDSInt32(p + 4)};
            }
            return true;
        case SNAME:
            Reference.NameId = InternName(p, r.Size);
            return true;
        case COLROW:
            if (!Need(r, 4, "COLROW"))
                return false;
            ref.COLROW = {ReadGDSUInt16(p), ReadGDSUInt16(p + 2)};
            return true;
        case STRANS:
            if (!Need(r, 2, "STRANS"))
                return false;
            ref.STRANS = {(ReadGDSUInt16(p) & 0x8000) != 0, uint8_t((ReadGDSUInt16(p) & 0x0004) ? 1 : 0),
                          uint8_t((ReadGDSUInt16(p) & 0x0002) ? 1 : 0)};
            return true;
        case MAG:
            if (!Need(r, 8, "MAG"))
                return false;
            Pump();
            ref.MAG = ReadGDSReal8(p);
            return true;
        case ANGLE:
            if (!Need(r, 8, "ANGLE"))
                return false;
            Pump();
            ref.ANGLE = NormaliseAngle(ReadGDSReal8(p));
            return true;
        default:
            return true;
        }
    }
    if (Kind == ElementKind::Text) {
        TELEMENTTEXT& text = Text.Text;
        switch (r.Type) {
        case XY:
            if (!Need(r, 8, "TEXT XY"))
                return false;
            text.XY = {ReadGDSInt32(p), ReadGDSInt32(p + 4)};
            Text.HasXY = true;
            return true;
        case STRANS:
            if (!Need(r, 2, "STRANS"))
                return false;
            text.STRANS = {(ReadGDSUInt16(p) & 0x8000) != 0, uint8_t((ReadGDSUInt16(p) & 0x0004) ? 1 : 0),
                           uint8_t((ReadGDSUInt16(p) & 0x0002) ? 1 : 0)};
            return true;
        case ANGLE:
            if (!Need(r, 8, "ANGLE"))
                return false;
            Pump();
            text.ANGLE = NormaliseAngle(ReadGDSReal8(p));
            return true;
        case STRING:
            text.TextString = ReadGDSString(p, r.Size);
            return true;
        default:
            return true;
        }
    }
    return true;  // any other record is skipped by its length
}

void GDSReader::Finish()
{
    Out.StructureCount = static_cast<int32_t>(Out.Structures.size());
    Out.DevidedStructuresByLayer.clear();

    // References go to the first structure of that name; names compare as the bytes of the file.
    std::vector<int> firstStructure(Names.size(), -1);
    for (size_t i = 0; i < StructureNameIds.size(); ++i) {
        const int id = StructureNameIds[i];
        if (id >= 0 && firstStructure[static_cast<size_t>(id)] < 0)
            firstStructure[static_cast<size_t>(id)] = static_cast<int>(i);
    }
    for (size_t i = 0; i < Out.Structures.size(); ++i) {
        std::vector<TELEMENTSREF>& refs = Out.Structures[i].SRef;
        for (size_t k = 0; k < refs.size(); ++k) {
            const int id = ReferenceNameIds[i][k];
            refs[k].StructureIndex = id >= 0 ? firstStructure[static_cast<size_t>(id)] : -1;
            if (refs[k].StructureIndex < 0)
                ++Result.UnresolvedReferences;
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

TGDSReadResult GDSReader::Run(QIODevice& device)
{
    RecordSource source(device);
    if (Callbacks.Progress)
        Callbacks.Progress(0);
    Pump(true);
    Out = TGDS2Stream{};

    GDSRecordView record;
    RecordSource::Next next = source.Read(record);
    if (next != RecordSource::Next::Record || record.Type != GDSRecord::HEADER) {
        Result.Status = TGDSReadStatus::NotGDS;
        Result.Message = QStringLiteral("Not a GDSII stream file: it does not begin with a HEADER record");
        return Result;
    }
    bool go = Handle(record);
    while (go) {
        next = source.Read(record);
        if (next != RecordSource::Next::Record) {
            const int64_t at = source.Offset();
            switch (next) {
            case RecordSource::Next::EndOfData:
                Damage(at, QStringLiteral("the file ends before ENDLIB"));
                break;
            case RecordSource::Next::Truncated:
                Damage(at, QStringLiteral("the last record runs past the end of the file"));
                break;
            case RecordSource::Next::BadLength:
                Damage(at, QStringLiteral("record length below 4"));
                break;
            default:
                Result.Status = TGDSReadStatus::CannotOpen;
                Result.Message = QStringLiteral("Read error at byte offset %1: %2").arg(at).arg(device.errorString());
                break;
            }
            break;
        }
        go = Handle(record);
    }
    if (StructureOpen) {
        // A structure cut off by the damage is not kept: only complete structures are.
        ShapePool.Drain([](const TELEMENTSHAPE&) {});
        VertexPool.Drain([](const TPoint&) {});
        StructureOpen = false;
    }
    Finish();
    Pump(true);
    return Result;
}

} // namespace

TGDSReadResult ReadGDSDevice(QIODevice& device, qint64 size, TGDS2Stream& stream, const TGDSReadCallbacks& callbacks)
{
    TGDS2Stream fresh;
    GDSReader reader(fresh, callbacks, size);
    TGDSReadResult result = reader.Run(device);
    if (result.Status == TGDSReadStatus::NotGDS || result.Status == TGDSReadStatus::CannotOpen)
        fresh = TGDS2Stream{};
    stream = std::move(fresh);
    return result;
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
