// Export benchmark: the five-column benchmark report (TBenchReport.h) over N
// rows (default 100,000) exported to CSV and to an Excel workbook in one run,
// each from a fresh production of the report by the engine's export driver.
// Prints the seconds of each, the workbook's time over the CSV's, and the
// process's peak memory after each.
//
//   bench_export [ROWS ...]
#include "../pdf/TBenchReport.h"
#include "export/qrHtml.h"
#include "platform/report/TQRExportDriver.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

long PeakKiB()
{
    rusage U{};
    getrusage(RUSAGE_SELF, &U);
    return U.ru_maxrss;
}

// Seconds to export a fresh report of Rows rows through the filter; Pages gets the page count.
template <class TFilter>
double Export(int Rows, const QString& Path, int& Pages)
{
    TBenchReport Report(Rows);
    TFilter Filter(Path);
    QElapsedTimer T;
    T.start();
    Pages = QRExportReport(*Report.Report, Filter);
    return T.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    QList<int> Sizes;
    for (int I = 1; I < argc; ++I)
        Sizes.append(QString::fromLocal8Bit(argv[I]).toInt());
    if (Sizes.isEmpty())
        Sizes = {100000};
    QTemporaryDir Dir;
    for (int Rows : Sizes) {
        int CsvPages = 0, XlsxPages = 0;
        const QString Csv = Dir.filePath(QStringLiteral("bench.csv")), Xlsx = Dir.filePath(QStringLiteral("bench.xlsx"));
        const double CsvSeconds = Export<TQRCSVExportFilter>(Rows, Csv, CsvPages);
        const long CsvPeak = PeakKiB();
        const double XlsxSeconds = Export<TQRXlsxExportFilter>(Rows, Xlsx, XlsxPages);
        const long XlsxPeak = PeakKiB();
        std::printf("%d rows, %d pages\n", Rows, CsvPages);
        std::printf("  csv   %7.3f s  %9lld bytes  peak %ld KiB\n", CsvSeconds, QFileInfo(Csv).size(), CsvPeak);
        std::printf("  xlsx  %7.3f s  %9lld bytes  peak %ld KiB\n", XlsxSeconds, QFileInfo(Xlsx).size(), XlsxPeak);
        std::printf("  xlsx / csv = %.2f (goal <= 3)\n", XlsxSeconds / CsvSeconds);
        if (XlsxPages != CsvPages)
            std::printf("  pages differ: %d in the workbook's run\n", XlsxPages);
    }
    return 0;
}
