// The report definition file: its edge cases as a table of file contents,
// sections got and put, and what a failure leaves on disk.
#include "platform/components/Exception.h"
#include "platform/components/TComponent.h"
#include "platform/components/TComponentStream.h"
#include "platform/components/TGenericComponent.h"
#include "storage/TPersistenceManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

// Byte texts shown as text in failure messages.
inline void PrintTo(const QByteArray& Bytes, std::ostream* Out) { *Out << '"' << Bytes.toStdString() << '"'; }
inline void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

namespace {

QByteArray ReadAll(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& Path, const QByteArray& Bytes)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
}

const QByteArray Start = "TORVANE RESOURCE START";
const QByteArray End = "TORVANE RESOURCE END";

// A section as Close writes it.
QByteArray Section(const QByteArray& Name, const QList<QByteArray>& Lines)
{
    QByteArray S = Start + "\r\n" + Name + "\r\n";
    for (const QByteArray& L : Lines)
        S += L + "\r\n";
    return S + End + "\r\n";
}

struct TFileCase {
    const char* Title;
    QByteArray Before;          // the file as found
    QStringList Names;          // the sections held, in order
    QByteArray After;           // the file after Close
};

std::ostream& operator<<(std::ostream& Out, const TFileCase& C) { return Out << C.Title; }

class PersistenceManagerFile : public testing::TestWithParam<TFileCase> {};

TEST_P(PersistenceManagerFile, ReadsAndRewrites)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("r.rpt"));
    WriteAll(Path, GetParam().Before);
    TPersistenceManager M(Path);
    QStringList Names;
    for (const ObjectHolder& H : M.Holders())
        Names.append(H.Name);
    EXPECT_EQ(Names, GetParam().Names);
    M.Close();
    EXPECT_EQ(ReadAll(Path), GetParam().After);
    // The rewritten file reads back to the same sections and bytes.
    TPersistenceManager Again(Path);
    Again.Close();
    EXPECT_EQ(ReadAll(Path), GetParam().After);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PersistenceManagerFile,
    testing::Values(
        TFileCase{"EmptyFile", "", {}, ""},
        TFileCase{"OneSection", Section("TheReport", {"object A: TX", "end"}), {"TheReport"},
                  Section("TheReport", {"object A: TX", "end"})},
        TFileCase{"LfLineEnds", Start + "\nS\nline\n" + End + "\n", {"S"}, Section("S", {"line"})},
        TFileCase{"NoFinalLineEnd", Start + "\r\nS\r\nline\r\n" + End, {"S"}, Section("S", {"line"})},
        TFileCase{"EmptySection", Section("S", {}), {"S"}, Section("S", {})},
        TFileCase{"LinesOutsideSectionsDropped",
                  "before\r\n" + Section("A", {"1"}) + "between\r\n\r\n" + Section("B", {"2"}) + "after\r\n",
                  {"A", "B"}, Section("A", {"1"}) + Section("B", {"2"})},
        TFileCase{"MissingEndTakesTheRest", Section("A", {"1"}) + Start + "\r\nB\r\nx\r\n" + Start + "\r\ny\r\n",
                  {"A", "B"}, Section("A", {"1"}) + Section("B", {"x", Start, "y"})},
        // Markers are matched whole and in the same case.
        TFileCase{"MarkerWithTrailingBlank", Start + " \r\nX\r\n" + Section("A", {End + " ", "torvane resource end"}),
                  {"A"}, Section("A", {End + " ", "torvane resource end"})},
        TFileCase{"LowerCaseStartIsSkipped", "torvane resource start\r\nX\r\n" + End + "\r\n", {}, ""},
        TFileCase{"LaterDuplicateWinsAtTheEarlierPlace",
                  Section("A", {"old"}) + Section("B", {"b"}) + Section("A", {"new", "er"}), {"A", "B"},
                  Section("A", {"new", "er"}) + Section("B", {"b"})},
        TFileCase{"StartMarkerOnTheLastLine", Section("A", {"1"}) + Start, {"A", ""},
                  Section("A", {"1"}) + Section("", {})},
        TFileCase{"NamesAreCaseSensitive", Section("Summ", {"1"}) + Section("SUMM", {"2"}), {"Summ", "SUMM"},
                  Section("Summ", {"1"}) + Section("SUMM", {"2"})},
        TFileCase{"CodePageBytesKept", Section("Summ\xAA" "tefan", {"  Caption = '\xE3\x81'"}),
                  {QString::fromUtf8("SummŞtefan")}, Section("Summ\xAA" "tefan", {"  Caption = '\xE3\x81'"})}),
    [](const auto& Info) { return std::string(Info.param.Title); });

