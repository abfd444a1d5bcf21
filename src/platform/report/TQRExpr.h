#pragma once
// TQRExpr: prints the value of Expression (see TQRExpression for what it
// may hold) over the report's data set: "COUNT" numbers the detail records,
// "SUM(Amount)" totals a field. Numbers print through Mask when it is set,
// else in their shortest form. With ResetAfterPrint the aggregates start
// again after each printing (group totals).
#include "platform/report/TQRExpression.h"
#include "platform/report/TQRPrintable.h"

#include <QHash>

class TDataSet;
class TField;

class TQRExpr : public TQRPrintable {
public:
    explicit TQRExpr(TComponent* AOwner = nullptr);
    ~TQRExpr() override;
    QString ClassName() const override { return QStringLiteral("TQRExpr"); }
    void DefineProperties(TPropertyDefs& Defs) override;

    QString Expression;
    QString Mask;
    bool ResetAfterPrint = false;

    // The text printed for the current state (the aggregates as they stand).
    QString CurrentText();
    void UpdateRecord(TQRPrintContext& Context) override;
    void Print(TQRPrintContext& Context) override;

protected:
    void DoBeginProduction(TQRPrintContext& Context) override;
    // The expression evaluated (TQRDBCalc builds it from its data field).
    virtual QString EffectiveExpression() const { return Expression; }
    virtual QString EffectiveMask() const { return Mask; }
    // The data set the fields are read from.
    virtual TDataSet* ExprDataSet(const TQRPrintContext& Context) const;

private:
    TQRExpression FCompiled;
    TDataSet* FDataSet = nullptr;
    QHash<QString, TField*> FFields; // field name (as written) -> field, per production
    TQRFieldLookup Lookup();
};
