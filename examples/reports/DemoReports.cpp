// calvoro_demoreports: writes the predefined reports of the demo data (see
// README.md) as report definition files, the way the designer writes them:
// "TheReport", "TheQuery", "TheGridHeader", "TheGridDetail", then
// "TheSummaryDescr" and one "Summ" section per totalled column.
//
//   calvoro_demoreports --out DIR
#include "platform/components/TGenericComponent.h"
#include "platform/db/TQuery.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRRegister.h"
#include "platform/report/TQuickRep.h"
#include "storage/TPersistenceManager.h"

#include "platform/components/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// One query parameter, spelled as in the SQL but without the colon: {ftDate, "Data_De_La"}
// supplies :Data_De_La. A marker in the text needs its entry here, because Write creates
// parameters from this list alone.
struct TDemoParam {
    TFieldType Type;
    const char* Name;
};

// One row of the table in Reports(). The rows are filled by position, not by field name, so a
// field inserted or moved here means changing each row too.
struct TDemoReport {
    const char* File;
    const char* Title;
    TPrinterOrientation Orientation;
    QStringList Sql;
    QList<TDemoParam> Params;
    QList<int> Lines;       // column lines, pixels from the grid's left
    int GridWidth;          // the band's width: 718 portrait, 1047 landscape
    const char* SummaryDescr; // nullptr: none
    QStringList Totals;     // fields with a "Summ" section
};

// Builds the report, query and grid in memory from one table row, then puts them into the file
// under the section names. An exception leaves through here to main, which ends the run.
void Write(const QString& Path, const TDemoReport& R)
{
    // On a first run there is nothing to remove; the result is ignored for that reason.
    QFile::remove(Path); // a definition written anew, not merged into an old one
    TPersistenceManager Manager(Path);

    TQuickRep Report;
    Report.SetName(QStringLiteral("QuickRepTmpl"));
    Report.ReportTitle = QString::fromUtf8(R.Title);
    Report.Page.SetValues({127, 2970, 127, 2100, 127, 127, 0});
    // The page values above are the same for both orientations. What varies is this setting and
    // the grid width, so the two must be changed together in the table.
    Report.Page.SetOrientation(R.Orientation);
    Report.Zoom = 4;
    Report.PrintIfEmpty = false;

    TQuery Query;
    Query.SetName(QStringLiteral("QueryTest"));
    Query.SetDatabaseName(QStringLiteral("CustomRepDB"));
    // Switched off before the SQL is set, so that the parameters are the ones created in the loop
    // below, with the types the table gives them.
    Query.SetParamCheck(false);
    Query.SetSQL(R.Sql);
    for (const TDemoParam& P : R.Params)
        Query.Params().CreateParam(P.Type, QLatin1String(P.Name), ptInput);

    TQRPrintableGrid Grid;
    Grid.SetName(QStringLiteral("QRPrintableGrid1"));
    Grid.Left = 200;
    Grid.Top = 475;
    Grid.Width = R.GridWidth;
    Grid.Height = 25;
    Grid.ColsNo = 30;
    Grid.StretchGrid = true;
    for (int L : R.Lines)
        Grid.AddColLine(L);

    Manager.PutObject(QStringLiteral("TheReport"), Report);
    Manager.PutObject(QStringLiteral("TheQuery"), Query);
    Manager.PutObject(QStringLiteral("TheGridHeader"), Grid);
    // The same grid is stored a second time, unchanged, so the header's column lines and the
    // detail's start out at identical positions.
    Manager.PutObject(QStringLiteral("TheGridDetail"), Grid);
    if (R.SummaryDescr) {
        TGenericComponent Edit(QStringLiteral("TEdit"));
        Edit.SetName(QStringLiteral("EditSummLabel"));
        // The label's text goes in as an extra streamed property called Text, as the generic
        // component is given just a class name and a component name here.
        Edit.StreamExtras().push_back(
            {QString(), TStreamProperty{QStringLiteral("Text"), TStreamValue::String(QString::fromUtf8(R.SummaryDescr)), 0}});
        Manager.PutObject(QStringLiteral("TheSummaryDescr"), Edit);
    }
    TQRDBCalc Calc;
    // The field is told by the section name alone, since one unchanged Calc is written each time:
    // Valoare, TVA and Total give SummValoare, SummTVA and SummTotal. An empty list writes no such
    // section.
    for (const QString& Field : R.Totals)
        Manager.PutObject(QStringLiteral("Summ") + Field, Calc);
    Manager.Close();
}

