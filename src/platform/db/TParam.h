#pragma once
// TParam: one parameter of a statement (":TBL_NAME"), with a name, a data
// type, a parameter type and a value. Setting a value through a typed setter
// gives an untyped parameter that type (AsString -> ftString, AsInteger ->
// ftInteger, ...); SetValue keeps the type. A parameter without a value is
// null.
#include "platform/db/TFieldType.h"

#include <QDateTime>
#include <QVariant>

class TParam {
public:
    TParam() = default;
    TParam(TFieldType AType, const QString& AName, TParamType AParamType)
        : FName(AName), FDataType(AType), FParamType(AParamType)
    {
    }

    const QString& Name() const { return FName; }
    void SetName(const QString& AName) { FName = AName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType AType) { FDataType = AType; }
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType AType) { FParamType = AType; }

    const QVariant& Value() const { return FValue; }
    void SetValue(const QVariant& AValue) { FValue = AValue; }
    bool IsNull() const { return FValue.isNull(); }
    void Clear() { FValue = QVariant(); }

    QString AsString() const;
    void SetAsString(const QString& AValue) { SetTyped(QVariant(AValue), ftString); }
    qint64 AsInteger() const;
    void SetAsInteger(qint64 AValue) { SetTyped(QVariant(AValue), ftInteger); }
    void SetAsSmallInt(int AValue) { SetTyped(QVariant(AValue), ftSmallint); }
    double AsFloat() const;
    void SetAsFloat(double AValue) { SetTyped(QVariant(AValue), ftFloat); }
    void SetAsCurrency(double AValue) { SetTyped(QVariant(AValue), ftCurrency); }
    void SetAsDate(const QDate& AValue) { SetTyped(QVariant(AValue), ftDate); }
    void SetAsTime(const QTime& AValue) { SetTyped(QVariant(AValue), ftTime); }
    void SetAsDateTime(const QDateTime& AValue) { SetTyped(QVariant(AValue), ftDateTime); }
    QDateTime AsDateTime() const;
    void SetAsBoolean(bool AValue) { SetTyped(QVariant(AValue), ftBoolean); }
    bool AsBoolean() const;

    // Copies type, parameter type and value (not the name).
    void AssignValue(const TParam& AOther);

    bool operator==(const TParam&) const = default;

private:
    void SetTyped(const QVariant& AValue, TFieldType AType)
    {
        FValue = AValue;
        if (FDataType == ftUnknown)
            FDataType = AType;
    }

    QString FName;
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    QVariant FValue;
};
