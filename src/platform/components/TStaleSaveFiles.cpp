/*
 * Deletes, in the target's own folder, files named after the target plus a dot and six ASCII
 * letters or digits.
 */
#include "platform/components/TStaleSaveFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

void RemoveStaleSaveFiles(const QString& ATarget)
{
    const QFileInfo Target(ATarget);
    const QString Prefix = Target.fileName() + QLatin1Char('.');
    const QDir Dir = Target.absoluteDir();
    // Matched by hand: the target's name may hold wildcard characters.
    for (const QString& Name : Dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // For Raport.rpt the prefix has 11 characters, so just names of 17 reach the suffix test.
        if (Name.size() != Prefix.size() + 6 || !Name.startsWith(Prefix))
            continue;
        const QStringView Suffix = QStringView(Name).mid(Prefix.size());
        if (std::all_of(Suffix.begin(), Suffix.end(), [](QChar C) { return C.isLetterOrNumber() && C.unicode() < 128; }))
            QFile::remove(Dir.filePath(Name));
    }
}
