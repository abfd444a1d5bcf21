#include "platform/db/TParams.h"

#include "platform/components/Exception.h"
#include "platform/db/TDbValue.h"
#include "platform/db/TSqlDialect.h"

QString TParam::AsString() const { return DbToText(FValue, FDataType); }
qint64 TParam::AsInteger() const { return DbToInteger(FValue); }
double TParam::AsFloat() const { return DbToFloat(FValue); }
QDateTime TParam::AsDateTime() const { return DbToDateTime(FValue); }
bool TParam::AsBoolean() const { return DbToBoolean(FValue); }

void TParam::AssignValue(const TParam& AOther)
{
    FDataType = AOther.FDataType;
    FParamType = AOther.FParamType;
    FValue = AOther.FValue;
}

TParam& TParams::CreateParam(TFieldType AType, const QString& AName, TParamType AParamType)
{
    FItems.append(TParam(AType, AName, AParamType));
    return FItems.last();
}

void TParams::RemoveParam(int Index)
{
    if (Index >= 0 && Index < FItems.size())
        FItems.removeAt(Index);
}

void TParams::RemoveParam(const QString& AName)
{
    for (int I = 0; I < FItems.size(); ++I)
        if (FItems[I].Name().compare(AName, Qt::CaseInsensitive) == 0) {
            FItems.removeAt(I);
            return;
        }
}

TParam* TParams::FindParam(const QString& AName)
{
    for (TParam& P : FItems)
        if (P.Name().compare(AName, Qt::CaseInsensitive) == 0)
            return &P;
    return nullptr;
}

const TParam* TParams::FindParam(const QString& AName) const { return const_cast<TParams*>(this)->FindParam(AName); }

TParam& TParams::ParamByName(const QString& AName)
{
    if (TParam* P = FindParam(AName))
        return *P;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(AName));
}

const TParam& TParams::ParamByName(const QString& AName) const { return const_cast<TParams*>(this)->ParamByName(AName); }

void TParams::Assign(const TParams& AOther)
{
    if (&AOther == this)
        return;
    for (TParam& P : FItems)
        if (const TParam* Src = AOther.FindParam(P.Name()))
            P.AssignValue(*Src);
}

QStringList TParams::ParseNames(const QString& AStatement) { return TSqlDialect::ParamNames(AStatement); }
