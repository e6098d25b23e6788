#pragma once
// Whole files as bytes, for tests that check what the program wrote or feed it a file.
#include <QByteArray>
#include <QString>

QByteArray ReadBytes(const QString& fileName);
void WriteBytes(const QString& fileName, const QByteArray& bytes);
