/*
 * Keeps an error's text in both encodings and picks the wording for a caught one by its dynamic
 * type.
 */
#include "platform/components/Exception.h"

#include <new>
#include <utility>

// FMessage is declared before FUtf8, so the conversion reads the text already moved in.
Exception::Exception(QString AMessage) : FMessage(std::move(AMessage)), FUtf8(FMessage.toUtf8()) {}

QString ExceptionMessage(const std::exception& AError)
{
    if (const auto* Own = dynamic_cast<const Exception*>(&AError))
        return Own->Message();
    if (dynamic_cast<const std::bad_alloc*>(&AError))
        return QStringLiteral("Out of memory");
    return QString::fromUtf8(AError.what());
}
