#pragma once
// TQRDBCalc: a total of a field of a data source's data set: setting
// DataField rebuilds Expression as Operation "(" field ")" ("SUM(Amount)").
// An Expression that is the bare name of an operation ("SUM") applies to
// DataField. Prints through PrintMask.
#include "platform/report/TQRExpr.h"

enum TQRCalcOperation { qrcSum, qrcCount, qrcMax, qrcMin, qrcAverage };
QString CalcOperationName(TQRCalcOperation AOp);
bool CalcOperationFromName(const QString& AName, TQRCalcOperation& AOp);

class TQRDBCalc : public TQRExpr {
public:
    using TQRExpr::TQRExpr;
    QString ClassName() const override { return QStringLiteral("TQRDBCalc"); }
    void DefineProperties(TPropertyDefs& Defs) override;

    // A data source (its DataSet is read) or a data set; nullptr: the report's data set.
    TComponent* DataSource = nullptr;
    TQRCalcOperation Operation = qrcSum;
    QString PrintMask;

    const QString& DataField() const { return FDataField; }
    void SetDataField(const QString& AField);

protected:
    QString EffectiveExpression() const override;
    QString EffectiveMask() const override { return PrintMask; }
    TDataSet* ExprDataSet(const TQRPrintContext& Context) const override;

private:
    QString FDataField;
};
