/*
 * Lets a shipped report run by its bare name. The constructor of TDemoReportRun scans the
 * arguments, looks the name up in the folder DemoDirectory finds, and only then changes FArgs, so
 * each early return leaves the arguments as they came.
 */
#include "tools/calvoro/DemoFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString DemoDirectory(const QString& AProgramDir, const QString& AKind)
{
    const QDir Program(AProgramDir);
    for (const QString& Root : {QStringLiteral(CALVORO_BIN_TO_DATADIR), QStringLiteral("../examples")}) {
        // The root is taken relative to the program's folder: from /b/bin, "../examples" and
        // "data" give /b/examples/data.
        const QString Dir = QDir::cleanPath(Program.filePath(Root + QLatin1Char('/') + AKind));
        if (QFileInfo(Dir).isDir())
            return Dir;
    }
    return {};
}

TDemoReportRun::TDemoReportRun(const QStringList& AArgs, const QString& AProgramDir) : FArgs(AArgs)
{
    // The options of "calvoro run" that take a value; the first other word
    // is the definition.
    static const QStringList WithValue = {QStringLiteral("--data"), QStringLiteral("-p"), QStringLiteral("-o"),
                                          QStringLiteral("--printer"), QStringLiteral("--copies")};
    qsizetype Definition = -1;
    bool HasData = false, HasNoWriteBack = false;
    for (qsizetype I = 0; I < AArgs.size(); ++I) {
        const QString& A = AArgs.at(I);
        if (WithValue.contains(A)) {
            HasData = HasData || A == QLatin1String("--data");
            // Steps over the option's value: in "-o out.pdf Lista" the definition is Lista at
            // index 2, not out.pdf.
            ++I;
        } else if (A == QLatin1String("--no-write-back")) {
            HasNoWriteBack = true;
        } else if (Definition < 0 && !A.startsWith(QLatin1Char('-'))) {
            Definition = I;
        }
    }
    if (Definition < 0)
        return;
    const QString Name = AArgs.at(Definition);
    // A path, or a name that exists in the current folder, means the user's own file and wins over
    // a demo.
    if (Name.isEmpty() || Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) || QFileInfo::exists(Name))
        return;
    const QString Reports = DemoDirectory(AProgramDir, QStringLiteral("reports"));
    if (Reports.isEmpty())
        return;
    QString Found;
    for (const QString& File : {Name, Name + QStringLiteral(".rpt")})
        if (QFileInfo(QDir(Reports).filePath(File)).isFile()) {
            Found = QDir(Reports).filePath(File);
            break;
        }
    if (Found.isEmpty())
        return;
    // With --no-write-back the definition is only read: the shared file
    // (read-only when installed) is run where it lies.
    FArgs[Definition] = Found;
    const QString Data = DemoDirectory(AProgramDir, QStringLiteral("data"));
    // The user's --data is kept; without a demo data folder none is added.
    if (!HasData && !Data.isEmpty())
        FArgs << QStringLiteral("--data") << Data;
    if (!HasNoWriteBack)
        FArgs << QStringLiteral("--no-write-back");
}
