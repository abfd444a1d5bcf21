#pragma once
// TField: one column of a data set, read and written at the data set's
// current record. A field is a component: persistent fields are declared on
// a form with names of their own ("QueryTblDefTableName" for the field
// "TableName" of QueryTblDef) and bound to their column by FieldName when the
// data set opens; a data set without persistent fields makes default fields
// (owned by the data set) for every column when it opens and frees them when
// it closes.
//
// Reading a field of a closed data set raises EDatabaseError; writing one
// needs the data set in edit or insert state. Writing converts to the field's
// type (EConvertError for a text that does not fit, EDatabaseError for a
// value out of the field's range).
//
// The kinds below differ only in their type, range and display; they are kept
// beside their base, as they are one-line specialisations of it.
#include "platform/components/TComponent.h"
#include "platform/db/TFieldType.h"

#include <QDateTime>
#include <QVariant>

class TDataSet;

class TField : public TComponent {
public:
    explicit TField(TComponent* AOwner = nullptr, TFieldType AType = ftUnknown);
    ~TField() override;

    QString ClassName() const override { return QStringLiteral("TField"); }
    void DefineProperties(TPropertyDefs& Defs) override;

    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& AName) { FFieldName = AName; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int ASize) { FSize = ASize; }
    const QString& DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& ALabel) { FDisplayLabel = ALabel; }
    int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : (FSize > 0 ? FSize : 10); }
    void SetDisplayWidth(int AWidth) { FDisplayWidth = AWidth; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue) { FVisible = AValue; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    bool Required() const { return FRequired; }
    void SetRequired(bool AValue) { FRequired = AValue; }

    // The data set the field belongs to; setting it adds the field to that
    // data set's Fields (the data set must be closed).
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* ADataSet);
    // Position among the data set's fields (0-based), -1 without a data set.
    int Index() const;
    // True for a field made by its data set when it opened.
    bool IsDefault() const { return FDefault; }

    QVariant Value() const;
    void SetValue(const QVariant& AValue);
    bool IsNull() const { return Value().isNull(); }
    void Clear() { SetValue(QVariant()); }

    QString AsString() const { return TextOf(Value()); }
    void SetAsString(const QString& AText) { SetValue(AText); }
    qint64 AsInteger() const;
    void SetAsInteger(qint64 AValue) { SetValue(QVariant(AValue)); }
    double AsFloat() const;
    void SetAsFloat(double AValue) { SetValue(QVariant(AValue)); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& AValue) { SetValue(QVariant(AValue)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool AValue) { SetValue(QVariant(AValue)); }
    QString DisplayText() const { return TextOf(Value()); }

    // The shown text of a value of this field (used by grids for rows other
    // than the current one).
    virtual QString TextOf(const QVariant& AValue) const;
    // AValue in this field's type; raises when it does not convert or fit.
    virtual QVariant Convert(const QVariant& AValue) const;

    // A new field of the kind that holds AType.
    static TField* Create(TFieldType AType, TComponent* AOwner = nullptr);

protected:
    void SetDataType(TFieldType AType) { FDataType = AType; }
    void CheckRange(qint64 AValue, qint64 AMin, qint64 AMax) const;

private:
    friend class TDataSet;
    QString FFieldName;
    QString FDisplayLabel;
    TFieldType FDataType;
    int FSize = 0;
    int FDisplayWidth = 0; // characters; 0 for the default
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    bool FDefault = false;
    TDataSet* FDataSet = nullptr;
    int FColumn = -1;  // column of the data set's records; -1 while unbound
};

class TStringField : public TField {
public:
    explicit TStringField(TComponent* AOwner = nullptr) : TField(AOwner, ftString) { SetSize(20); }
    QString ClassName() const override { return QStringLiteral("TStringField"); }
    // Longer texts are cut to Size characters.
    QVariant Convert(const QVariant& AValue) const override;
};

