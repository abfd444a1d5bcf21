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

// A writer destroyed before Commit removes its temporary file and leaves the target alone.
TQRTextExportFile::~TQRTextExportFile() = default;

void TQRTextExportFile::Start(const TFont& Font)
{
    FCollector.Clear();
    FPending.clear();
    FFile.reset();
    // Pages go to the file a few at a time, in checked writes (see FlushSome).
    FFile = std::make_unique<TFileWriter>(FFileName);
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
    if (!FFile || !FFile->IsOpen())
        RaiseWriteError(QStringLiteral("the file is not open"));
    if (FPending.isEmpty())
        return;
    FFile->Write(FPending);
    FPending.resize(0); // keeps its room for the next page
}

void TQRTextExportFile::FlushSome()
{
    constexpr qsizetype FlushAt = qsizetype(256) << 10;
    if (FPending.size() >= FlushAt)
        Flush();
}

void TQRTextExportFile::Commit()
{
    Flush();
    FFile->Commit();
    FFile.reset();
}

void TQRTextExportFile::RaiseWriteError(const QString& Reason) const
{
    throw EInOutError(TFileWriter::Message(FFileName, Reason));
}
