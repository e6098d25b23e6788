#pragma once
// A Windows profile file ("[Section]" lines and "Key=Value" lines) kept in memory line by line.
// Section and key names compare case-insensitively; values are stored raw, only trimmed, so
// texts such as "Ctrl+;" or "\" survive. Lines the program does not know stay where they are, and
// writing a key replaces its line in place or adds it at the end of its section.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TIniFile {
public:
    // A missing file reads as empty. Text is UTF-8 (a BOM is skipped); bytes that are not valid
    // UTF-8 are read as Latin-1 so that nothing is lost on the way back.
    void LoadFromFile(const QString& path);
    void LoadFromText(const QString& text);

    // Writes every line, CR LF ended, through a QSaveFile; throws std::runtime_error on failure.
    void SaveToFile(const QString& path) const;
    QString Text() const;

    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal integer with an optional sign; missing, malformed or out of the 32-bit range: the default.
    int32_t ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const;
    // An integer, non-zero for true; otherwise the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int64_t value);
    void WriteBool(const QString& section, const QString& key, bool value);

private:
    struct TLine {
        QString Raw;
        QString Key;    // empty for a line that is not "key=value"
        QString Value;
    };
    struct TSection {
        QString Name;   // the line before the first section has none
        bool HasHeader = false;
        std::vector<TLine> Lines;
    };
    std::vector<TSection> Sections;

    const TSection* FindSection(const QString& name) const;
    TSection* FindSection(const QString& name);
};
