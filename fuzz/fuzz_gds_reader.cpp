// libFuzzer target: any byte string must be read or refused without a crash, a hang or an
// out-of-bounds access, what is read must be consistent, and the post-load passes must finish.
#include "layoutdb/GDSReader.h"
#include "layoutdb/SpatialIndex.h"
#include "layoutdb/StructurePasses.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TGDS2Stream stream;
    const TGDSReadResult result = ReadGDSDevice(buffer, static_cast<qint64>(size), stream);
    // Scanned in small pieces on several threads, the bytes must read the same.
    {
        SetGDSScanPieceBytes(static_cast<int64_t>(64 + size % 193));
        buffer.seek(0);
        TGDS2Stream pieces;
        const TGDSReadResult inPieces = ReadGDSDevice(buffer, static_cast<qint64>(size), pieces);
        SetGDSScanPieceBytes(0);
        if (inPieces.Status != result.Status || inPieces.Message != result.Message || inPieces.LeftOut != result.LeftOut ||
            pieces.StructureCount != stream.StructureCount || inPieces.UnresolvedReferences != result.UnresolvedReferences)
            std::abort();
        for (size_t i = 0; i < stream.Structures.size(); ++i) {
            const TSTRUCTURE& a = stream.Structures[i];
            const TSTRUCTURE& b = pieces.Structures[i];
            if (a.StructureName != b.StructureName || a.ShapesCount != b.ShapesCount || a.SrefCount != b.SrefCount ||
                a.TextCount != b.TextCount || !(a.PointMin == b.PointMin) || !(a.PointMax == b.PointMax) || a.Vertices != b.Vertices)
                std::abort();
        }
    }
    if (stream.StructureCount != static_cast<int32_t>(stream.Structures.size()))
        std::abort();
    for (const TSTRUCTURE& s : stream.Structures) {
        if (s.ShapesCount != static_cast<int32_t>(s.Shapes.size()) || s.Shapes.LayerStart[LayerSlotCount] != s.Shapes.size())
            std::abort();
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            const auto shapes = s.ShapesByLayer(slot);
            for (size_t i = 0; i < shapes.size(); ++i) {
                if (shapes[i].LAYER != slot || (i > 0 && shapes[i - 1].SideMax < shapes[i].SideMax))
                    std::abort();
                const TELEMENTSHAPE shape = shapes[i];
                const auto xy = s.XY(shape);
                const auto line = s.CenterLine(shape);
                if (xy.data() + xy.size() > s.Vertices.data() + s.Vertices.size() ||
                    line.data() + line.size() > s.Vertices.data() + s.Vertices.size())
                    std::abort();
                // The box kept for a shape is the box of its outline.
                for (const TPoint& p : xy) {
                    if (p.X < shape.PointMin.X || p.X > shape.PointMax.X || p.Y < shape.PointMin.Y || p.Y > shape.PointMax.Y)
                        std::abort();
                }
            }
        }
        for (size_t i = 0; i < s.Text.size(); ++i) {
            const TELEMENTTEXT text = s.Text[i];
            if (text.ANGLE < 0 || text.ANGLE >= 360 || text.MAG != 1.0)
                std::abort();
        }
        for (const TELEMENTSREF& r : s.SRef) {
            if (r.StructureIndex >= stream.StructureCount || r.ANGLE < 0 || r.ANGLE >= 360)
                std::abort();
        }
    }
    UnresolvedReferenceLines(stream);
    // The passes over the placement tree must finish on whatever the reader let through.
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    CountAllElementInStructure(stream);
    MakeDevidedStructure(stream, 2);
    return 0;
}
