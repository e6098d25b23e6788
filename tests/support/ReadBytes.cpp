/*
 * Reads through a read-only QBuffer over a copy, since QBuffer takes a non-const array.
 */
#include "tests/support/ReadBytes.h"

#include <QBuffer>

TGDSReadResult ReadGDSBytes(const QByteArray& bytes, TGDS2Stream& stream)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadGDSDevice(buffer, copy.size(), stream);
}