const QList<TDemoReport>& Reports()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid while main loops over it.
    static const QList<TDemoReport> List = {
        {"Lista_Clienti.rpt",
         "Lista clientilor",
         poPortrait,
         {QStringLiteral("SELECT DISTINCT Clienti.Denumire, Clienti.Judet, Clienti.Localitate, Clienti.Telefon"),
          QStringLiteral("FROM \"Clienti.DB\" Clienti")},
         {},
         {50, 330, 450, 600},
         718,
         nullptr,
         {}},
        {"Facturi_Judet_Perioada.rpt",
         "Facturile clientilor unui judet intr-o perioada",
         poLandscape,
         {QStringLiteral("SELECT DISTINCT Facturi.Data, Facturi.Nr_Factura, Clienti.Denumire, Clienti.Localitate,"),
          QStringLiteral("Facturi.Valoare, Facturi.TVA, Facturi.Total"),
          QStringLiteral("FROM \"Clienti.DB\" Clienti, \"Facturi.DB\" Facturi"),
          QStringLiteral("WHERE (Clienti.Cod_Client = Facturi.Cod_Client)"),
          QStringLiteral("AND Clienti.Judet = :Judet"),
          QStringLiteral("AND Facturi.Data >= :Data_De_La"),
          QStringLiteral("AND Facturi.Data <= :Data_Pana_La")},
         {{ftString, "Judet"}, {ftDate, "Data_De_La"}, {ftDate, "Data_Pana_La"}},
         {50, 150, 230, 560, 760, 860, 950},
         1047,
         "Total general:",
         {QStringLiteral("Valoare"), QStringLiteral("TVA"), QStringLiteral("Total")}},
        {"Plafon_Credit_Clienti.rpt",
         "Plafonul de credit al clientilor",
         poPortrait,
         {QStringLiteral("SELECT DISTINCT Clienti.Judet, Clienti.Denumire, Clienti.Plafon_Credit, Clienti.Discount"),
          QStringLiteral("FROM \"Clienti.DB\" Clienti"),
          QStringLiteral("WHERE Clienti.Activ = :Client_Activ")},
         {{ftBoolean, "Client_Activ"}},
         {50, 150, 450, 580},
         718,
         "Total plafon:",
         {QStringLiteral("Plafon_Credit")}},
    };
    return List;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments().mid(1);
    // The option and the folder must be two separate arguments; "--out=DIR" counts as one and gets
    // the usage text. Status 2 means a wrong command line, 1 a failure while working.
    if (Args.size() != 2 || Args.at(0) != QLatin1String("--out")) {
        QTextStream(stderr) << "usage: calvoro_demoreports --out DIR" << Qt::endl;
        return 2;
    }
    const QDir Out(Args.at(1));
    // Missing parent folders are created as well, and a folder that already exists counts as
    // success.
    if (!QDir().mkpath(Out.path())) {
        QTextStream(stderr) << "calvoro_demoreports: cannot create " << Out.path() << Qt::endl;
        return 1;
    }
    // Done once, ahead of the first Write, so the classes are registered before any component is
    // streamed.
    RegisterReportClasses();
    try {
        // The first exception stops the loop: reports written before it stay on disk, and later
        // ones are not attempted.
        for (const TDemoReport& R : Reports())
            Write(Out.filePath(QLatin1String(R.File)), R);
    } catch (const Exception& E) {
        QTextStream(stderr) << "calvoro_demoreports: " << E.Message() << Qt::endl;
        return 1;
    }
    return 0;
}