class PersistenceManager : public testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("def.rpt"));
};

TEST_F(PersistenceManager, MissingFileIsCreatedEmptyAndStaysEmpty)
{
    TPersistenceManager M(Path);
    EXPECT_EQ(ReadAll(Path), QByteArray());
    M.Close();
    EXPECT_EQ(ReadAll(Path), QByteArray());
}

TEST_F(PersistenceManager, EmptyPathWorksOnNonameCfgInTheCurrentDirectory)
{
    const QString Saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    {
        TPersistenceManager M{QString()};
        EXPECT_EQ(M.FileName(), QStringLiteral("noname.cfg"));
        M.Close();
    }
    QDir::setCurrent(Saved);
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("noname.cfg"))));
}

TEST_F(PersistenceManager, FileInAMissingFolderIsAnInOutError)
{
    const QString Bad = Dir.filePath(QStringLiteral("no/such/def.rpt"));
    try {
        TPersistenceManager M(Bad);
        FAIL() << "no error";
    } catch (const EInOutError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Cannot create file '%1': No such file or directory").arg(Bad));
    }
}

TEST_F(PersistenceManager, FolderInPlaceOfTheFileIsAnInOutError)
{
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("def.rpt")));
    try {
        TPersistenceManager M(Path);
        FAIL() << "no error";
    } catch (const EInOutError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Cannot read file '%1': file to open is a directory").arg(Path));
    }
}

TEST_F(PersistenceManager, PutReplacesInPlaceAndAppendsNewNames)
{
    WriteAll(Path, Section("TheReport", {"x"}) + Section("TheQuery", {"y"}));
    TGenericComponent Edit(QStringLiteral("TEdit"));
    Edit.SetName(QStringLiteral("EditSummLabel"));
    TPersistenceManager M(Path);
    EXPECT_TRUE(M.PutObject(QStringLiteral("TheSummaryDescr"), Edit));
    EXPECT_TRUE(M.PutObject(QStringLiteral("TheReport"), Edit));
    M.Close();
    const QList<QByteArray> EditText = {"object EditSummLabel: TEdit", "end"};
    EXPECT_EQ(ReadAll(Path), Section("TheReport", EditText) + Section("TheQuery", {"y"})
                                 + Section("TheSummaryDescr", EditText));
}

TEST_F(PersistenceManager, GetObjectOfAMissingSectionLeavesTheArgument)
{
    TPersistenceManager M(Path);
    TComponent Sentinel;
    TComponent* Out = &Sentinel;
    EXPECT_FALSE(M.GetObject(QStringLiteral("TheQuery"), Out));
    EXPECT_EQ(Out, &Sentinel);
}

TEST_F(PersistenceManager, GetObjectGivesAComponentWithoutOwner)
{
    WriteAll(Path, Section("TheSummaryDescr", {"object EditSummLabel: TEdit", "  Text = 'Total'", "end"}));
    TPersistenceManager M(Path);
    TComponent* Out = nullptr;
    ASSERT_TRUE(M.GetObject(QStringLiteral("TheSummaryDescr"), Out));
    std::unique_ptr<TComponent> Owned(Out);
    EXPECT_EQ(Out->Owner(), nullptr);
    EXPECT_EQ(Out->ClassName(), QStringLiteral("TEdit"));
    EXPECT_EQ(dynamic_cast<TGenericComponent*>(Out)->FindProperty(QStringLiteral("Text"))->Value.Text,
              QStringLiteral("Total"));
}

