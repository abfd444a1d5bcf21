#pragma once
// TQRDBText: a field of the current record of DataSet. A numeric field with
// a Mask prints through it ("#,##0.00" with the locale's separators); every
// other field prints its display text (dates in the short date format).
#include "platform/report/TQRPrintable.h"

class TDataSet;
class TField;

class TQRDBText : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    QString ClassName() const override { return QStringLiteral("TQRDBText"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    TDataSet* DataSet = nullptr;
    QString DataField;
    QString Mask;
    // The text for the data set's current record.
    QString CurrentText() const;
    void Print(TQRPrintContext& Context) override;

protected:
    void DoBeginProduction(TQRPrintContext& Context) override;

private:
    // The field, looked up once per production (null without one); the
    // text of its value V.
    TField* Field() const;
    QString TextOf(const TField& AField, const QVariant& V) const;
    TField* FField = nullptr; // resolved per production
};
