#pragma once
// What the report engine asks of a data set: go to the first record, step,
// test the end, count, and read a field of the current record as a value,
// as its display text or as a date. The layout resolves a field once per
// production (FindField) and then reads it per record without a name lookup.
//
// A data set serves the report through the TQRRecordSource interface.
#include "platform/db/TDataSet.h"
#include "platform/report/TQRExpression.h"

#include <QDateTime>
#include <QString>

enum class TQRFieldKind { String, Integer, Float, Date, Time, DateTime, Boolean, Other };

class TQRRecordSource {
public:
    virtual ~TQRRecordSource() = default;
    virtual void RSFirst() = 0;
    virtual void RSNext() = 0;
    virtual bool RSEof() const = 0;
    virtual int RSRecordCount() const = 0;
    virtual int RSFieldCount() const = 0;
    virtual QString RSFieldName(int Index) const = 0;
    virtual TQRFieldKind RSFieldKind(int Index) const = 0;
    virtual bool RSIsNull(int Index) const = 0;
    virtual QString RSText(int Index) const = 0;   // as text, unformatted
    virtual double RSFloat(int Index) const = 0;
    virtual QDateTime RSDateTime(int Index) const = 0;
};

namespace QRData {
// The data set's record source; raises EConvertError when DataSet serves none.
TQRRecordSource& Source(TDataSet& DataSet);
// Index of the field named Name (case-insensitive), -1 when none.
int FindField(TDataSet& DataSet, const QString& Name);
// Like FindField, raising EConvertError "Field 'Name' not found" when there is none.
int FieldByName(TDataSet& DataSet, const QString& Name);
// The field's value for expressions: numbers for numeric and boolean
// fields, texts (display texts for dates) otherwise, null when empty.
TQRValue Value(TDataSet& DataSet, int Field);
// The field as printed without a mask: dates in ShortDateFormat, times in
// LongTimeFormat, floats in the shortest form with the decimal separator.
QString DisplayText(TDataSet& DataSet, int Field);
}
