// calvoro_bench_designer: the designer's waits on a large catalogue of C
// categories of F fields each (an unkeyed KVL_CST_REP.DB written with the
// codec, an empty KV_Link.DB), timed as a user meets them:
//   - open: the designer made (its start-up: the catalogue connected, the
//     template table emptied or made, the category and field grids filled)
//     and shown once;
//   - category change: another row of the category grid made current, as a
//     click does, until the field grid shows that category's fields, and
//     painted.
// Each figure is the best of several runs; the goal is under 100 ms each.
//
// usage: calvoro_bench_designer [--runs N] [--categories C] [--fields F]
#include "designer/KV_RptDldr.h"

#include "platform/db/paradox/TParadox.h"
#include "platform/registry/TRegistry.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const QString Key = QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte\\");

TPxFieldDef Alpha(const char* AName, int ASize)
{
    TPxFieldDef F;
    F.Name = QLatin1String(AName);
    F.Type = TPxFieldType::Alpha;
    F.Size = ASize;
    return F;
}

void WriteCatalogue(const QString& ADir, int ACategories, int AFields)
{
    static const char* const Letters[] = {"A", "D", "I", "N", "L", "S", "T", "M"};
    TPxTableInfo Info;
    Info.CodePage = 1250;
    Info.Fields = {Alpha("TableName", 50), Alpha("FromTable", 50), Alpha("FieldName", 50), Alpha("DataType", 1)};
    QList<TPxRecord> Rows;
    for (int C = 0; C < ACategories; ++C) {
        const QString Name = QStringLiteral("Categoria_%1").arg(C, 5, 10, QLatin1Char('0'));
        const QString From = QStringLiteral("\"%1.DB\" %1").arg(Name);
        for (int F = 0; F < AFields; ++F)
            Rows.append({Name, From, QStringLiteral("Camp_%1_%2").arg(C).arg(F, 2, 10, QLatin1Char('0')),
                         QLatin1String(Letters[(C + F) % 8])});
    }
    PxWriteTable(ADir + QStringLiteral("/KVL_CST_REP.DB"), Info, Rows);
    Info.Fields = {Alpha("Src_Dest_Def", 106), Alpha("JoinField", 50), Alpha("JoinStr", 205)};
    PxWriteTable(ADir + QStringLiteral("/KV_Link.DB"), Info, {});
}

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
    int Runs = 7, Categories = 200, Fields = 30;
    const QStringList Args = App.arguments();
    for (qsizetype I = 1; I + 1 < Args.size(); ++I) {
        if (Args[I] == QLatin1String("--runs"))
            Runs = std::max(1, Args[++I].toInt());
        else if (Args[I] == QLatin1String("--categories"))
            Categories = std::max(2, Args[++I].toInt());
        else if (Args[I] == QLatin1String("--fields"))
            Fields = std::max(1, Args[++I].toInt());
    }
    QTemporaryDir Dir;
    qputenv("CALVORO_REGISTRY", QFile::encodeName(Dir.filePath(QStringLiteral("registry.reg"))));
    WriteCatalogue(Dir.path(), Categories, Fields);
    {
        TRegistry Reg;
        if (!Reg.OpenKey(Key, true))
            qFatal("cannot open the registry key");
        Reg.WriteString(QStringLiteral("Database Lovation"), Dir.path() + QLatin1Char('/'));
    }
    DesignerKeyPath = Key;

    std::printf("designer on a catalogue of %d categories x %d fields, best of %d runs (goal: under 100 ms each)\n",
                Categories, Fields, Runs);
    // The first window of the process maps the design font and loads the
    // style: done once before timing, as a host has done it long before.
    { TFormRepBldr Warm; }

    int Listed = 0, Shown = 0;
    double FirstOpen = 0;
    const double Open = BestMs(
        Runs,
        [&] {
            TFormRepBldr F;
            F.show();
            F.repaint();
            Listed = F.DBGridCateg->model()->rowCount();
            Shown = F.DBGridFields->model()->rowCount();
        },
        &FirstOpen);
    if (Listed != Categories || Shown != Fields)
        qFatal("%d categories and %d fields shown, not %d and %d", Listed, Shown, Categories, Fields);

    TFormRepBldr F;
    F.show();
    F.repaint();
    QAbstractItemModel* Categ = F.DBGridCateg->model();
    int Row = 0;
    double FirstChange = 0;
    const double Change = BestMs(
        Runs,
        [&] {
            Row = (Row + 37) % Categories;
            F.DBGridCateg->setCurrentIndex(Categ->index(Row, 0));
            F.DBGridFields->repaint();
            Shown = F.DBGridFields->model()->rowCount();
        },
        &FirstChange);
    const QString Expected = QStringLiteral("Camp_%1_00").arg(Row);
    if (Shown != Fields || F.DBGridFields->model()->data(F.DBGridFields->model()->index(0, 0)).toString() != Expected)
        qFatal("the field grid does not show category %d", Row);
    std::printf("  designer opened and shown    %8.1f ms  (first %.1f ms)\n", Open, FirstOpen);
    std::printf("  category changed, fields shown %6.1f ms  (first %.1f ms)\n", Change, FirstChange);
    return 0;
}
