/*
 * A failed open counts as a test failure: reading then returns empty bytes, and writing returns at
 * once.
 */
#include "tests/support/FileBytes.h"

#include <QFile>
#include <gtest/gtest.h>

QByteArray ReadBytes(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}
