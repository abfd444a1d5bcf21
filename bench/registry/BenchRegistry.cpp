// calvoro_bench_registry: a .reg store file with N report keys under one
// catalogue key (each with a "ReportDef" value), as a business that keeps
// many reports has it, timed through TRegistry:
//   - read: open the catalogue key, list its subkeys, open one report's key
//     and read its "ReportDef" (every step reads and parses the file);
//   - write: write one value into a report's key (lock, read again, change,
//     write the whole file).
// The keys are written to the file in a shuffled order and mixed case, so
// that the ordering of subkeys and of the written file has work to do.
// Each figure is the best of several runs.
//
// usage: calvoro_bench_registry [--runs N] [--sizes N,N,...]
#include "platform/registry/TRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const QString Catalogue = QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte");

QString ReportName(int I)
{
    // mixed case and a letter beyond ASCII, as report names are typed
    return (I % 3 == 0 ? QStringLiteral("raport %1 facturi") : I % 3 == 1 ? QStringLiteral("Raport %1 Clienți")
                                                                           : QStringLiteral("RAPORT %1 STOC"))
        .arg(I, 6, 10, QLatin1Char('0'));
}

QByteArray StoreText(int AKeys)
{
    std::vector<int> Order(static_cast<size_t>(AKeys));
    for (int I = 0; I < AKeys; ++I)
        Order[size_t(I)] = I;
    std::shuffle(Order.begin(), Order.end(), std::mt19937(20240501));
    QString Text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\") + Catalogue
                   + QStringLiteral("]\r\n\"Database Lovation\"=\"/srv/firma/catalog/\"\r\n");
    for (int I : Order)
        Text += QStringLiteral("\r\n[HKEY_LOCAL_MACHINE\\") + Catalogue + QLatin1Char('\\') + ReportName(I)
                + QStringLiteral("]\r\n\"ReportDef\"=\"/srv/firma/rapoarte/r%1.rpt\"\r\n").arg(I);
    return Text.toUtf8();
}

template <typename F> double BestMs(int ARuns, F&& ABody)
{
    double Best = 1e300;
    for (int R = 0; R < ARuns; ++R) {
        QElapsedTimer T;
        T.start();
        ABody();
        Best = std::min(Best, double(T.nsecsElapsed()) / 1e6);
    }
    return Best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    int Runs = 5;
    QList<int> Sizes = {1000, 5000, 20000, 100000};
    const QStringList Args = App.arguments();
    for (qsizetype I = 1; I + 1 < Args.size(); ++I) {
        if (Args[I] == QLatin1String("--runs"))
            Runs = std::max(1, Args[++I].toInt());
        else if (Args[I] == QLatin1String("--sizes")) {
            Sizes.clear();
            for (const QString& S : Args[++I].split(QLatin1Char(',')))
                Sizes << S.toInt();
        }
    }
    QTemporaryDir Dir;
    std::printf("registry store, best of %d runs\n", Runs);
    std::printf("%8s %9s %12s %12s\n", "keys", "MB", "read ms", "write ms");
    for (int N : Sizes) {
        const QString File = Dir.filePath(QStringLiteral("r%1.reg").arg(N));
        const QByteArray Text = StoreText(N);
        const QString Report = ReportName(N / 2);
        {
            QFile F(File);
            if (!F.open(QIODevice::WriteOnly) || F.write(Text) != Text.size())
                qFatal("cannot write %s", qPrintable(File));
        }
        const double Read = BestMs(Runs, [&] {
            TRegistry Reg(File);
            if (!Reg.OpenKey(Catalogue, false))
                qFatal("no catalogue key");
            const QStringList Names = Reg.GetKeyNames();
            if (Names.size() != N)
                qFatal("%lld subkeys, not %d", qlonglong(Names.size()), N);
            Reg.CloseKey();
            if (!Reg.OpenKey(Catalogue + QLatin1Char('\\') + Report.toLower(), false))
                qFatal("no report key");
            if (Reg.ReadString(QStringLiteral("reportdef")).isEmpty())
                qFatal("no ReportDef");
        });
        int Written = 0;
        const double Write = BestMs(Runs, [&] {
            TRegistry Reg(File);
            if (!Reg.OpenKey(Catalogue + QLatin1Char('\\') + Report, false))
                qFatal("no report key");
            Reg.WriteString(QStringLiteral("Titlu"), QStringLiteral("Titlu %1").arg(++Written));
        });
        std::printf("%8d %9.2f %12.1f %12.1f\n", N, double(Text.size()) / (1024.0 * 1024.0), Read, Write);
        std::fflush(stdout);
    }
    return 0;
}
