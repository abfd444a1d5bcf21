// PDF benchmark: a five-column table report written to PDF at several row
// counts, by our PDF writer, by QPdfWriter painting the same pages through
// TQRPainter, and by the ReportLab peer (peer_reportlab.py). Prints seconds
// and the ratios to the peer.
//
//   bench_pdf [--no-peer] [--no-qt] [ROWS ...]      (default 10000 100000)
#include "../../tests/platform/reportout/TTablePages.h"
#include "platform/report/TQRPainter.h"
#include "platform/report/TQRPdfWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double Ours(int Rows, const QString& Out, int& Pages)
{
    QElapsedTimer T;
    T.start();
    TTablePages Producer(Rows);
    Pages = QRWritePdf(Producer, Out);
    return T.nsecsElapsed() / 1e9;
}

double ThroughQPdfWriter(int Rows, const QString& Out)
{
    QElapsedTimer T;
    T.start();
    TTablePages Producer(Rows);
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
        else
            Sizes.append(A.toInt());
    }
    if (Sizes.isEmpty())
        Sizes = {10000, 100000};
    QTemporaryDir Dir;
    std::printf("%8s %6s %10s %12s %10s %14s\n", "rows", "pages", "ours s", "QPdfWriter s", "peer s", "peer / ours");
    for (int Rows : Sizes) {
        int Pages = 0;
        const double O = Ours(Rows, Dir.filePath(QStringLiteral("ours.pdf")), Pages);
        const double Q = WithQt ? ThroughQPdfWriter(Rows, Dir.filePath(QStringLiteral("qt.pdf"))) : -1;
        const double P = WithPeer ? Peer(Rows, Dir.filePath(QStringLiteral("peer.pdf"))) : -1;
        std::printf("%8d %6d %10.3f %12.3f %10.3f %13.1fx\n", Rows, Pages, O, Q, P, P > 0 ? P / O : 0.0);
        std::fflush(stdout);
    }
}
