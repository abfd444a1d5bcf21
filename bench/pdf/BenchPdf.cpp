// PDF benchmark: a five-column table report written to PDF at several row
// counts, by our PDF writer, by QPdfWriter painting the same pages through
// TQRPainter, and by the ReportLab peer (peer_reportlab.py). Prints seconds
// and the ratios to the peer, and how much the resident memory grew while
// our writer made the file (what the pages and the writer held beyond the
// data): flat, whatever the number of pages.
//
//   bench_pdf [--no-peer] [--no-qt] [--pages] [ROWS ...]      (default 10000 100000)
//
// By default the report is laid out by the engine (TQuickRep over an
// in-memory data set, TBenchReport.h); --pages draws pages built directly
// in the same shape instead, to time the writers alone.
#include "../../tests/platform/reportout/TTablePages.h"
#include "TBenchReport.h"
#include "platform/reportout/TQRPainter.h"
#include "platform/reportout/TQRPdfWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

bool Layout = true;

// The producer of the pages: the engine's layout or the directly built pages.
struct TSource {
    std::unique_ptr<TBenchReport> Report;
    std::unique_ptr<TTablePages> Pages;
    explicit TSource(int Rows)
    {
        if (Layout)
            Report = std::make_unique<TBenchReport>(Rows);
        else
            Pages = std::make_unique<TTablePages>(Rows);
    }
    TQRPageProducer& Producer() { return Report ? static_cast<TQRPageProducer&>(*Report->Report) : *Pages; }
};

// The resident set now, in kilobytes.
qint64 ResidentKB()
{
    long Size = 0, Resident = 0;
    if (FILE* F = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(F, "%ld %ld", &Size, &Resident) != 2)
            Resident = 0;
        std::fclose(F);
    }
    return qint64(Resident) * (sysconf(_SC_PAGESIZE) / 1024);
}

double Ours(int Rows, const QString& Out, int& Pages, double& DataSeconds, qint64& GrewKB)
{
    QElapsedTimer T;
    T.start();
    TSource Source(Rows);
    DataSeconds = T.nsecsElapsed() / 1e9; // the rows made: what a query would have returned
    const qint64 Before = ResidentKB();
    qint64 Peak = Before;
    T.restart();
    Pages = QRWritePdf(Source.Producer(), Out, [&](int Done) {
        if (Done % 16 == 0) // often enough to see a growth, seldom enough not to time it
            Peak = std::max(Peak, ResidentKB());
        return true;
    });
    const double Seconds = T.nsecsElapsed() / 1e9;
    GrewKB = std::max(Peak, ResidentKB()) - Before;
    return Seconds;
}

double ThroughQPdfWriter(int Rows, const QString& Out)
{
    TSource Source(Rows);
    QElapsedTimer T;
    T.start();
    TQRPageProducer& Producer = Source.Producer();
    QPdfWriter W(Out);
    W.setPageSize(QPageSize(QPageSize::A4));
    W.setPageMargins(QMarginsF());
    W.setResolution(254);
    QPainter P(&W);
    TQRPage Page;
    bool First = true;
    while (Producer.MakeNextPage(Page)) {
        if (!First)
            W.newPage();
        First = false;
        TQRPainter::PaintPage(P, Page, 1.0);
    }
    P.end();
    return T.nsecsElapsed() / 1e9;
}

double Peer(int Rows, const QString& Out)
{
    QProcess Py;
    QElapsedTimer T;
    T.start();
    Py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(CALVORO_BENCH_DIR "/peer_reportlab.py"), QString::number(Rows), Out});
    if (!Py.waitForFinished(-1) || Py.exitCode() != 0) {
        std::fprintf(stderr, "peer failed: %s\n", Py.readAllStandardError().constData());
        return -1;
    }
    return T.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    bool WithPeer = true, WithQt = true;
    QList<int> Sizes;
    for (const QString& A : App.arguments().mid(1)) {
        if (A == QLatin1String("--no-peer"))
            WithPeer = false;
        else if (A == QLatin1String("--no-qt"))
            WithQt = false;
        else if (A == QLatin1String("--pages"))
            Layout = false;
        else
            Sizes.append(A.toInt());
    }
    if (Sizes.isEmpty())
        Sizes = {10000, 100000};
    QTemporaryDir Dir;
    std::printf("%s\n", Layout ? "pages laid out by the engine (TQuickRep)" : "pages built directly");
    std::printf("%8s %6s %8s %10s %12s %10s %14s %10s %10s %10s\n", "rows", "pages", "data s", "ours s",
                "QPdfWriter s", "peer s", "peer / ours", "ours KB", "peer KB", "grew KB");
    for (int Rows : Sizes) {
        int Pages = 0;
        double DataS = 0;
        qint64 GrewKB = 0;
        const double O = Ours(Rows, Dir.filePath(QStringLiteral("ours.pdf")), Pages, DataS, GrewKB);
        const double Q = WithQt ? ThroughQPdfWriter(Rows, Dir.filePath(QStringLiteral("qt.pdf"))) : -1;
        const double P = WithPeer ? Peer(Rows, Dir.filePath(QStringLiteral("peer.pdf"))) : -1;
        const qint64 OursKB = QFileInfo(Dir.filePath(QStringLiteral("ours.pdf"))).size() / 1024;
        const qint64 PeerKB = WithPeer ? QFileInfo(Dir.filePath(QStringLiteral("peer.pdf"))).size() / 1024 : 0;
        std::printf("%8d %6d %8.3f %10.3f %12.3f %10.3f %13.1fx %10lld %10lld %10lld\n", Rows, Pages, DataS, O, Q, P,
                    P > 0 ? P / O : 0.0, OursKB, PeerKB, GrewKB);
        std::fflush(stdout);
    }
}
