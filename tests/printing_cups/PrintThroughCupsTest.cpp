// A demo report printed headless by the calvoro tool on queues of a print
// server started for the test: what reaches the printer is read back from
// the queue's file device.
#include "TPrivateCups.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A PDF printer: the filters' own PDF reaches the device, and is read back.
const QString PdfDriver = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

// Runs a program to its end and returns its standard output; standard error comes back apart in
// Err, so that a test can compare either one exactly. Code becomes -1 when the program could not
// start, crashed or ran past two minutes, which no check for 0 can mistake for success.
QString RunProgram(const QString& Program, const QStringList& Args, const QProcessEnvironment& Env, int* Code = nullptr,
            QString* Err = nullptr)
{
    QProcess P;
    P.setProcessEnvironment(Env);
    P.start(Program, Args);
    const bool Done = P.waitForFinished(120000);
    // The second wait lets the killed process end before its output is collected below.
    if (!Done)
        P.kill(), P.waitForFinished(5000);
    if (Code)
        *Code = Done && P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    if (Err)
        *Err = QString::fromUtf8(P.readAllStandardError());
    return QString::fromUtf8(P.readAllStandardOutput());
}

// The demo report of a county's invoices in a period, with the parameters
// the demo script gives it.
QStringList DemoRun()
{
    const QString Build = QStringLiteral(CALVORO_BINARY_DIR);
    return {QStringLiteral("run"),
            Build + QStringLiteral("/examples/reports/Facturi_Judet_Perioada.rpt"),
            QStringLiteral("--data"),
            Build + QStringLiteral("/examples/data"),
            QStringLiteral("-p"), QStringLiteral("Judet=Cluj"),
            QStringLiteral("-p"), QStringLiteral("Data_De_La=01/01/2024"),
            QStringLiteral("-p"), QStringLiteral("Data_Pana_La=31/12/2024"),
            QStringLiteral("--no-write-back")};
}

const QString Calvoro = QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro");

struct TPageSize {
    double Width = 0, Height = 0; // as the page is shown, its rotation applied
};

