#pragma once
// Files as bytes, for tests that write a file by hand or damage one the
// product wrote: the whole file read or written, and little-endian numbers
// put into it at an offset.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The whole file, or nothing when it cannot be opened.
inline QByteArray ReadBytes(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The file made or replaced with the bytes; a failed open or short write
// fails the test.
inline void WriteBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
    ASSERT_EQ(F.write(Bytes), Bytes.size()) << Path.toStdString();
}

inline void Put16(QByteArray& Bytes, int At, int Value)
{
    Bytes[At] = char(Value & 0xFF);
    Bytes[At + 1] = char((Value >> 8) & 0xFF);
}

inline void Put32(QByteArray& Bytes, int At, quint32 Value)
{
    for (int I = 0; I < 4; ++I)
        Bytes[At + I] = char((Value >> (8 * I)) & 0xFF);
}
