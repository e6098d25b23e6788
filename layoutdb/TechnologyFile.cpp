/*
 * Reads and writes the technology file, one block of "Key = value" lines per layer slot. Loading
 * resets the stored fields of every slot, then matches each line against the key table: a Layer
 * line chooses the slot that the following lines fill, and lines with no known key are skipped.
 * Saving walks the same key table for every slot, so each written block keeps the table's order
 * and is read back by the same matching. Slot numbers and display orders count from 1 in the file
 * and from 0 in the table.
 */
#include "layoutdb/TechnologyFile.h"

#include "common/NumberParse.h"
#include "common/Numbers.h"
#include "common/TextFile.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

enum class TecKey {
    Layer, Visible, Color, Pattern, Name, DisplayOrder, Compare, Wire, LayerKind, ReverceData,
    ProcessOrder, OriginY, Depth, SideDiffution, DepositHeight, Taper, Flat
};

struct TecKeyName {
    TecKey Key;
    const char* Name;
};

// In the order of the lines of a block.
constexpr std::array<TecKeyName, TechnologyLinesPerLayer> TecKeys{{
    {TecKey::Layer, "Layer"},
    {TecKey::Visible, "Visible"},
    {TecKey::Color, "Color"},
    {TecKey::Pattern, "Pattern"},
    {TecKey::Name, "Name"},
    {TecKey::DisplayOrder, "DisplayOrder"},
    {TecKey::Compare, "Compare"},
    {TecKey::Wire, "Wire"},
    {TecKey::LayerKind, "LayerKind"},
    {TecKey::ReverceData, "ReverceData"},
    {TecKey::ProcessOrder, "ProcessOrder"},
    {TecKey::OriginY, "OriginY"},
    {TecKey::Depth, "Depth"},
    {TecKey::SideDiffution, "SideDiffution"},
    {TecKey::DepositHeight, "DepositHeight"},
    {TecKey::Taper, "Taper"},
    {TecKey::Flat, "Flat"},
}};

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The key a line starts with (after blanks), and the value after "Key = ".
std::optional<TecKey> SplitKeyLine(QStringView line, QStringView& value)
{
    qsizetype start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    line = line.mid(start);
    // Keys are tried in table order and the first prefix that fits wins. The prefix includes " =",
    // so "LayerKind = 2" is not taken for Layer, and matching is case-sensitive.
    for (const TecKeyName& key : TecKeys) {
        const QString prefix = QLatin1String(key.Name) + QLatin1String(" =");
        if (!line.startsWith(prefix))
            continue;
        // Exactly one space after "=" is dropped; any further blanks stay in the value.
        value = line.mid(prefix.size());
        if (!value.isEmpty() && value.front() == u' ')
            value = value.mid(1);
        return key.Key;
    }
    return std::nullopt;
}

// A file colour value rounded into the palette; pure white and pure black, which would vanish on
// one of the two backgrounds, become light and dark grey.
TColor TechnologyColor(int32_t value)
{
    // Rounds a component to the nearest multiple of 51, so each channel takes one of six levels.
    // The clamp keeps components from negative values, or from values above 0xFFFFFF, within
    // 0..255.
    const auto round = [](int32_t component) {
        return std::clamp(static_cast<int>(RoundHalfEven(component / 51.0)) * 51, 0, 255);
    };
    // The low byte is red, the next green and the third blue. For example, 33023 (0x0080FF) gives
    // r 255, g 128 rounded to 153, and b 0.
    int b = round(value / 65536);
    int g = round((value % 65536) / 256);
    int r = round((value % 65536) % 256);
    if (r == 255 && g == 255 && b == 255)
        r = g = b = 204;
    else if (r == 0 && g == 0 && b == 0)
        r = g = b = 51;
    return MakeTColor(r, g, b);
}

// Gives every slot the stored defaults before a load, so fields that a file leaves out do not keep
// values from an earlier file. DisplayOrder starts equal to the slot, and Color and ColorIndex are
// not set here.
void ResetStoredLayerFields(TLayerTable& layers)
{
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        TLAYER& layer = layers[slot];
        layer.Visible = false;
        layer.PatternIndex = 0;
        layer.Name.clear();
        layer.Changed = false;
        layer.Wire = 0;
        layer.CompareEnable = true;
        layer.Compare0 = 0;
        layer.Compare1 = 0;
        layer.LayerKind = 0;
        layer.ReverceData = false;
        layer.ProcessOrder = 0;
        layer.OriginY = 0;
        layer.Depth = 0;
        layer.SideDiffution = 0;
        layer.DepositHeight = 0;
        layer.Taper = 0;
        layer.FlatBottom = true;
        layer.DisplayOrder = slot;
        layer.PenWidth = 1;
        layer.PenStyle = Qt::SolidLine;
    }
}

// The name between the first and the last double quote, so that quotes inside it survive.
QString QuotedName(QStringView value)
{
    // A value with fewer than two quotes gives an empty name. For example, "a"b" gives a"b.
    const qsizetype first = value.indexOf(u'"');
    const qsizetype last = value.lastIndexOf(u'"');
    if (first < 0 || last <= first)
        return {};
    return value.mid(first + 1, last - first - 1).toString();
}