class TIntegerField : public TField {
public:
    explicit TIntegerField(TComponent* AOwner = nullptr) : TField(AOwner, ftInteger) {}
    QString ClassName() const override { return QStringLiteral("TIntegerField"); }
    QVariant Convert(const QVariant& AValue) const override;

protected:
    TIntegerField(TComponent* AOwner, TFieldType AType) : TField(AOwner, AType) {}
    virtual qint64 MinValue() const { return INT_MIN; }
    virtual qint64 MaxValue() const { return INT_MAX; }
};

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftSmallint) {}
    QString ClassName() const override { return QStringLiteral("TSmallintField"); }

protected:
    qint64 MinValue() const override { return -32768; }
    qint64 MaxValue() const override { return 32767; }
};

class TWordField : public TIntegerField {
public:
    explicit TWordField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftWord) {}
    QString ClassName() const override { return QStringLiteral("TWordField"); }

protected:
    qint64 MinValue() const override { return 0; }
    qint64 MaxValue() const override { return 65535; }
};

class TAutoIncField : public TIntegerField {
public:
    explicit TAutoIncField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftAutoInc) {}
    QString ClassName() const override { return QStringLiteral("TAutoIncField"); }
};

class TLargeintField : public TIntegerField {
public:
    explicit TLargeintField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftLargeint) {}
    QString ClassName() const override { return QStringLiteral("TLargeintField"); }

protected:
    qint64 MinValue() const override { return LLONG_MIN; }
    qint64 MaxValue() const override { return LLONG_MAX; }
};

class TFloatField : public TField {
public:
    explicit TFloatField(TComponent* AOwner = nullptr) : TField(AOwner, ftFloat) {}
    QString ClassName() const override { return QStringLiteral("TFloatField"); }

protected:
    TFloatField(TComponent* AOwner, TFieldType AType) : TField(AOwner, AType) {}
};

class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(TComponent* AOwner = nullptr) : TFloatField(AOwner, ftCurrency) {}
    QString ClassName() const override { return QStringLiteral("TCurrencyField"); }
};

class TBCDField : public TFloatField {
public:
    explicit TBCDField(TComponent* AOwner = nullptr) : TFloatField(AOwner, ftBCD) {}
    QString ClassName() const override { return QStringLiteral("TBCDField"); }
};

class TBooleanField : public TField {
public:
    explicit TBooleanField(TComponent* AOwner = nullptr) : TField(AOwner, ftBoolean) {}
    QString ClassName() const override { return QStringLiteral("TBooleanField"); }
};

class TDateField : public TField {
public:
    explicit TDateField(TComponent* AOwner = nullptr) : TField(AOwner, ftDate) {}
    QString ClassName() const override { return QStringLiteral("TDateField"); }
};

class TTimeField : public TField {
public:
    explicit TTimeField(TComponent* AOwner = nullptr) : TField(AOwner, ftTime) {}
    QString ClassName() const override { return QStringLiteral("TTimeField"); }
};

class TDateTimeField : public TField {
public:
    explicit TDateTimeField(TComponent* AOwner = nullptr) : TField(AOwner, ftDateTime) {}
    QString ClassName() const override { return QStringLiteral("TDateTimeField"); }
};

class TBlobField : public TField {
public:
    explicit TBlobField(TComponent* AOwner = nullptr) : TField(AOwner, ftBlob) {}
    QString ClassName() const override { return QStringLiteral("TBlobField"); }

protected:
    TBlobField(TComponent* AOwner, TFieldType AType) : TField(AOwner, AType) {}
};

class TMemoField : public TBlobField {
public:
    explicit TMemoField(TComponent* AOwner = nullptr) : TBlobField(AOwner, ftMemo) {}
    QString ClassName() const override { return QStringLiteral("TMemoField"); }
    // A memo shows its text.
    QString TextOf(const QVariant& AValue) const override;
};

class TGraphicField : public TBlobField {
public:
    explicit TGraphicField(TComponent* AOwner = nullptr) : TBlobField(AOwner, ftGraphic) {}
    QString ClassName() const override { return QStringLiteral("TGraphicField"); }
};

class TBytesField : public TField {
public:
    explicit TBytesField(TComponent* AOwner = nullptr) : TField(AOwner, ftBytes) {}
    QString ClassName() const override { return QStringLiteral("TBytesField"); }
};