TEST_F(PersistenceManager, UnregisteredClassIsTheStreamingError)
{
    WriteAll(Path, Section("TheReport", {"object QuickRepTmpl: TQuickRep", "  object X: TNoSuchBand", "  end", "end"}));
    TPersistenceManager M(Path);
    TComponent* Out = nullptr;
    try {
        M.GetObject(QStringLiteral("TheReport"), Out);
        FAIL() << "no error";
    } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Line 2: class 'TNoSuchBand' is not registered"));
    }
    EXPECT_EQ(Out, nullptr);
}

TEST_F(PersistenceManager, DisposedWithoutCloseWritesNothing)
{
    const QByteArray Before = "junk\r\n" + Section("A", {"1"});
    WriteAll(Path, Before);
    {
        TPersistenceManager M(Path);
        M.PutObject(QStringLiteral("B"), TGenericComponent(QStringLiteral("TEdit")));
    }
    EXPECT_EQ(ReadAll(Path), Before);
}

TEST_F(PersistenceManager, FailedSaveLeavesTheOldFileWhole)
{
    const QByteArray Before = Section("TheReport", {"object A: TQuickRep", "end"});
    WriteAll(Path, Before);
    TPersistenceManager M(Path);
    TGenericComponent Big(QStringLiteral("TEdit"));
    Big.StreamExtras().push_back(
        TStreamExtra{QString(), TStreamProperty{QStringLiteral("Text"), TStreamValue::String(QString(5000, 'x')), 0}});
    M.PutObject(QStringLiteral("TheQuery"), Big);
    // Writes beyond 1 KB fail (root is not stopped by permissions, a file size limit stops everyone).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit Saved{};
    getrlimit(RLIMIT_FSIZE, &Saved);
    rlimit Small = Saved;
    Small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    QString Message;
    try {
        M.Close();
    } catch (const EInOutError& E) {
        Message = E.Message();
    }
    setrlimit(RLIMIT_FSIZE, &Saved);
    EXPECT_EQ(Message, QStringLiteral("Cannot write file \"%1\": File too large").arg(Path));
    EXPECT_EQ(ReadAll(Path), Before);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("def.rpt")});
}

