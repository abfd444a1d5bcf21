#pragma once
// Small helpers shared by the codec's test files.
#include "platform/db/paradox/TParadox.h"

#include "support/QtPrinters.h"
#include "support/TBytes.h"

#include <QString>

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

// The corpus of tables written by other programs, or an empty string.
QString PxCorpusDir();
