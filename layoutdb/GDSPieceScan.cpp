#include "layoutdb/GDSPieceScan.h"

#include "common/ParallelFor.h"
#include "layoutdb/GDSChunk.h"
#include "layoutdb/GDSReader.h"
#include "layoutdb/GDSRecordTypes.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

namespace GDSReading {

namespace {

constexpr int64_t DefaultScanPieceBytes = int64_t(16) << 20;
std::atomic<int64_t> ScanPieceBytes{DefaultScanPieceBytes};

class PieceScanner {
public:
    PieceScanner(const ByteSource& source, int64_t fileSize) : Source(source), FileSize(fileSize) {}

    bool Run(ScanSink& sink);

private:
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

    void ScanPieceFrom(ScanPiece& piece, int64_t start) const;
    int64_t GuessPieceStart(int64_t begin, int64_t end) const;

    const ByteSource& Source;
    int64_t FileSize;
};

// Scans the records of one piece from start on. The piece's events are the records that can
// change the scan's state: library and structure records (with their payload), the first element
// or ENDEL after each of those, the first element in each ChunkBytes of the file, and where the
// records stop. It ends at the first record at or past the piece's end, or at ENDLIB.
void PieceScanner::ScanPieceFrom(ScanPiece& piece, int64_t start) const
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
        case ENDEL:
            if (firstAfterState) {
                piece.Events.push_back({r.Offset, 0, 0, r.Type, next});
                firstAfterState = false;
            }
            break;
        default:
            if (OpensElement(r.Type) && (firstAfterState || r.Offset / ChunkBytes != lastCell)) {
                piece.Events.push_back({r.Offset, 0, 0, r.Type, next});
                firstAfterState = false;
                lastCell = r.Offset / ChunkBytes;
            }
            break;
        }
    }
}

// Where the scan of a piece that does not start the file begins: the first element record
// straight after an ENDEL. This is a guess (the bytes may lie inside a record);
// the guess is used only once the scan of the previous piece proves to end exactly there.
int64_t PieceScanner::GuessPieceStart(int64_t begin, int64_t end) const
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
            if (b[0] == 0 && b[1] == 4 && b[2] == ENDEL && b[3] == 0 && b[4] == 0 && b[5] == 4 && OpensElement(b[6]) && b[7] == 0)
                return at + i + 4;
        }
        if (got < want)
            break;
    }
    return -1;
}

// Hops over the whole file: pieces of it are scanned on all threads, each from a guessed record
// start, and the pieces' events are then handed on in file order. A piece whose guess is not where
// the previous piece's records end is scanned again from there, so the result is always that of
// one scan from the start. False when the file does not begin with a HEADER.
bool PieceScanner::Run(ScanSink& sink)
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
                sink.RecordsStop(e.Offset, e.Next);
                return true;
            }
            GDSRecordView r;
            r.Type = e.Type;
            r.Payload = piece.Payloads.data() + e.PayloadAt;
            r.Size = e.PayloadSize;
            r.Offset = e.Offset;
            if (!sink.Apply(r))
                return true;
        }
        piece.Events = {};
        piece.Payloads = {};
        at = piece.Next;
    }
    return true;
}

} // namespace

bool ScanInPieces(const ByteSource& source, int64_t fileSize, ScanSink& sink) { return PieceScanner(source, fileSize).Run(sink); }

} // namespace GDSReading

void SetGDSScanPieceBytes(int64_t bytes)
{
    GDSReading::ScanPieceBytes = bytes > 0 ? bytes : GDSReading::DefaultScanPieceBytes;
}
