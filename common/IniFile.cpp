/*
 * Parses a profile text into sections of raw lines, answers reads by searching them, and edits
 * lines in place, so saving writes back every line it read. Sections[0] holds the text before the
 * first header and has no header. FindSection skips it, so no read can see keys there. When a
 * section or key appears twice, the first match wins.
 */
#include "common/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString DecodeFileText(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // A stateless decoder converts the whole buffer in one call, so hasError tells whether any
    // byte was invalid.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

}  // namespace

void TIniFile::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Sections is left empty, without even the headerless section, so Text() gives the empty
        // text.
        Sections.clear();
        return;
    }
    LoadFromText(DecodeFileText(file.readAll()));
}

void TIniFile::LoadFromText(const QString& text)
{
    Sections.clear();
    Sections.push_back(TSection{});
    QString normalized = text;
    // CR LF is folded before lone CR; otherwise each CR LF would become two line breaks with an
    // empty line between them.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece. Dropping it stops each load and save from
    // adding a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& raw : lines) {
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            TSection section;
            // The name is the text between "[" and the first "]", trimmed; without a "]" it runs
            // to the end. The header line is kept in its own section so that Text() writes it
            // back.
            section.Name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            section.HasHeader = true;
            section.Lines.push_back(TLine{raw, {}, {}});
            Sections.push_back(std::move(section));
            continue;
        }
        TLine line{raw, {}, {}};
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        // eq > 0 leaves a line that starts with "=" without a key, so no read or write finds it.
        if (eq > 0) {
            line.Key = raw.left(eq).trimmed();
            line.Value = raw.mid(eq + 1).trimmed();
        }
        Sections.back().Lines.push_back(std::move(line));
    }
}

QString TIniFile::Text() const
{
    QString text;
    for (const TSection& section : Sections)
        for (const TLine& line : section.Lines)
            text += line.Raw + QStringLiteral("\r\n");
    return text;
}

void TIniFile::SaveToFile(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(("Cannot write " + path + ": " + file.errorString()).toStdString());
    file.write(Text().toUtf8());
    if (!file.commit())
        throw std::runtime_error(("Cannot write " + path + ": " + file.errorString()).toStdString());
}

const TIniFile::TSection* TIniFile::FindSection(const QString& name) const
{
    for (const TSection& section : Sections)
        if (section.HasHeader && SameName(section.Name, name))
            return &section;
    return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& name)
{
    // The non-const form reuses the const search; the const_cast only removes the constness that
    // as_const added.
    return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const
{
    const TSection* found = FindSection(section);
    if (!found)
        return std::nullopt;
    for (const TLine& line : found->Lines)
        if (!line.Key.isEmpty() && SameName(line.Key, key))
            return line.Value;
    return std::nullopt;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return Value(section, key).value_or(defaultValue);
}

int32_t TIniFile::ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return defaultValue;
    bool ok = false;
    const qlonglong value = text->toLongLong(&ok, 10);
    // Example: "3000000000" parses as a long long but lies outside the 32-bit range, so the
    // default is returned; "12x" does not parse at all.
    if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return static_cast<int32_t>(value);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return defaultValue;
    bool ok = false;
    const qlonglong value = text->toLongLong(&ok, 10);
    // "true" or "yes" do not parse and give the default; "2" or "-1" read as true.
    return ok ? value != 0 : defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& text)
{
    // A line break in a value would split its line and could forge keys of its own.
    QString value = text;
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString raw = key + QLatin1Char('=') + value;
    TSection* found = FindSection(section);
    if (!found) {
        if (Sections.empty())
            Sections.push_back(TSection{});
        TSection added;
        added.Name = section;
        added.HasHeader = true;
        added.Lines.push_back(TLine{QLatin1Char('[') + section + QLatin1Char(']'), {}, {}});
        Sections.push_back(std::move(added));
        // A new section goes at the end of the file. On an empty file the headerless section is
        // added first, so it stays Sections[0]. The pointer is taken after push_back, which may
        // move the elements.
        found = &Sections.back();
    }
    for (TLine& line : found->Lines) {
        if (!line.Key.isEmpty() && SameName(line.Key, key)) {
            // The stored Value is trimmed as LoadFromText would trim it, so reads before and after
            // a save agree.
            line = TLine{raw, key, value.trimmed()};
            return;
        }
    }
    // After the section's last non-blank line, so blank separators stay between sections.
    auto insertAt = found->Lines.end();
    // Example: for the lines "[S]", "a=1", "", "" the insert point is before the two blanks, so
    // "b=2" lands right after "a=1".
    while (insertAt != found->Lines.begin() && std::prev(insertAt)->Raw.trimmed().isEmpty())
        --insertAt;
    found->Lines.insert(insertAt, TLine{raw, key, value.trimmed()});
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int64_t value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
