#pragma once
// How the report engine reads a data set's current record: a field as a
// value for expressions, or as the text printed without a mask (dates and
// times in the library's formats, floats with its decimal separator).
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/TQRExpression.h"

#include <QString>

namespace QRData {
// Numbers for numeric fields, a boolean for logical ones, the display text
// for dates and times, the text otherwise; null when the field is empty.
TQRValue Value(const TField& Field);
QString DisplayText(const TField& Field);
// The same for V, the field's value on the current record.
QString DisplayText(const TField& Field, const QVariant& V);
bool IsNumeric(const TField& Field);
}
