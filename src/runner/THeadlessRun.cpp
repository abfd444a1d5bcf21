#include "runner/THeadlessRun.h"

#include "runner/KV_CommRep.h"
#include "runner/THeadlessAnswers.h"
#include "runner/THeadlessInteraction.h"
#include "runner/THeadlessOptions.h"

#include "export/qrHtml.h"
#include "platform/components/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlConnection.h"
#include "platform/printer/TPrinter.h"
#include "platform/report/TFormatSettings.h"
#include "platform/report/TQRExportDriver.h"
#include "platform/report/TQRPageFile.h"
#include "platform/report/TQRPainter.h"
#include "platform/report/TQRPdfWriter.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TApplication.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTextStream>

#include <memory>
#include <thread>

namespace {

int Fail(QTextStream& Err, const QString& Message, int Status = 1)
{
    Err << "calvoro: " << Message << Qt::endl;
    return Status;
}

// The written files, for stdout.
QStringList WriteOutput(TQuickRep& Report, const QString& OutputFile)
{
    const QString Ext = QFileInfo(OutputFile).suffix().toLower();
    if (Ext == QLatin1String("pdf")) {
        QRWritePdf(Report, OutputFile);
        return {OutputFile};
    }
    if (Ext == QLatin1String("qrp")) {
        TQRPageFile::Save(OutputFile, Report);
        return {OutputFile};
    }
    if (Ext == QLatin1String("png")) {
        // The first page keeps the name asked for; page n goes to NAME-n.png.
        Report.Prepare();
        QStringList Written;
        const QFileInfo Info(OutputFile);
        const QString Stem = Info.dir().filePath(Info.completeBaseName());
        for (int I = 0; I < Report.PageCount(); ++I) {
            const QString Name = I == 0 ? OutputFile : QStringLiteral("%1-%2.png").arg(Stem).arg(I + 1);
            TQRPainter::SavePng(Report.Pages().at(I), Name);
            Written.append(Name);
        }
        return Written;
    }
    for (const TQRExportFilterLibrary::TEntry& E : TQRExportFilterLibrary::Instance().Filters())
        if (E.Extension.compare(Ext, Qt::CaseInsensitive) == 0) {
            std::unique_ptr<TQRExportFilter> Filter = E.Create(OutputFile);
            QRExportReport(Report, *Filter);
            return {OutputFile};
        }
    QStringList Known{QStringLiteral(".pdf"), QStringLiteral(".png"), QStringLiteral(".qrp")};
    for (const TQRExportFilterLibrary::TEntry& E : TQRExportFilterLibrary::Instance().Filters())
        Known.append(QLatin1Char('.') + E.Extension.toLower());
    throw Exception(QStringLiteral("cannot write '%1': the output's extension must be one of %2")
                        .arg(OutputFile, Known.join(QStringLiteral(", "))));
}

void PrintReport(TQuickRep& Report, const THeadlessOptions& O, QTextStream& Out)
{
    TPrinter& P = Printer();
    if (!O.PrinterName.isEmpty()) {
        const int Index = P.Printers().indexOf(O.PrinterName);
        if (Index < 0)
            throw Exception(QStringLiteral("no printer named '%1' (printers: %2)")
                                .arg(O.PrinterName, P.Printers().join(QStringLiteral(", "))));
        P.SetPrinterIndex(Index);
    }
    Report.PrinterSettings.PrinterIndex = P.PrinterIndex();
    Report.PrinterSettings.Copies = O.Copies;
    Report.Print();
    Out << QStringLiteral("printed on %1 (%2 %3)")
                               .arg(P.Current().Name)
                               .arg(O.Copies)
                               .arg(O.Copies == 1 ? QStringLiteral("copy") : QStringLiteral("copies"))
                        << Qt::endl;
}

// Frees the runner at the end of the run, writing back or not.
struct TRunnerHolder {
    QTextStream& Err;
    TFormCommRep* Form = nullptr;
    bool WriteBack = true;
    bool WrittenBack = false;
    // False (and the reason on stderr) when the definition could not be written.
    bool DoWriteBack()
    {
        if (!Form || WrittenBack)
            return true;
        WrittenBack = true;
        try {
            if (WriteBack)
                Form->Close();
        } catch (const Exception& E) {
            Fail(Err, QStringLiteral("the definition could not be written back: %1").arg(E.Message()));
            return false;
        }
        return true;
    }
    ~TRunnerHolder()
    {
        if (!Form)
            return;
        DoWriteBack();
        FormCommRep = nullptr;
        delete Form;
    }
};

} // namespace

int RunReportHeadless(const QStringList& Args, QTextStream& Out, QTextStream& Err)
{
    return RunReportHeadless(Args, Out, Err, {});
}

