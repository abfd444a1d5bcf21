#pragma once
// What the HTML and CSV filters share: the output file, the collector and
// the units that turn tenths of a millimetre into the collector's columns
// and lines. Private to the export layer.
//
// The file is written through a TFileWriter: nothing replaces the target
// until Commit succeeds, and a file object destroyed without Commit (the
// export ended by an error) leaves an older file of that name as it was.
// Every failure raises EInOutError in the writer's wording.
//
// Encoding: UTF-8 with a byte order mark, for both filters. UTF-8 holds
// every Romanian letter, the comma-below ș ț as well as the cedilla ş ţ that
// older data uses (Windows-1250 has only the cedilla forms). The mark is what
// makes both kinds of reader take the file as UTF-8: browsers look for it
// before anything else (before a meta element, even before a server's
// charset), so the page keeps its plain form without a head section; and
// spreadsheet programs read a CSV file as UTF-8 when it starts with the mark,
// while without it they fall back to the local ANSI code page.
#include "export/TTextCont.h"
#include "platform/components/TFileWriter.h"
#include "platform/components/TGraphics.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TQRTextExportFile {
public:
    explicit TQRTextExportFile(QString AFileName);
    ~TQRTextExportFile();

    // Empties the collector, opens the file (creating it, or replacing an
    // existing one at Commit), writes the byte order mark and takes the units
    // from the report font: character width and line height = the font size
    // in tenths of a millimetre.
    void Start(const TFont& Font);
    // Files Text at X, Y (tenths of a millimetre) in the collector:
    // column = X ÷ character width × 1.5, line = Y ÷ line height.
    void TextOut(long double X, long double Y, const QString& Text);
    TTextCont& Collector() { return FCollector; }

    // Adds one line, ended with CR LF, to what Flush writes.
    void AddLine(const QString& Line);
    // What Flush writes, in UTF-8: a filter may append its lines (each
    // ended with CR LF) here directly.
    QByteArray& Pending() { return FPending; }
    // Writes the lines added since the last Flush and checks that they reached the file.
    void Flush();
    // Flushes once the lines not yet written have grown large: the file is
    // written in large pieces, not a page at a time (a failure is raised by
    // a later page's call, or by Commit).
    void FlushSome();
    // Flushes and puts the file in place of the target.
    void Commit();

private:
    [[noreturn]] void RaiseWriteError(const QString& Reason) const;

    QString FFileName;
    std::unique_ptr<TFileWriter> FFile;
    QByteArray FPending;            // UTF-8 lines not yet written
    long double FCharWidth = 0;     // tenths of a millimetre
    long double FLineHeight = 0;    // tenths of a millimetre
    TTextCont FCollector;
};
