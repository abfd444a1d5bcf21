#pragma once
// The data types of fields and parameters, and the kinds of parameters, as
// the stored definitions name them ("DataType = ftString", "ParamType =
// ptInput"). The names convert both ways so the text form can carry them.
#include <QString>
#include <QStringList>

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
};

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// "ftString" for ftString; FieldTypeFromName returns false for a name that
// is not a member (and leaves AType alone).
QString FieldTypeName(TFieldType AType);
// Every member's name, in enumeration order (for streaming).
QStringList FieldTypeNames();
QStringList ParamTypeNames();
bool FieldTypeFromName(const QString& AName, TFieldType& AType);
QString ParamTypeName(TParamType AType);
bool ParamTypeFromName(const QString& AName, TParamType& AType);

// Groups of types that share a storage form.
bool IsIntegerType(TFieldType AType); // ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint
bool IsFloatType(TFieldType AType);   // ftFloat, ftCurrency, ftBCD
bool IsTextType(TFieldType AType);    // ftString, ftFixedChar, ftWideString, ftMemo, ftFmtMemo
bool IsBlobType(TFieldType AType);    // ftBytes, ftVarBytes, ftBlob, ftGraphic, ftParadoxOle, ftDBaseOle, ftTypedBinary
