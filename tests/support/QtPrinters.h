#pragma once
// Qt's texts as GoogleTest shows them in a failure: quoted, in UTF-8. Found
// by argument-dependent lookup, so they are declared in the global namespace
// like the Qt classes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

void PrintTo(const QString& Text, std::ostream* Out);
void PrintTo(const QByteArray& Bytes, std::ostream* Out);
void PrintTo(const QStringList& List, std::ostream* Out);
// The type's name and the value as text: QVariant(int, "12").
void PrintTo(const QVariant& Value, std::ostream* Out);
