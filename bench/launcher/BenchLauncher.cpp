// calvoro_bench_launcher: the windows a user waits for after "Additionale",
// timed as the launcher makes them:
//   - list: the report list made and filled from a catalogue of N entries
//     (a .reg store file of its own, each entry with its "ReportDef"), and
//     a refill of the list made already (FillReportList);
//   - options: ShowPrintOptions up to the moment the dialog is shown (made,
//     filled from the print options and the printer, laid out and painted
//     once), and the whole call with the dialog cancelled at once.
// The printer object is a fake one with two printers, so that no print
// system is asked. Each figure is the best of several runs; the goal is
// under 100 ms each.
//
// usage: calvoro_bench_launcher [--runs N] [--entries N]
#include "printing/Qprndlg.h"
#include "storage/KV_SelectR.h"

#include "platform/printer/TPrinter.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TInteraction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString Key = QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte\\");

QByteArray StoreText(int AEntries)
{
    QString Text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvoro\\Rapoarte]\r\n");
    for (int I = AEntries; I-- > 0;)
        Text += QStringLiteral("\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvoro\\Rapoarte\\Raport %1 Facturi și încasări]\r\n"
                               "\"ReportDef\"=\"/srv/firma/rapoarte/r%1.rpt\"\r\n")
                    .arg(I, 5, 10, QLatin1Char('0'));
    return Text.toUtf8();
}

TPrinterDescription Printer(const QString& AName)
{
    TPrinterDescription D;
    D.Name = AName;
    D.Driver = QStringLiteral("PCL");
    D.Port = QStringLiteral("LPT1:");
    D.DpiX = D.DpiY = 300;
    D.PaperCode = 9;
    D.LeftMM = D.TopMM = D.RightMM = D.BottomMM = 4.2;
    D.Fonts = {{QStringLiteral("Roman 10cpi"), DEVICE_FONTTYPE, 30, 0, true},
               {QStringLiteral("Draft 17cpi"), DEVICE_FONTTYPE, 18, 0, true}};
    return D;
}

// Shows each form, notes the time, and closes it with Cancel.
class TTimedInteraction : public TInteraction {
public:
    QElapsedTimer* Clock = nullptr;
    double ShownMs = 0;
    TModalResult MessageBox(const TMessageRequest&) override { return mrCancel; }
    bool InputQuery(TInputRequest&) override { return false; }
    bool FileDialog(TFileRequest&) override { return false; }
    bool FontDialog(TFont&) override { return false; }
    bool PrinterSetupDialog(TPrinterSetupRequest&) override { return false; }
    TModalResult ShowModal(TForm& AForm) override
    {
        AForm.BeginModal();
        AForm.show();
        AForm.repaint();
        ShownMs = double(Clock->nsecsElapsed()) / 1e6;
        AForm.SetModalResult(mrCancel);
        return AForm.EndModal();
    }
};

// The best of ARuns; AFirst gets the first run's (the cold) figure.
template <typename F> double BestMs(int ARuns, F&& ABody, double* AFirst = nullptr)
{
    double Best = 1e300;
    for (int R = 0; R < ARuns; ++R) {
        QElapsedTimer T;
        T.start();
        ABody();
        const double Ms = double(T.nsecsElapsed()) / 1e6;
        if (R == 0 && AFirst)
            *AFirst = Ms;
        Best = std::min(Best, Ms);
    }
    return Best;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    int Runs = 7, Entries = 2000;
    const QStringList Args = App.arguments();
    for (qsizetype I = 1; I + 1 < Args.size(); ++I) {
        if (Args[I] == QLatin1String("--runs"))
            Runs = std::max(1, Args[++I].toInt());
        else if (Args[I] == QLatin1String("--entries"))
            Entries = std::max(1, Args[++I].toInt());
    }
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("registry.reg"));
    {
        const QByteArray Text = StoreText(Entries);
        QFile F(File);
        if (!F.open(QIODevice::WriteOnly) || F.write(Text) != Text.size())
            qFatal("cannot write %s", qPrintable(File));
    }
    qputenv("CALVORO_REGISTRY", QFile::encodeName(File));
    SetPrinterObject(std::make_unique<TPrinter>(QList<TPrinterDescription>{Printer("Laser"), Printer("Birou")}));

    std::printf("launcher windows, %d catalogue entries, best of %d runs (goal: under 100 ms each)\n", Entries, Runs);
    // The first window of the process maps the design font and loads the
    // style: done once before timing, as a host has done it long before.
    { TFormSelectare Warm; }

    int Listed = 0;
    double FirstMade = 0;
    const double Made = BestMs(
        Runs,
        [&] {
            TFormSelectare List;
            List.KeyPath = Key;
            List.FillReportList();
            Listed = List.ListBoxQryDef->count();
        },
        &FirstMade);
    if (Listed != Entries)
        qFatal("%d entries listed, not %d", Listed, Entries);
    TFormSelectare List;
    List.KeyPath = Key;
    const double Refill = BestMs(Runs, [&] { List.FillReportList(); });
    std::printf("  list made and filled         %8.1f ms  (first %.1f ms)\n", Made, FirstMade);
    std::printf("  list refilled (FillReportList)%7.1f ms\n", Refill);

    TTimedInteraction Service;
    TInteraction* Old = SetInteraction(&Service);
    TComponent Owner;
    double Shown = 1e300, FirstShown = 0, FirstWhole = 0;
    const double Whole = BestMs(
        Runs,
        [&] {
            QElapsedTimer T;
            T.start();
            Service.Clock = &T;
            ShowPrintOptions(&Owner);
            if (Shown == 1e300)
                FirstShown = Service.ShownMs;
            Shown = std::min(Shown, Service.ShownMs);
        },
        &FirstWhole);
    SetInteraction(Old);
    std::printf("  print options shown          %8.1f ms  (first %.1f ms)\n", Shown, FirstShown);
    std::printf("  print options, whole call    %8.1f ms  (first %.1f ms)\n", Whole, FirstWhole);
    return 0;
}
