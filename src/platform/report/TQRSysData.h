#pragma once
// TQRSysData: a value the report knows, after the prefix Text ("Pag. " 3):
// the date, time or both of the production (fixed when it starts; dates in
// the short date format), the page number, the report title, the number of
// the current detail record or the number of records.
#include "platform/report/TQRPrintable.h"

#include <QDateTime>

enum TQRSysDataType { qrsTime, qrsDate, qrsDateTime, qrsPageNumber, qrsReportTitle, qrsDetailCount, qrsDetailNo };
QString SysDataTypeName(TQRSysDataType AType);
bool SysDataTypeFromName(const QString& AName, TQRSysDataType& AType);

class TQRSysData : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    QString ClassName() const override { return QStringLiteral("TQRSysData"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    TQRSysDataType Data = qrsTime;
    QString Text;
    // The printed text in Context (prefix included).
    QString TextIn(const TQRPrintContext& Context) const;
    void Print(TQRPrintContext& Context) override;

private:
    // The date and time texts are the same on every page of a production:
    // made once, kept with the date, time and formats they show.
    mutable QDate FMadeDate;
    mutable QTime FMadeTime;
    mutable QString FMadeDateFormat, FMadeTimeFormat, FMadeText;
    mutable int FMadeKind = -1;
};
