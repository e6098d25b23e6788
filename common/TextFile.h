#pragma once
// Line-oriented text files (technology, memo, preset points). Reading accepts a byte-order mark,
// UTF-8, or else the Japanese Windows code page, with LF, CR LF or CR line ends. Writing is
// UTF-8 without a mark, every line ended by CR LF, replacing the file atomically.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Text of a file's bytes: by its byte-order mark, else UTF-8 when valid, else windows-31j.
QString DecodeText(const QByteArray& bytes);

// Lines of a text; a line end at the very end starts no further line.
QStringList SplitTextLines(const QString& text);

// The lines of the named file; throws std::runtime_error naming the file when it cannot be read.
QStringList ReadTextFileLines(const QString& fileName);

// Writes the lines to the named file in one piece; throws std::runtime_error naming the file when
// it cannot be written, and then the old file is left as it was.
void WriteTextFileLines(const QString& fileName, const QStringList& lines);
