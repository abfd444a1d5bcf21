#pragma once
// Writes made pages to a PDF file, one page at a time, for speed on
// thousands of pages: each page's content goes to the file as it is added
// (gathered into writes of a megabyte), nothing of it kept, and only the
// fonts (TrueType, subset to the glyphs used, embedded as Identity-H CID
// fonts with a ToUnicode map so that text is searchable and selectable)
// and the page tree are written at Finish. Texts are drawn as
// vector glyphs in the faces of TQRPainterFonts.
//
// The file is written to a temporary file renamed over FileName at Finish;
// a failure raises EInOutError and leaves any old file whole. A writer not
// finished writes nothing.
#include "platform/report/TQRPage.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class TQRPdfWriterPrivate;

class TQRPdfWriter {
public:
    explicit TQRPdfWriter(const QString& FileName);
    ~TQRPdfWriter();
    TQRPdfWriter(const TQRPdfWriter&) = delete;
    TQRPdfWriter& operator=(const TQRPdfWriter&) = delete;

    void SetTitle(const QString& Title);
    // The document's creation date; the current time unless set.
    void SetCreationDate(const QDateTime& Date);
    // Content streams are compressed unless turned off (debugging).
    void SetCompress(bool Compress);

    void AddPage(const TQRPage& Page);
    int PageCount() const;
    void Finish();

private:
    std::unique_ptr<TQRPdfWriterPrivate> d;
};

// Makes every page of Producer into a PDF file. Progress, when given, is
// called after each page with the number of pages made and may return false
// to cancel, which raises EAbort and leaves no file. Returns the page count.
int QRWritePdf(TQRPageProducer& Producer, const QString& FileName,
               const std::function<bool(int PagesDone)>& Progress = {});
