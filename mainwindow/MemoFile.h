#pragma once
// The memo file and the preset-point file: small comma-separated text files of the main window.
// Formatting and parsing work on lines; reading and writing go through common/TextFile (UTF-8
// without a mark and CR LF on writing; a mark, UTF-8 or windows-31j and any line end on reading).
// Parsing never changes anything itself: callers replace their state only from a complete result.
#include "layoutdb/GDSMemo.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

inline const QString MemoFileHeader = QStringLiteral("GDS Memofile.");
inline const QString PresetPointFileHeader = QStringLiteral("GDS PresetPointFile.");
constexpr int PresetPointCount = 20;
// Text files above this size are refused before they are read.
constexpr qint64 MaxSmallTextFileBytes = qint64{16} * 1024 * 1024;

// The name of a structure of data set 0, or an empty text for an index outside it.
using TStructureNameOf = std::function<QString(int32_t structureIndex)>;

// The lines of a memo file: the header, then one line per memo in use, in slot order. The
// structure name is written with ",", CR and LF as "_" so that the line keeps its six fields; the
// text with every line break (CR LF, CR or LF) as "<BR>".
QStringList FormatMemoFile(const TGDSMemoSlots& memos, const TStructureNameOf& structureName);

// Where a file was found bad: 1-based line and field (0: the line as a whole).
struct TTextFileError {
    int Line = 0;
    int Field = 0;
    QString Message;
};

struct TMemoFileContent {
    enum class TStatus {
        NoMemoLines,   // fewer than two lines: nothing to do, nothing to say
        WrongHeader,   // "File Format Error!"
        BadLine,       // Error names the line and field
        Read,          // Memos hold the memos of the file
    };
    TStatus Status = TStatus::NoMemoLines;
    std::vector<TGDSMemo> Memos;  // at most GDSMemoCount, in file order
    int LinesLeftOut = 0;         // memo lines past GDSMemoCount
    TTextFileError Error;
};

// Parses the lines of a memo file. Every line is checked before anything is returned as read.
TMemoFileContent ParseMemoFile(const QStringList& lines);

// The slots after a load: the read memos packed from slot 0, every other slot cleared of its memo
// (`Using`, `Memo`, `Checked`); positions, label boxes and `Active` of unused slots are kept.
void ReplaceMemos(TGDSMemoSlots& memos, const std::vector<TGDSMemo>& read);

// Loading a memo file into the slots: the slots change only when the whole file was read. Message
// is what the user is told (empty: nothing to tell): "File Format Error!", the file, line and
// field of a bad line, a file that cannot be read, or how many lines past the limit were left out.
struct TMemoLoadResult {
    bool Replaced = false;
    QString Message;
};
TMemoLoadResult LoadMemoFile(const QString& fileName, TGDSMemoSlots& memos);

// Writes the memos in use; throws std::runtime_error naming the file when it cannot be written,
// and the file that was there is left as it was.
void SaveMemoFile(const QString& fileName, const TGDSMemoSlots& memos, const TStructureNameOf& structureName);

// One preset row as the user typed it.
struct TPresetPoint {
    QString Name;
    QString X;
    QString Y;
    friend bool operator==(const TPresetPoint&, const TPresetPoint&) = default;
};
using TPresetPoints = std::array<TPresetPoint, PresetPointCount>;

// The rows named "Preset1" .. "Preset20" at 0, 0.
TPresetPoints DefaultPresetPoints();

// The header and one line per row: name "," X "," Y ",".
QStringList FormatPresetPointFile(const TPresetPoints& rows);

// Why the rows cannot be written as they stand: a field holding a "," would be read back split
// into the next fields. Names the first such row (1-based) and field; empty when all can be.
QString PresetPointsNotStorable(const TPresetPoints& rows);

struct TPresetPointFileContent {
    bool HeaderMatches = false;
    // The rows the file has lines for (row i from line i + 2); rows past the file's end are not
    // listed and keep their texts.
    std::vector<TPresetPoint> Rows;
};
TPresetPointFileContent ParsePresetPointFile(const QStringList& lines);

// The text before the next "," of `rest`, removed from `rest` with its comma. Without a comma the
// field is empty and `rest` is left whole.
QString TakeCommaField(QString& rest);

// A decimal integer of a file: an optional sign and decimal digits within 32 bits, nothing else.
std::optional<int32_t> ParseFileInteger(QStringView text);

// The lines of a small text file; throws std::runtime_error naming the file when it cannot be
// read or is larger than MaxSmallTextFileBytes.
QStringList ReadSmallTextFileLines(const QString& fileName);