QString FlagText(bool flag) { return flag ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

bool LoadTechnologyFile(const QString& TecFileName, TLayerTable& layers)
{
    ResetStoredLayerFields(layers);
    const QStringList lines = ReadTextFileLines(TecFileName);

    // Lines that come before any Layer line fill slot 0.
    int64_t current = 0;
    for (qsizetype lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        QStringView value;
        const std::optional<TecKey> key = SplitKeyLine(lines[lineIndex], value);
        if (!key)
            continue;
        // The value is parsed only when a key needs a number, so odd text after a flag or Name key
        // never throws. The message counts lines from 1.
        const auto integer = [&]() {
            const std::optional<int32_t> number = ParseIntegerText(value);
            if (!number) {
                throw std::runtime_error(QStringLiteral("Technology file \"%1\", line %2: \"%3\" is not a valid integer")
                                             .arg(TecFileName)
                                             .arg(lineIndex + 1)
                                             .arg(value.toString())
                                             .toStdString());
            }
            return *number;
        };
        if (*key == TecKey::Layer) {
            // The value is widened to 64 bits before one is subtracted, so the smallest 32-bit
            // number cannot overflow. A Layer value of 0, or one beyond the table, gives a slot
            // outside the range, and every line after it is skipped until the next Layer line.
            current = int64_t{integer()} - 1;
            continue;
        }
        if (current < 0 || current >= LayerSlotCount)
            continue;
        TLAYER& layer = layers[static_cast<size_t>(current)];
        // A flag is false only when the trimmed text is 0; an empty value or any other text turns
        // it on.
        const bool flag = value.trimmed() != u"0";
        switch (*key) {
        case TecKey::Layer:
            break;
        case TecKey::Visible: layer.Visible = flag; break;
        case TecKey::Compare: layer.CompareEnable = flag; break;
        case TecKey::ReverceData: layer.ReverceData = flag; break;
        case TecKey::Flat: layer.FlatBottom = flag; break;
        case TecKey::Color:
            layer.Color = TechnologyColor(integer());
            // ColorIndex is derived from the rounded colour, so the two stay in step.
            layer.ColorIndex = PaletteColorIndex(layer.Color);
            break;
        // Pattern numbers below 0 or above MaxPatternIndex are pulled to the nearer end of that
        // range.
        case TecKey::Pattern: layer.PatternIndex = static_cast<uint8_t>(std::clamp(integer(), 0, MaxPatternIndex)); break;
        case TecKey::Name: layer.Name = QuotedName(value); break;
        // The file counts display order from 1, so DisplayOrder = 3 becomes 2.
        case TecKey::DisplayOrder: layer.DisplayOrder = ClampToInt32(int64_t{integer()} - 1); break;
        case TecKey::Wire: layer.Wire = static_cast<uint8_t>(integer()); break;
        case TecKey::LayerKind: layer.LayerKind = static_cast<uint8_t>(integer()); break;
        case TecKey::ProcessOrder: layer.ProcessOrder = static_cast<uint8_t>(integer()); break;
        case TecKey::OriginY: layer.OriginY = integer(); break;
        case TecKey::Depth: layer.Depth = integer(); break;
        case TecKey::SideDiffution: layer.SideDiffution = integer(); break;
        case TecKey::DepositHeight: layer.DepositHeight = integer(); break;
        case TecKey::Taper: layer.Taper = integer(); break;
        }
    }
    // The bitmaps are built once, after every line has been read, from the final pattern settings.
    MakeLayerPatternBitmaps(layers);
    // Always true; failures are reported by throwing.
    return true;
}

QStringList TechnologyFileLines(const TLayerTable& layers)
{
    QStringList lines;
    lines.reserve(LayerSlotCount * TechnologyLinesPerLayer);
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const TLAYER& layer = layers[slot];
        // A line break inside a name would split the block; it is kept as a blank.
        QString name = layer.Name;
        name.replace(u'\r', u' ').replace(u'\n', u' ');
        for (const TecKeyName& key : TecKeys) {
            QString value;
            switch (key.Key) {
            // Slots are written counting from 1, which the minus one in the load undoes.
            case TecKey::Layer: value = QString::number(slot + 1); break;
            case TecKey::Visible: value = FlagText(layer.Visible); break;
            // Only the low 24 bits are written: the three bytes that TechnologyColor splits into
            // components.
            case TecKey::Color: value = QString::number(layer.Color & 0xFFFFFF); break;
            case TecKey::Pattern: value = QString::number(layer.PatternIndex); break;
            // Quotes inside a name are written unchanged. QuotedName reads up to the last quote,
            // so they come back on load.
            case TecKey::Name: value = u'"' + name + u'"'; break;
            // The value is widened before one is added, so a DisplayOrder at the 32-bit maximum
            // cannot overflow.
            case TecKey::DisplayOrder: value = QString::number(int64_t{layer.DisplayOrder} + 1); break;
            case TecKey::Compare: value = FlagText(layer.CompareEnable); break;
            case TecKey::Wire: value = QString::number(layer.Wire); break;
            case TecKey::LayerKind: value = QString::number(layer.LayerKind); break;
            case TecKey::ReverceData: value = FlagText(layer.ReverceData); break;
            case TecKey::ProcessOrder: value = QString::number(layer.ProcessOrder); break;
            case TecKey::OriginY: value = QString::number(layer.OriginY); break;
            case TecKey::Depth: value = QString::number(layer.Depth); break;
            case TecKey::SideDiffution: value = QString::number(layer.SideDiffution); break;
            case TecKey::DepositHeight: value = QString::number(layer.DepositHeight); break;
            case TecKey::Taper: value = QString::number(layer.Taper); break;
            case TecKey::Flat: value = FlagText(layer.FlatBottom); break;
            }
            // Each line has one space on either side of "=", the form that SplitKeyLine strips.
            lines.append(QLatin1String(key.Name) + QLatin1String(" = ") + value);
        }
    }
    return lines;
}

void SaveTechnologyFile(const QString& TecFileName, const TLayerTable& layers)
{
    WriteTextFileLines(TecFileName, TechnologyFileLines(layers));
}
