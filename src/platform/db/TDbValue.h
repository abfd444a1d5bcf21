#pragma once
// Conversions between the values that fields and parameters hold and the
// types they are declared with. Values travel as QVariant: QString for text
// and memo, int or qint64 for the integer kinds, double for float, money and
// BCD, bool, QDate, QTime, QDateTime, QByteArray for blobs; a null QVariant
// is an empty value.
//
// Text converts to a typed value under the rules a user expects: integers in
// decimal, numbers with "." (also "," when the text has no "."), dates in
// the short date format or ISO 8601, times as "HH:mm[:ss]", booleans as
// True/False (also 1/0, T/F, Da/Nu). Empty text is the empty value for every
// type but text. A text that does not convert raises EConvertError with the
// text quoted ("'12a' is not a valid integer value").
#include "platform/db/TFieldType.h"

#include <QVariant>

// The date format of texts shown and read ("dd/MM/yyyy" until changed). The
// runner sets it for the life of the library.
QString DbShortDateFormat();
void SetDbShortDateFormat(const QString& AFormat);

QVariant DbConvert(const QVariant& AValue, TFieldType AType);
// The text shown for a value: dates in the short date format, numbers with
// "." and no exponent for ordinary sizes, booleans "True"/"False".
QString DbToText(const QVariant& AValue, TFieldType AType);
// The text a machine reads: dates and times ISO 8601, numbers with ".".
QString DbToIsoText(const QVariant& AValue, TFieldType AType);

qint64 DbToInteger(const QVariant& AValue);  // EConvertError when it is no integer
double DbToFloat(const QVariant& AValue);    // EConvertError when it is no number
bool DbToBoolean(const QVariant& AValue);    // EConvertError when it is no boolean
QDateTime DbToDateTime(const QVariant& AValue); // EConvertError when it is no date