// Asks pdfinfo for pages 1 to 9999, because with a page range it prints a size line and a rotation
// line for each page instead of one for the document. The list is empty when pdfinfo fails, so a
// page count of 0 also stands for an unreadable file.
QList<TPageSize> PagesOf(const QString& Pdf, const QProcessEnvironment& Env)
{
    const QString Info = RunProgram(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("9999"), Pdf},
                             Env);
    QList<TPageSize> Pages;
    const QRegularExpression Size(QStringLiteral("^Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+)"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpression Rot(QStringLiteral("^Page\\s+\\d+ rot:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    auto S = Size.globalMatch(Info);
    auto R = Rot.globalMatch(Info);
    // The n-th size line and the n-th rotation line belong to the same page, so both iterators
    // must advance together.
    while (S.hasNext() && R.hasNext()) {
        const auto Ms = S.next();
        const int Rotation = R.next().captured(1).toInt();
        TPageSize P{Ms.captured(1).toDouble(), Ms.captured(2).toDouble()};
        // True for 90 and 270 (270 % 180 = 90), false for 0 and 180: a page stored as 595 x 842
        // with rotation 90 is shown as 842 x 595.
        if (Rotation % 180 == 90)
            std::swap(P.Width, P.Height);
        Pages.append(P);
    }
    return Pages;
}

// GoogleTest builds a new fixture for each test, so each has its own scheduler and an empty spool;
// the counts of job documents below depend on that.
class PrintThroughCups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What the machine may lack skips the test; once the scheduler runs, a queue that cannot
        // be added is a failure. The cheap checks come before the server is started.
        for (const char* Tool : {"pdftotext", "pdfinfo"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(Tool)).isEmpty())
                GTEST_SKIP() << Tool << " is not installed (poppler-utils)";
        if (!QFileInfo::exists(PdfDriver))
            GTEST_SKIP() << "no printer driver " << PdfDriver.toStdString() << " on this machine (cups-filters)";
        QString Why;
        if (!Server.Start(Why))
            GTEST_SKIP() << "no print server for this test: " << Why.toStdString();
        const QString Added = Server.AddQueue(Queue, PdfDriver);
        ASSERT_TRUE(Added.isEmpty()) << Added.toStdString();
        // Taken after Start(), which sets the socket path that Environment() passes on.
        Env = Server.Environment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The print server's messages in English.
        Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // Lies in the server's temporary folder, so it goes away with the fixture.
        Env.insert(QStringLiteral("CALVORO_REGISTRY"), Server.Path(QStringLiteral("registry")));
    }

    TPrivateCups Server;
    const QString Queue = QStringLiteral("Facturi");
    QProcessEnvironment Env;
};

TEST_F(PrintThroughCups, TwoLandscapeCopiesOfTheReportReachThePrinter)
{
    // The same run to a PDF file: the pages a printer should get once.
    const QString Direct = Server.Path(QStringLiteral("direct.pdf"));
    int Code = -1;
    QString Err;
    // Landscape here as well, since the orientation can change how many pages the report takes.
    RunProgram(Calvoro, DemoRun() << QStringLiteral("--landscape") << QStringLiteral("-o") << Direct, Env, &Code, &Err);
    ASSERT_EQ(Code, 0) << Err.toStdString();
    const int ReportPages = PagesOf(Direct, Env).size();
    ASSERT_GT(ReportPages, 0);

    const QString Said = RunProgram(Calvoro,
                             DemoRun() << QStringLiteral("--print") << QStringLiteral("--printer") << Queue
                                       << QStringLiteral("--copies") << QStringLiteral("2") << QStringLiteral("--landscape"),
                             Env, &Code, &Err);
    ASSERT_EQ(Code, 0) << Err.toStdString();
    EXPECT_EQ(Said.trimmed(), QStringLiteral("printed on %1 (2 copies)").arg(Queue));
    // The queue's file is complete only when the job is done, so nothing may read it before this
    // wait ends.
    ASSERT_TRUE(Server.WaitUntilIdle(Queue, 60000)) << "the job did not finish in a minute\n"
                                                    << Server.LogTail().toStdString();
    // A job's id is the queue name, a hyphen and a number, such as Facturi-1; the hyphen tells an
    // id from a mere mention of the queue.
    EXPECT_TRUE(Server.Client(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"),
                                                         QStringLiteral("-o"), Queue})
                    .contains(Queue + QLatin1Char('-')))
        << "no completed job on " << Queue.toStdString();
    ASSERT_TRUE(QFileInfo(Server.OutputFile(Queue)).size() > 0) << Server.LogTail().toStdString();

    // The document sent holds each page once, landscape: the copies are
    // the server's to make.
    const QStringList Sent = Server.JobDocuments();
    // Two copies must still be one document. Had the tool sent a job for each copy, there would be
    // two files here; had it repeated the pages, the page count below would be doubled.
    ASSERT_EQ(Sent.size(), 1);
    const QList<TPageSize> SentPages = PagesOf(Sent[0], Env);
    EXPECT_EQ(SentPages.size(), ReportPages);
    for (int I = 0; I < SentPages.size(); ++I)
        EXPECT_GT(SentPages[I].Width, SentPages[I].Height) << "page " << I + 1 << " was sent portrait";
    // What the printer got: two copies of every page, none cut at a
    // portrait page's edge.
    const QString Pdf = Server.OutputFile(Queue);
    // For a report of 3 pages, the document sent has 3 and the printer's file must have 6.
    EXPECT_EQ(PagesOf(Pdf, Env).size(), 2 * ReportPages) << "two copies of each page";
    const QString Text = RunProgram(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")}, Env);
    // Texts across the whole landscape width: the title reaches past a
    // portrait page's right edge.
    for (const QString& Line : {QStringLiteral("Facturile clientilor unui judet intr-o perioada"),
                                QStringLiteral("SC Carpaţi Distribuţie SRL"),
                                QStringLiteral("Judet Cluj, Data_De_La 01/01/2024, Data_Pana_La 31/12/2024"),
                                QStringLiteral("SC Izvorul Retezat SRL")})
        EXPECT_GE(Text.count(Line), 2) << "\"" << Line.toStdString() << "\" not in both copies:\n"
                                       << Text.left(1500).toStdString();
    // The count is of substrings, so "Pag. 10" would match too: the 2 holds for a report of fewer
    // than ten pages.
    EXPECT_EQ(Text.count(QStringLiteral("Pag. 1")), 2);
}

TEST_F(PrintThroughCups, AJobTheServerRefusesIsAnErrorNotAPrint)
{
    int Code = -1;
    // Closes the queue to new jobs but leaves it in place, so the tool finds the printer and meets
    // the refusal only when it submits.
    Server.Client(QStringLiteral("cupsreject"), {QStringLiteral("-r"), QStringLiteral("closed"), Queue}, &Code);
    ASSERT_EQ(Code, 0);
    QString Err;
    const QString Said = RunProgram(Calvoro, DemoRun() << QStringLiteral("--print") << QStringLiteral("--printer") << Queue,
                                    Env, &Code, &Err);
    EXPECT_NE(Code, 0);
    // The line "printed on ..." must not appear, and the whole complaint goes to standard error.
    EXPECT_EQ(Said, QString());
    // The second half is the print server's own wording, which is why SetUp fixes LC_ALL; in
    // another language this exact comparison would fail.
    EXPECT_EQ(Err, QStringLiteral("calvoro: Cannot print on \"Facturi\": Destination \"Facturi\" is not accepting jobs.\n"));
    // The refusal must leave no document in the spool either.
    EXPECT_TRUE(Server.JobDocuments().isEmpty());
}

} // namespace
