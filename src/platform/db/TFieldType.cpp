#include "platform/db/TFieldType.h"

#include <QStringList>

namespace {

const char* const FieldTypeIdents[] = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
    "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
    "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
    "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint",
};
constexpr int FieldTypeCount = int(sizeof(FieldTypeIdents) / sizeof(FieldTypeIdents[0]));
static_assert(FieldTypeCount == ftLargeint + 1, "every TFieldType has a name");

const char* const ParamTypeNameList[] = {"ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult"};

} // namespace

QString FieldTypeName(TFieldType AType)
{
    const int I = int(AType);
    return I >= 0 && I < FieldTypeCount ? QString::fromLatin1(FieldTypeIdents[I]) : QStringLiteral("ftUnknown");
}

bool FieldTypeFromName(const QString& AName, TFieldType& AType)
{
    for (int I = 0; I < FieldTypeCount; ++I)
        if (AName.compare(QLatin1String(FieldTypeIdents[I]), Qt::CaseInsensitive) == 0) {
            AType = TFieldType(I);
            return true;
        }
    return false;
}

QString ParamTypeName(TParamType AType)
{
    const int I = int(AType);
    return I >= 0 && I <= int(ptResult) ? QString::fromLatin1(ParamTypeNameList[I]) : QStringLiteral("ptUnknown");
}

bool ParamTypeFromName(const QString& AName, TParamType& AType)
{
    for (int I = 0; I <= int(ptResult); ++I)
        if (AName.compare(QLatin1String(ParamTypeNameList[I]), Qt::CaseInsensitive) == 0) {
            AType = TParamType(I);
            return true;
        }
    return false;
}

bool IsIntegerType(TFieldType AType)
{
    return AType == ftSmallint || AType == ftInteger || AType == ftWord || AType == ftAutoInc || AType == ftLargeint;
}

bool IsFloatType(TFieldType AType) { return AType == ftFloat || AType == ftCurrency || AType == ftBCD; }

bool IsTextType(TFieldType AType)
{
    return AType == ftString || AType == ftFixedChar || AType == ftWideString || AType == ftMemo || AType == ftFmtMemo;
}

bool IsBlobType(TFieldType AType)
{
    return AType == ftBytes || AType == ftVarBytes || AType == ftBlob || AType == ftGraphic || AType == ftParadoxOle
        || AType == ftDBaseOle || AType == ftTypedBinary;
}

QStringList FieldTypeNames()
{
    QStringList L;
    for (const char* N : FieldTypeIdents)
        L.append(QString::fromLatin1(N));
    return L;
}

QStringList ParamTypeNames()
{
    QStringList L;
    for (const char* N : ParamTypeNameList)
        L.append(QString::fromLatin1(N));
    return L;
}