int RunReportHeadless(const QStringList& Args, QTextStream& Out, QTextStream& Err,
                      const std::function<void(int)>& AtDone)
{
    if (Args.contains(QLatin1String("--help")) || Args.contains(QLatin1String("-h"))) {
        Out << THeadlessOptions::Usage();
        return 0;
    }
    THeadlessOptions O;
    try {
        O = THeadlessOptions::Parse(Args);
    } catch (const Exception& E) {
        Fail(Err, E.Message());
        Err << THeadlessOptions::Usage();
        return 2;
    }
    // A mistyped name must not leave an empty definition behind.
    if (!QFileInfo(O.DefinitionFile).isFile())
        return Fail(Err, QStringLiteral("no definition file '%1'").arg(O.DefinitionFile));
    if (!QFileInfo(O.DataDir).isDir())
        return Fail(Err, QStringLiteral("no data directory '%1'").arg(O.DataDir));

    if (O.Timeout > 0)
        TSqlConnection::SetDefaultTimeLimit(O.Timeout);
    RegisterExportFilters();
    // The date dialog is answered in this format; a two-digit year format
    // of the locale would lose the century on the way.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");

    // The font database is read (fontconfig's files) while the data loads,
    // rather than when the first page measures its first text.
    std::thread FontsRead([] { QFontDatabase::families(); });
    const struct TJoin {
        std::thread& T;
        ~TJoin() { T.join(); }
    } JoinFonts{FontsRead};

    try {
        TDatabase Database;
        Database.SetDatabaseName(QStringLiteral("CustomRepDB"));
        Database.Params().append(QStringLiteral("PATH=") + QDir(O.DataDir).absolutePath());
        Database.Open();

        THeadlessAnswers Answers(O);
        THeadlessInteraction Service(Answers, Err);
        TRunnerHolder Runner{Err};
        Runner.WriteBack = O.WriteBack;
        Runner.Form = new TFormCommRep(Application());
        FormCommRep = Runner.Form;
        TFormCommRep& Form = *Runner.Form;

        const bool Ready = Form.LoadReport(QString(), O.DefinitionFile);
        for (const QString& Name : Answers.UnusedNames()) {
            const TParam* P = Form.QueryData->Params().FindParam(Name);
            if (P && P->DataType() == ftDate && Name == QLatin1String("TODAY"))
                Fail(Err, QStringLiteral("-p TODAY is ignored: TODAY is always the date of the run"));
            else if (!P || P->Name() != Name)
                Fail(Err, QStringLiteral("-p %1: the report has no parameter of that name").arg(Name));
        }
        if (!Ready) {
            if (Answers.Missing()) {
                // Name every parameter still without a value, not only the first.
                QStringList Names;
                const TParams& Params = Form.QueryData->Params();
                for (int I = 0; I < Params.Count(); ++I) {
                    QString Value;
                    const TParam& P = Params[I];
                    if (!(P.DataType() == ftDate && P.Name() == QLatin1String("TODAY")) && !O.FindParam(P.Name(), Value))
                        Names.append(P.Name());
                }
                if (Names.size() > 1)
                    return Fail(Err, QStringLiteral("the report's parameters %1 have no value: pass each as -p NAME=VALUE (-p %2=...)")
                                    .arg(Names.join(QStringLiteral(", ")), Names.first()));
            }
            if (!Answers.Failure().isEmpty())
                return Fail(Err, Answers.Failure());
            if (!Form.LoadError().isEmpty())
                return Fail(Err, QStringLiteral("the report could not be run: %1").arg(Form.LoadError()));
            return 1; // the runner's message said why
        }
        if (O.Orientation >= 0)
            Form.QuickRepCommon->Page.SetOrientation(O.Orientation == 1 ? poLandscape : poPortrait);
        if (Form.QueryData->IsEmpty()) {
            ShowMessage(QStringLiteral("Nimic de listat!"));
            return 1;
        }
        if (O.Print) {
            PrintReport(*Form.QuickRepCommon, O, Out);
        } else {
            for (const QString& Name : WriteOutput(*Form.QuickRepCommon, O.OutputFile))
                Out << Name << Qt::endl;
        }
        // The report is made; a definition that could not keep this run's
        // values is still a failed run.
        const int Status = Runner.DoWriteBack() ? 0 : 1;
        if (AtDone) {
            Out.flush();
            Err.flush();
            AtDone(Status);
        }
        return Status;
    } catch (const Exception& E) {
        return Fail(Err, E.Message());
    } catch (const std::exception& E) {
        return Fail(Err, QString::fromUtf8(E.what()));
    }
}

int RunReportHeadless(const QStringList& Args)
{
    QTextStream Out(stdout), Err(stderr);
    return RunReportHeadless(Args, Out, Err);
}
