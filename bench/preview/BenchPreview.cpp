// Preview benchmark: the five-column report over N rows (default 100,000)
// in the preview window. Prints the time from the rows being there (what a
// query returns) to the first page painted in the window, the time until
// every page is made, and the memory while all pages are held.
//
//   bench_preview [ROWS] [--screenshot FILE.png]
#include "../pdf/TBenchReport.h"
#include "platform/reportout/TQRPainter.h"
#include "platform/reportout/TQRPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>

#include <sys/resource.h>

#include <cstdio>

namespace {

double RssMB()
{
    QFile F(QStringLiteral("/proc/self/statm"));
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> Parts = F.readAll().split(' ');
    return Parts.size() > 1 ? Parts[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

double PeakMB()
{
    rusage U{};
    getrusage(RUSAGE_SELF, &U);
    return U.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    int Rows = 100000;
    QString Shot;
    const QStringList Args = App.arguments();
    for (int I = 1; I < Args.size(); ++I) {
        if (Args[I] == QLatin1String("--screenshot") && I + 1 < Args.size())
            Shot = Args[++I];
        else
            Rows = Args[I].toInt();
    }
    const double Before = RssMB();
    TBenchReport Report(Rows);
    const double WithRows = RssMB();

    QElapsedTimer T;
    T.start();
    TQRPreview Preview(Report.Report);
    Preview.resize(1000, 900);
    Preview.show();
    const QPixmap First = Preview.grab(); // the window painted, first page on it
    const double FirstPage = T.nsecsElapsed() / 1e9;
    Preview.MakeAllPages();
    const double AllPages = T.nsecsElapsed() / 1e9;
    Preview.grab();

    std::printf("rows %d, pages %d\n", Rows, Preview.PageCount());
    std::printf("first page on screen   %.3f s after the rows were there\n", FirstPage);
    std::printf("all pages made         %.3f s\n", AllPages);
    std::printf("memory: process before rows %.0f MB, with rows %.0f MB, with all pages %.0f MB, peak %.0f MB\n",
                Before, WithRows, RssMB(), PeakMB());
    if (!Shot.isEmpty()) {
        // The first page as a PNG file, whole in the window, then a find on a later page.
        TQRPainter::SavePng(Preview.Pages().at(0), QString(Shot).replace(QStringLiteral(".png"), QStringLiteral("-page1.png")), 120);
        Preview.SetCurrentPage(1);
        Preview.WholePage();
        Preview.grab().save(QString(Shot).replace(QStringLiteral(".png"), QStringLiteral("-whole.png")));
        Preview.FitWidth();
        Preview.SetCurrentPage(2);
        Preview.Find(QStringLiteral("Client 5 SRL"));
        Preview.grab().save(Shot);
    }
}
