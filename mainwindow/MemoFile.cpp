/*
 * Turns the memo slots into comma-separated lines and back, and reads and checks the rows of the
 * preset-point file. Saving formats each slot in use with its structure name, check state,
 * position and text. Loading reads a size-bounded file and parses all of it into a separate
 * result; only a result with status Read is then copied into the slots, so a bad line leaves them
 * untouched. Fields are taken off the front of each line one by one, so the memo text, which comes
 * last, may itself hold commas.
 */
#include "mainwindow/MemoFile.h"

#include "common/NumberParse.h"
#include "common/TextFile.h"

#include <QFile>

#include <stdexcept>

namespace {

const QString LineBreakMark = QStringLiteral("<BR>");
const QString CheckedText = QStringLiteral("Checked");
const QString NotCheckedText = QStringLiteral("Not Checked");

// Every CR LF, lone CR and lone LF as `mark`.
QString JoinLineBreaks(const QString& text, const QString& mark)
{
    // Example: "a\r\nb\rc\nd" with mark "<BR>" gives "a<BR>b<BR>c<BR>d".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // A CR followed by LF is one break: skipping the LF keeps the pair from giving two
            // marks.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += mark;
        } else if (c == u'\n') {
            out += mark;
        } else {
            out += c;
        }
    }
    return out;
}

// A comma would shift every later field when the line is parsed, and a CR or LF would split the
// line in the file.
QString NameField(const QString& name)
{
    QString field = name;
    for (QChar& c : field) {
        if (c == u',' || c == u'\r' || c == u'\n')
            c = u'_';
    }
    return field;
}

TMemoFileContent BadLine(int line, int field, const QString& message)
{
    // Memos stays empty, so no memos from the lines before the bad one come back with the error.
    TMemoFileContent content;
    content.Status = TMemoFileContent::TStatus::BadLine;
    content.Error = {line, field, message};
    return content;
}

}  // namespace

QString TakeCommaField(QString& rest)
{
    // Example: rest "12,Top,x" returns "12" and leaves "Top,x".
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0)
        return {};
    QString field = rest.left(comma);
    rest.remove(0, comma + 1);
    return field;
}

std::optional<int32_t> ParseFileInteger(QStringView text)
{
    // The program writes these fields without blanks: one in front of a number marks a damaged line.
    if (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        return std::nullopt;
    // Everything past the leading blank is left to ParseIntegerText.
    return ParseIntegerText(text);
}

QStringList FormatMemoFile(const TGDSMemoSlots& memos, const TStructureNameOf& structureName)
{
    QStringList lines{MemoFileHeader};
    for (const TGDSMemo& memo : memos) {
        // Unused slots leave no line, so slot positions are not kept: loading packs the memos from
        // slot 0.
        if (!memo.Using)
            continue;
        // Six fields: index, name, check text, X, Y, text; the text is last so that any commas in
        // it survive.
        lines.append(QString::number(memo.StructureIndex) + u',' + NameField(structureName(memo.StructureIndex)) + u','
                     + (memo.Checked ? CheckedText : NotCheckedText) + u',' + QString::number(memo.XY.X) + u','
                     + QString::number(memo.XY.Y) + u',' + JoinLineBreaks(memo.Memo, LineBreakMark));
    }
    return lines;
}

TMemoFileContent ParseMemoFile(const QStringList& lines)
{
    TMemoFileContent content;
    // A file holding only its header also lands here: LoadMemoFile then changes nothing and says
    // nothing.
    if (lines.size() < 2)
        return content;
    if (lines.front() != MemoFileHeader) {
        content.Status = TMemoFileContent::TStatus::WrongHeader;
        return content;
    }
    // Returns a BadLine result for the caller to return at once, or nullopt after storing the
    // value in out, meaning the line goes on.
    const auto integerField = [](QString& rest, int lineNumber, int field, int32_t& out) -> std::optional<TMemoFileContent> {
        const QString text = TakeCommaField(rest);
        const std::optional<int32_t> value = ParseFileInteger(text);
        if (!value)
            return BadLine(lineNumber, field, QStringLiteral("\"%1\" is not a 32-bit integer").arg(text));
        out = *value;
        return std::nullopt;
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i + 1);
        // The check comes before a line is read, so a file with exactly GDSMemoCount memo lines is
        // read whole; with three more, the loop stops at i = GDSMemoCount + 1 and LinesLeftOut =
        // lines.size() - i = 3. Lines past the limit are not checked.
        if (content.Memos.size() == GDSMemoCount) {
            // The lines past the limit are counted, not read: the limit of memos stands.
            content.LinesLeftOut = static_cast<int>(lines.size() - i);
            break;
        }
        QString rest = lines[i];
        TGDSMemo memo;
        if (auto bad = integerField(rest, lineNumber, 1, memo.StructureIndex))
            return *bad;
        TakeCommaField(rest);  // the structure's name is for people reading the file
        // Only the exact text "Checked" reads as checked; any other third field reads as not
        // checked.
        memo.Checked = TakeCommaField(rest) == CheckedText;
        if (auto bad = integerField(rest, lineNumber, 4, memo.XY.X))
            return *bad;
        if (auto bad = integerField(rest, lineNumber, 5, memo.XY.Y))
            return *bad;
        // rest is all the line after the fifth comma, commas included; each mark becomes CR LF.
        memo.Memo = rest.replace(LineBreakMark, QStringLiteral("\r\n"));
        memo.Using = true;
        memo.PointMin = memo.PointMax = memo.XY;
        content.Memos.push_back(std::move(memo));
    }
    // Reached only when every memo line up to the limit has parsed.
    content.Status = TMemoFileContent::TStatus::Read;
    return content;
}

