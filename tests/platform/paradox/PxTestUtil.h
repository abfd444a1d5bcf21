#pragma once
// Small helpers shared by the codec's test files.
#include "platform/db/paradox/TParadox.h"

#include <QFile>
#include <QString>

#include <ostream>

// Readable values in test failures.
inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }
inline void PrintTo(const QVariant& V, std::ostream* Os) { *Os << V.typeName() << '(' << V.toString().toStdString() << ')'; }

inline TPxFieldDef PxField(const QString& Name, TPxFieldType Type, int Size = 0)
{
    TPxFieldDef F;
    F.Name = Name;
    F.Type = Type;
    F.Size = Size;
    return F;
}

inline TPxTableInfo PxTable(const QList<TPxFieldDef>& Fields, int KeyFields = 0, int CodePage = 1250)
{
    TPxTableInfo Info;
    Info.Fields = Fields;
    Info.KeyFieldCount = KeyFields;
    Info.CodePage = CodePage;
    return Info;
}

inline QByteArray ReadBytes(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

inline void WriteBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile F(Path);
    if (F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        F.write(Bytes);
}

// The corpus of tables written by other programs, or an empty string.
QString PxCorpusDir();
