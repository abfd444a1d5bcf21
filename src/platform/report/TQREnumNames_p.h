#pragma once
// Enumeration values by the identifiers stored definitions write for them.
#include <QLatin1String>
#include <QString>

#include <cstddef>

// Sets AValue to the value whose identifier is AName (compared
// case-insensitively, as texts are also written by hand); false when none is.
template <typename E, size_t N>
bool QREnumFromName(const char* const (&Names)[N], const QString& AName, E& AValue)
{
    for (size_t i = 0; i < N; ++i)
        if (AName.compare(QLatin1String(Names[i]), Qt::CaseInsensitive) == 0) {
            AValue = E(i);
            return true;
        }
    return false;
}