// A definition as the designer writes one: report with bands and labels, a
// query with SQL lines and typed parameters, a grid with its column lines.
const QList<QByteArray> ReportForm = {
    "object QuickRepTmpl: TQuickRep",
    "  Left = 0",
    "  Top = 0",
    "  Width = 794",
    "  Height = 1123",
    "  Frame.Color = clBlack",
    "  Frame.DrawTop = False",
    "  Font.Charset = DEFAULT_CHARSET",
    "  Font.Color = clWindowText",
    "  Font.Height = -13",
    "  Font.Name = 'Arial'",
    "  Font.Style = []",
    "  Options = [FirstPageHeader, LastPageFooter]",
    "  Page.Columns = 1",
    "  Page.Orientation = poLandscape",
    "  Page.PaperSize = A4",
    "  Page.Values = (",
    "    127",
    "    2970",
    "    127",
    "    2100",
    "    127",
    "    127",
    "    0)",
    "  PrinterSettings.OutputBin = First",
    "  PrintIfEmpty = False",
    "  ReportTitle = 'Facturi emise \xEEn perioad\xE3'",
    "  SnapToGrid = True",
    "  Units = MM",
    "  Zoom = 4",
    "  object DetailBand1: TQRBand",
    "    Size.Values = (",
    "      132.291666666667",
    "      1852.08333333333)",
    "    BandType = rbDetail",
    "    object QRLabel1: TQRLabel",
    "      Caption = 'Nr CRT'",
    "      FontSize = 10",
    "    end",
    "    object QRPrintableGrid1: TQRPrintableGrid",
    "      ColLines = (",
    "        '50 0 0 1 4'",
    "        '150 0 0 1 4')",
    "      ColsNo = 30",
    "      Margins = [DrawTop, DrawLeft, DrawRight, DrawBottom]",
    "      StretchGrid = True",
    "      Size.Values = (",
    "        66.1458333333333",
    "        529.166666666667",
    "        1256.77083333333",
    "        1852.08333333333)",
    "    end",
    "  end",
    "  object QueryTest: TQuery",
    "    Active = True",
    "    DatabaseName = 'CustomRepDB'",
    "    SQL.Strings = (",
    "      'SELECT DISTINCT \"Clienti.DB\".\"Nume\", \"Facturi.DB\".\"Total\"'",
    "      'FROM \"Clienti.DB\", \"Facturi.DB\"'",
    "",
    "        'WHERE (\"Facturi.DB\".\"Data\" > :DataStart) AND (\"Clienti.DB\".\"Jude' +",
    "        't\" = :Judet_Client)')",
    "    ParamData = <",
    "      item",
    "        DataType = ftDate",
    "        Name = 'DataStart'",
    "        ParamType = ptInput",
    "      end",
    "      item",
    "        DataType = ftString",
    "        Name = 'Judet_Client'",
    "        ParamType = ptInput",
    "        Value = 'Cluj'",
    "      end>",
    "  end",
    "end",
};

TEST_F(PersistenceManager, ReportFormRoundTrip)
{
    WriteAll(Path, Section("TheReport", ReportForm));
    QByteArray Text;
    {
        TPersistenceManager M(Path);
        TComponent* Report = nullptr;
        ASSERT_TRUE(M.GetObject(QStringLiteral("TheReport"), Report));
        std::unique_ptr<TComponent> Owned(Report);
        ASSERT_EQ(Report->GetChildren().size(), 2);
        EXPECT_EQ(Report->GetChildren()[0]->GetChildren().size(), 2);
        M.PutObject(QStringLiteral("Copy"), *Report);
        Text = M.SectionText(QStringLiteral("Copy"));
        M.Close();
    }
    QByteArray Joined;
    for (const QByteArray& L : ReportForm)
        Joined += L + "\r\n";
    EXPECT_EQ(Text, Joined);
    EXPECT_EQ(ReadAll(Path), Section("TheReport", ReportForm) + Section("Copy", ReportForm));
}

// Definition files the fuzzer found worth keeping: read, every section got
// where it can be, rewritten, and read back to the same sections.
TEST_F(PersistenceManager, KeptFuzzInputs)
{
    const QDir Data(QStringLiteral(CALVORO_TEST_DATA "/fuzz/definition"));
    const QStringList Files = Data.entryList(QDir::Files);
    ASSERT_FALSE(Files.isEmpty());
    for (const QString& Name : Files) {
        SCOPED_TRACE(Name.toStdString());
        QFile::remove(Path);
        ASSERT_TRUE(QFile::copy(Data.filePath(Name), Path));
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner);
        ObjectHolderArray Held;
        {
            TPersistenceManager M(Path);
            for (const ObjectHolder& H : M.Holders()) {
                TComponent* C = nullptr;
                try {
                    M.GetObject(H.Name, C);
                } catch (const EReadError&) {
                }
                delete C;
            }
            M.Close();
            Held = M.Holders();
        }
        TPersistenceManager Again(Path);
        ASSERT_EQ(Again.Holders().size(), Held.size());
        for (qsizetype I = 0; I < Held.size(); ++I) {
            EXPECT_EQ(Again.Holders()[I].Name, Held[I].Name);
            EXPECT_EQ(Again.Holders()[I].Lines, Held[I].Lines);
        }
    }
}

} // namespace
