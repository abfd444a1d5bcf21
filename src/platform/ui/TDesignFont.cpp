#include "platform/ui/TDesignFont.h"

#include <QFont>
#include <QFontDatabase>

#include <atomic>

QString DesignFontName() { return QStringLiteral("MS Sans Serif"); }

QStringList DesignFontFamilies()
{
    // Liberation Sans and Nimbus Sans have Arial's widths, narrower than
    // DejaVu Sans by about a tenth.
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Nimbus Sans")};
}

namespace {
std::atomic<bool> Deferred{false};
} // namespace

void SetDesignFontDeferred(bool ADeferred) { Deferred = ADeferred; }

void MapDesignFont()
{
    static bool Done = false;
    if (Done || Deferred)
        return;
    Done = true;
    // A substitute is tried only when the font itself is not installed: a
    // system that has "MS Sans Serif" draws it.
    const QStringList Installed = QFontDatabase::families();
    QStringList Substitutes;
    for (const QString& Family : DesignFontFamilies())
        if (Installed.contains(Family, Qt::CaseInsensitive))
            Substitutes.append(Family);
    if (!Substitutes.isEmpty())
        QFont::insertSubstitutions(DesignFontName(), Substitutes);
}
