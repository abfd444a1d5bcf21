/*
 * Turns Qt values into std::string for GoogleTest's messages: texts become UTF-8, byte arrays pass
 * unchanged.
 */
#include "support/QtPrinters.h"

void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

void PrintTo(const QByteArray& Bytes, std::ostream* Out)
{
    *Out << '"' << Bytes.toStdString() << '"';
}

void PrintTo(const QStringList& List, std::ostream* Out)
{
    *Out << '{';
    // An empty list gives "{ }".
    for (const QString& S : List)
        *Out << " \"" << S.toStdString() << '"';
    *Out << " }";
}

// A variant without a type gives QVariant(invalid, "").
void PrintTo(const QVariant& Value, std::ostream* Out)
{
    *Out << "QVariant(" << (Value.isValid() ? Value.typeName() : "invalid") << ", \"" << Value.toString().toStdString()
         << "\")";
}
