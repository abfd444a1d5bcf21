#include "runner/THeadlessRun.h"

#include "runner/KV_CommRep.h"
#include "runner/THeadlessAnswers.h"
#include "runner/THeadlessInteraction.h"
#include "runner/THeadlessOptions.h"

#include "export/qrHtml.h"
#include "platform/components/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TPgConnection.h"
#include "platform/db/TSqlConnection.h"
#include "platform/printer/TPrinter.h"
#include "platform/report/TFormatSettings.h"
#include "platform/report/TQRExportDriver.h"
#include "platform/report/TQRPageFile.h"
#include "platform/reportout/TQRPainter.h"
#include "platform/reportout/TQRPdfWriter.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TDesignFont.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTextStream>

#include <memory>
#include <optional>
#include <thread>

namespace {

int Fail(QTextStream& Err, const QString& Message, int Status = 1)
{
    Err << "calvoro: " << Message << Qt::endl;
    return Status;
}

// Where writing Path lands: links followed, as a canonical path (for a file
// not there yet, its folder's canonical path and its name).
QString Resolved(const QString& Path)
{
    QString P = QFileInfo(Path).absoluteFilePath();
    for (int Hops = 0; Hops < 40; ++Hops) {
        const QFileInfo Info(P);
        if (Info.exists())
            return Info.canonicalFilePath();
        if (!Info.isSymLink())
            break;
        P = Info.symLinkTarget(); // a link to nothing yet: where it points
    }
    const QFileInfo Info(P);
    const QString Folder = QFileInfo(Info.absolutePath()).canonicalFilePath();
    return (Folder.isEmpty() ? Info.absolutePath() : Folder) + QLatin1Char('/') + Info.fileName();
}

// A Paradox table's files: data, memos, primary and secondary indexes,
// validity checks, table view, family.
bool IsTableFileName(const QString& Name)
{
    static const QRegularExpression Table(QStringLiteral("\\.(db|mb|px|val|tv|fam|[xy][0-9a-f]{2}|[xy]g[0-9a-f])$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return Table.match(Name).hasMatch();
}

// Refuses an output that would be written over the definition or over a
// table of the data folder, whatever link or name leads there.
struct TOutputGuard {
    QString DefinitionFile; // as given
    QString DataDir;        // as given
    QString Definition;     // canonical
    QString Data;           // canonical

    TOutputGuard(const QString& ADefinitionFile, const QString& ADataDir)
        : DefinitionFile(ADefinitionFile), DataDir(ADataDir), Definition(Resolved(ADefinitionFile)),
          Data(QFileInfo(ADataDir).canonicalFilePath())
    {
    }
    void Check(const QString& Output) const
    {
        const QString Target = Resolved(Output);
        if (Target == Definition)
            throw Exception(QStringLiteral("cannot write '%1': it is the report definition '%2'").arg(Output, DefinitionFile));
        const QFileInfo Info(Target);
        if (Info.absolutePath() == Data && IsTableFileName(Info.fileName()))
            throw Exception(QStringLiteral("cannot write '%1': it is a table of the data folder '%2'").arg(Output, DataDir));
    }
};

// The written files, for stdout.
QStringList WriteOutput(TQuickRep& Report, const QString& OutputFile, const TOutputGuard& Guard)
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
            Written.append(I == 0 ? OutputFile : QStringLiteral("%1-%2.png").arg(Stem).arg(I + 1));
            Guard.Check(Written.last());
        }
        for (int I = 0; I < Report.PageCount(); ++I)
            TQRPainter::SavePng(Report.Pages().at(I), Written.at(I));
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
    // A run without a window cannot ask for the file a printer of PDF files
    // writes to: such a print would make nothing.
    const TPrinterDescription& D = P.Current();
    if (D.Kind != TPrinterKind::Cups && D.OutputFile.isEmpty())
        throw Exception(QStringLiteral("The printer \"%1\" needs an output file: a run without a window cannot ask "
                                       "for one; write the report with -o FILE.pdf")
                            .arg(D.Name));
    Report.PrinterSettings.PrinterIndex = P.PrinterIndex();
    Report.PrinterSettings.Copies = O.Copies;
    if (!Report.Print())
        throw Exception(QStringLiteral("nothing was printed on \"%1\"").arg(D.Name));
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
    qsizetype Warned = 0;
    // The runner's warnings not said yet.
    void Warn()
    {
        for (; Form && Warned < Form->Warnings().size(); ++Warned)
            Fail(Err, QStringLiteral("warning: ") + Form->Warnings().at(Warned));
    }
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
        Warn();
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

// The font database read on a thread of its own. Meanwhile the forms made
// leave the design font's mapping (which reads the database) to Finish():
// nothing is measured or drawn before it. Joined on every way out.
class TFontsRead {
public:
    TFontsRead()
    {
        SetDesignFontDeferred(true);
        FThread = std::jthread([] { QFontDatabase::families(); });
    }
    ~TFontsRead()
    {
        if (FThread.joinable())
            FThread.join();
        SetDesignFontDeferred(false);
    }
    TFontsRead(const TFontsRead&) = delete;
    TFontsRead& operator=(const TFontsRead&) = delete;

    void Finish()
    {
        if (FThread.joinable())
            FThread.join();
        SetDesignFontDeferred(false);
        MapDesignFont();
    }

private:
    std::jthread FThread;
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
    // A mistyped name must not leave an empty definition behind; a name
    // that is there but no regular file is the manager's to refuse.
    if (!QFileInfo::exists(O.DefinitionFile))
        return Fail(Err, QStringLiteral("no definition file '%1'").arg(O.DefinitionFile));
    const bool OnServer = TPgConnection::IsConnectionString(O.DataDir);
    if (!OnServer && !QFileInfo(O.DataDir).isDir())
        return Fail(Err, QStringLiteral("no data directory '%1'").arg(O.DataDir));
    const TOutputGuard Guard(O.DefinitionFile, O.DataDir);
    if (!O.Print && !O.Preview) {
        try {
            Guard.Check(O.OutputFile);
        } catch (const Exception& E) {
            return Fail(Err, E.Message());
        }
    }

    if (O.Timeout > 0)
        TSqlConnection::SetDefaultTimeLimit(O.Timeout);
    RegisterExportFilters();
    // The date dialog is answered in this format; a two-digit year format
    // of the locale would lose the century on the way.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");

    // The font database is read (fontconfig's files) while the data loads,
    // rather than when the first page measures its first text.
    TFontsRead FontsRead;

    try {
        TDatabase Database;
        Database.SetDatabaseName(QStringLiteral("CustomRepDB"));
        Database.Params().append(QStringLiteral("PATH=") + (OnServer ? O.DataDir : QDir(O.DataDir).absolutePath()));
        Database.Open();

        THeadlessAnswers Answers(O);
        std::optional<THeadlessInteraction> Service(std::in_place, Answers, Err);
        TRunnerHolder Runner{Err};
        Runner.WriteBack = O.WriteBack;
        Runner.Form = new TFormCommRep(Application());
        Runner.Form->SetWriteBack(O.WriteBack);
        FormCommRep = Runner.Form;
        TFormCommRep& Form = *Runner.Form;

        const bool Ready = Form.LoadReport(QString(), O.DefinitionFile);
        FontsRead.Finish();
        Runner.Warn();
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
        if (O.Preview) {
            // The window is answered by the one who asked for it: the
            // service that was current before the run's own.
            Service.reset();
            Form.QuickRepCommon->Preview();
        } else if (O.Print) {
            PrintReport(*Form.QuickRepCommon, O, Out);
        } else {
            for (const QString& Name : WriteOutput(*Form.QuickRepCommon, O.OutputFile, Guard))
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
    } catch (const std::exception& E) {
        return Fail(Err, ExceptionMessage(E));
    }
}

int RunReportHeadless(const QStringList& Args)
{
    QTextStream Out(stdout), Err(stderr);
    return RunReportHeadless(Args, Out, Err);
}