void ReplaceMemos(TGDSMemoSlots& memos, const std::vector<TGDSMemo>& read)
{
    for (size_t i = 0; i < memos.size(); ++i) {
        TGDSMemo& slot = memos[i];
        if (i < read.size()) {
            // Active belongs to the slot, not to the file: it is kept across the copy.
            const bool active = slot.Active;
            slot = read[i];
            slot.Active = active;
        } else {
            // Entries of read past memos.size() are not used.
            slot.Using = false;
            slot.Memo.clear();
            slot.Checked = false;
        }
    }
}

TMemoLoadResult LoadMemoFile(const QString& fileName, TGDSMemoSlots& memos)
{
    TMemoLoadResult result;
    QStringList lines;
    // A file that cannot be opened, read or is too large ends as the message, with Replaced false.
    try {
        lines = ReadSmallTextFileLines(fileName);
    } catch (const std::exception& error) {
        result.Message = QString::fromStdString(error.what());
        return result;
    }
    const TMemoFileContent content = ParseMemoFile(lines);
    switch (content.Status) {
    // Nothing to tell: Replaced stays false and Message empty.
    case TMemoFileContent::TStatus::NoMemoLines: return result;
    case TMemoFileContent::TStatus::WrongHeader: result.Message = QStringLiteral("File Format Error!"); return result;
    case TMemoFileContent::TStatus::BadLine:
        result.Message = QStringLiteral("File Format Error!\n%1\nLine %2, field %3: %4\nThe memos are unchanged.")
                             .arg(fileName)
                             .arg(content.Error.Line)
                             .arg(content.Error.Field)
                             .arg(content.Error.Message);
        return result;
    case TMemoFileContent::TStatus::Read: break;
    }
    // Reached only for status Read.
    ReplaceMemos(memos, content.Memos);
    result.Replaced = true;
    // The memos were replaced, but the user is still told that lines were left out.
    if (content.LinesLeftOut > 0)
        result.Message = QStringLiteral("%1\nOnly %2 memos can be kept; the last %3 lines of the file were not read.")
                             .arg(fileName)
                             .arg(GDSMemoCount)
                             .arg(content.LinesLeftOut);
    return result;
}

void SaveMemoFile(const QString& fileName, const TGDSMemoSlots& memos, const TStructureNameOf& structureName)
{
    WriteTextFileLines(fileName, FormatMemoFile(memos, structureName));
}

TPresetPoints DefaultPresetPoints()
{
    TPresetPoints rows;
    for (int i = 0; i < PresetPointCount; ++i)
        rows[static_cast<size_t>(i)] = {QStringLiteral("Preset%1").arg(i + 1), QStringLiteral("0"), QStringLiteral("0")};
    return rows;
}

QStringList FormatPresetPointFile(const TPresetPoints& rows)
{
    QStringList lines{PresetPointFileHeader};
    for (const TPresetPoint& row : rows)
        lines.append(row.Name + u',' + row.X + u',' + row.Y + u',');
    return lines;
}

QString PresetPointsNotStorable(const TPresetPoints& rows)
{
    for (size_t k = 0; k < rows.size(); ++k) {
        // Rows are checked in order, and within a row name, X, then Y; the first comma found is
        // reported. Example: X "1,5" in the third row gives "the X of row 3, "1,5"".
        const std::pair<const char*, const QString*> fields[] = {{"name", &rows[k].Name}, {"X", &rows[k].X}, {"Y", &rows[k].Y}};
        for (const auto& [field, text] : fields) {
            if (text->contains(u','))
                return QStringLiteral("The preset points are not saved: the %1 of row %2, \"%3\", holds a comma, which the "
                                      "preset-point file uses between fields.")
                    .arg(QLatin1String(field))
                    .arg(k + 1)
                    .arg(*text);
        }
    }
    return {};
}

TPresetPointFileContent ParsePresetPointFile(const QStringList& lines)
{
    TPresetPointFileContent content;
    // An empty file or a wrong header gives HeaderMatches false and no rows.
    if (lines.isEmpty() || lines.front() != PresetPointFileHeader)
        return content;
    content.HeaderMatches = true;
    for (qsizetype i = 1; i < lines.size() && i <= PresetPointCount; ++i) {
        QString rest = lines[i];
        TPresetPoint row;
        row.Name = TakeCommaField(rest);
        row.X = TakeCommaField(rest);
        row.Y = TakeCommaField(rest);
        content.Rows.push_back(std::move(row));
    }
    return content;
}

QStringList ReadSmallTextFileLines(const QString& fileName)
{
    // Read through a bound, so that neither a huge file nor a device without a size is taken in.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()).toStdString());
    // Asking for one byte past the limit tells an over-size file from one of exactly the limit,
    // without relying on the device reporting a size.
    const QByteArray bytes = file.read(MaxSmallTextFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString()).toStdString());
    if (bytes.size() > MaxSmallTextFileBytes)
        throw std::runtime_error(QStringLiteral("File \"%1\" is larger than %2 bytes and is not read.")
                                     .arg(fileName)
                                     .arg(MaxSmallTextFileBytes)
                                     .toStdString());
    return SplitTextLines(DecodeText(bytes));
}
