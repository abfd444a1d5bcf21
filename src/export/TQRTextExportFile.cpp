#include "export/TQRTextExportFile_p.h"

#include "platform/components/Exception.h"

#include <QDir>

namespace {
// Points to tenths of a millimetre: 254 / 72.
constexpr long double TenthsOfMMPerPoint = 3.5277777777777777778L;
// Column units are two thirds of a character width, so that the collector's
// tolerance of 1.5 means one and a half font sizes on both axes.
constexpr long double ColumnsPerCharWidth = 1.5L;
}

TQRTextExportFile::TQRTextExportFile(QString AFileName) : FFileName(std::move(AFileName)) {}

// A QSaveFile destroyed before commit() removes its temporary file and leaves the target alone.
TQRTextExportFile::~TQRTextExportFile() = default;

void TQRTextExportFile::Start(const TFont& Font)
{
    FCollector.Clear();
    FPending.clear();
    FFile = std::make_unique<QSaveFile>(FFileName);
    // Unbuffered: each page goes to the file in one checked write (see Flush).
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString Reason = FFile->errorString();
        FFile.reset();
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(QDir::toNativeSeparators(FFileName), Reason));
    }
    FPending.append("\xEF\xBB\xBF");
    FCharWidth = Font.Size * TenthsOfMMPerPoint;
    FLineHeight = FCharWidth;
}

void TQRTextExportFile::TextOut(long double X, long double Y, const QString& Text)
{
    FCollector.Add(X / FCharWidth * ColumnsPerCharWidth, Y / FLineHeight, Text);
}

void TQRTextExportFile::AddLine(const QString& Line)
{
    FPending.append(Line.toUtf8());
    FPending.append("\r\n");
}

void TQRTextExportFile::Flush()
{
    if (!FFile || !FFile->isOpen())
        RaiseWriteError(QStringLiteral("the file is not open"));
    if (FPending.isEmpty())
        return;
    // QSaveFile takes a short write (a full disk, a file size limit) for
    // success and would commit the truncated file; so the rest is written
    // again until it is all out, and the failing attempt names the cause.
    qint64 Done = 0;
    while (Done < FPending.size()) {
        const qint64 Written = FFile->write(FPending.constData() + Done, FPending.size() - Done);
        if (Written <= 0)
            RaiseWriteError(FFile->errorString());
        Done += Written;
    }
    FPending.resize(0); // keeps its room for the next page
}

void TQRTextExportFile::Commit()
{
    Flush();
    if (!FFile->commit())
        RaiseWriteError(FFile->errorString());
    FFile.reset();
}

void TQRTextExportFile::RaiseWriteError(const QString& Reason) const
{
    throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(QDir::toNativeSeparators(FFileName), Reason));
}
