// The report definition file: its edge cases as a table of file contents,
// sections got and put, and what a failure leaves on disk.
#include "platform/components/Exception.h"
#include "platform/components/TComponent.h"
#include "platform/components/TComponentStream.h"
#include "platform/components/TGenericComponent.h"
#include "storage/TPersistenceManager.h"

#include "support/ExpectError.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A missing file gives a marker text instead of an empty array, so a check against an empty file
// cannot pass when the file was never made.
QByteArray ReadAll(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE returns from the function it stands in, which is why this helper returns void; the
// file is flushed and closed when F goes out of scope.
void WriteAll(const QString& Path, const QByteArray& Bytes)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
}

// The bytes of a literal, NULs included.
template <size_t N>
QByteArray Raw(const char (&Text)[N])
{
    // N counts the terminating NUL of the literal, which is dropped here. The explicit length
    // matters: a QByteArray made from the pointer alone would end at the first NUL, as in the PDF
    // case below.
    return QByteArray(Text, qsizetype(N - 1));
}

// A text as UTF-16, little-endian (as Windows editors save "Unicode").
template <size_t N>
QByteArray Utf16(const char16_t (&Text)[N])
{
    QByteArray B;
    // The bound leaves out the terminating zero unit. The low byte goes first, so the byte order
    // mark U+FEFF becomes FF FE.
    for (size_t I = 0; I + 1 < N; ++I) {
        B += char(Text[I] & 0xFF);
        B += char(Text[I] >> 8);
    }
    return B;
}

const QByteArray Start = "TORVANE RESOURCE START";
const QByteArray End = "TORVANE RESOURCE END";

// A section as Close writes it.
QByteArray Section(const QByteArray& Name, const QList<QByteArray>& Lines)
{
    // Every line ends in CR LF, the end marker too. Section("A", {"1"}) is therefore four lines:
    // start marker, A, 1, end marker; the line numbers expected further down are counted this way.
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

// Reads the file, compares the section names, then closes without putting anything. Close rewrites
// even so, which brings line ends and markers to one form; a second round must then change
// nothing.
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

// The titles become part of the test names, so they must be unique and hold only letters, digits
// and underscores. In MissingEndTakesTheRest the last start marker comes while B is still open, so
// it is a content line of B, which gets x, the marker and y. In StartMarkerOnTheLastLine no name
// line follows, so the section is held under an empty name and is written with an empty name line.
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
        // Markers are matched whole and in the same case; trailing blanks
        // are an editor's and do not count.
        TFileCase{"MarkersWithTrailingBlanks", Start + " \r\nA\r\n1\r\n" + End + "\t \r\n" + Start + "\t\r\nB\r\n" + End,
                  {"A", "B"}, Section("A", {"1"}) + Section("B", {})},
        TFileCase{"ByteOrderMarkBeforeTheFirstMarker", "\xEF\xBB\xBF" + Section("A", {"1"}), {"A"}, Section("A", {"1"})},
        TFileCase{"OtherCaseAndLeadingBlankAreContent", Section("A", {"torvane resource end", " " + End}), {"A"},
                  Section("A", {"torvane resource end", " " + End})},
        TFileCase{"LowerCaseStartIsSkipped",
                  "torvane resource start\r\nX\r\n" + End + "\r\n" + Section("A", {"1"}), {"A"}, Section("A", {"1"})},
        // A file without a single section is not a definition: Close leaves it.
        TFileCase{"NoSectionIsLeftAsItWas", "torvane resource start\r\nX\r\n" + End + "\r\n", {},
                  "torvane resource start\r\nX\r\n" + End + "\r\n"},
        TFileCase{"PdfIsLeftAsItWas", Raw("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n\x00\x01stream\r\n"), {},
                  Raw("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n\x00\x01stream\r\n")},
        TFileCase{"Utf16DefinitionIsNoDefinition",
                  Utf16(u"\uFEFFTORVANE RESOURCE START\r\nA\r\n"),
                  {}, Utf16(u"\uFEFFTORVANE RESOURCE START\r\nA\r\n")},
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
    // The current directory belongs to the whole process, so it is saved here and put back before
    // the test ends; otherwise later tests would run in a folder that is deleted with Dir.
    const QString Saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    {
        // Braces are needed: with parentheses, M(QString()) would declare a function instead of
        // making a manager.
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
    EXPECT_ERROR(TPersistenceManager M(Bad), EInOutError,
                 QStringLiteral("Cannot create file '%1': No such file or directory").arg(Bad));
}

TEST_F(PersistenceManager, FolderInPlaceOfTheFileIsAnInOutError)
{
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("def.rpt")));
    EXPECT_ERROR(TPersistenceManager M(Path), EInOutError, QStringLiteral("%1 is not a regular file").arg(Path));
}

// What a definition's name may stand for besides a file: each is refused at
// once, without waiting for a writer or reading without end, and is left
// as it was.
struct TSpecialCase {
    const char* Title;
    // Path is where the special file or link has to appear; Folder is the temporary folder around
    // it, for a helper file the link points to.
    std::function<bool(const QString& Path, const QString& Folder)> Make; // false: cannot be made here
};

std::ostream& operator<<(std::ostream& Out, const TSpecialCase& C) { return Out << C.Title; }

class PersistenceManagerSpecial : public testing::TestWithParam<TSpecialCase> {};

TEST_P(PersistenceManagerSpecial, IsNotARegularFile)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("def.rpt"));
    if (!GetParam().Make(Path, Dir.path()))
        GTEST_SKIP() << "cannot be made on this system";
    EXPECT_ERROR(TPersistenceManager M(Path), EInOutError, QStringLiteral("%1 is not a regular file").arg(Path));
    // The refused entry must still be what it was: a link stays a link, and a bare FIFO is no
    // regular file. Had the constructor replaced it with an ordinary file, this would fail.
    EXPECT_TRUE(QFileInfo(Path).isSymLink() || !QFileInfo(Path).isFile());
}

// The pipe is made once and its descriptors live as long as the process, so the number in the link
// stays valid. Returns -1 when no pipe can be made, which the caller turns into a skipped test.
int PipeReadEnd()
{
    static int Fds[2] = {-1, -1};
    if (Fds[0] < 0 && ::pipe(Fds) != 0)
        return -1;
    return Fds[0]; // the write end stays open: a read would wait for ever
}

// Opening a FIFO for reading blocks until a writer comes, and /dev/zero never ends, so a manager
// that simply opened and read these paths would hang. The links check that the target is judged,
// not the link.
INSTANTIATE_TEST_SUITE_P(
    Files, PersistenceManagerSpecial,
    testing::Values(
        TSpecialCase{"LinkToDevZero", [](const QString& P, const QString&) { return QFile::link("/dev/zero", P); }},
        TSpecialCase{"Fifo", [](const QString& P, const QString&) { return ::mkfifo(QFile::encodeName(P), 0600) == 0; }},
        TSpecialCase{"LinkToAFifo",
                     [](const QString& P, const QString& D) {
                         const QString Fifo = D + QStringLiteral("/fifo");
                         return ::mkfifo(QFile::encodeName(Fifo), 0600) == 0 && QFile::link(Fifo, P);
                     }},
        // A /proc entry that stands for a pipe with a writer that never writes.
        TSpecialCase{"LinkToAProcPipe",
                     [](const QString& P, const QString&) {
                         // /proc/self refers to the process that resolves it, so the pipe has to
                         // be open in the test process itself.
                         const int Fd = PipeReadEnd();
                         return Fd >= 0 && QFile::link(QStringLiteral("/proc/self/fd/%1").arg(Fd), P);
                     }}),
    [](const auto& Info) { return std::string(Info.param.Title); });

TEST_F(PersistenceManager, PutReplacesInPlaceAndAppendsNewNames)
{
    WriteAll(Path, Section("TheReport", {"x"}) + Section("TheQuery", {"y"}));
    TGenericComponent Edit(QStringLiteral("TEdit"));
    Edit.SetName(QStringLiteral("EditSummLabel"));
    TPersistenceManager M(Path);
    // A new name is put first and an existing one second, so the order in the file shows that
    // replacing keeps the place: TheReport stays ahead of TheQuery, and TheSummaryDescr goes to
    // the end.
    EXPECT_TRUE(M.PutObject(QStringLiteral("TheSummaryDescr"), Edit));
    EXPECT_TRUE(M.PutObject(QStringLiteral("TheReport"), Edit));
    M.Close();
    const QList<QByteArray> EditText = {"object EditSummLabel: TEdit", "end"};
    EXPECT_EQ(ReadAll(Path), Section("TheReport", EditText) + Section("TheQuery", {"y"})
                                 + Section("TheSummaryDescr", EditText));
}

// Code page 1250 has s and t with cedilla only: the comma-below letters a
// keyboard types are held and written as those, so two totals whose names
// differ in them stay two sections and each is found under its own name.
TEST_F(PersistenceManager, SectionNamesWithCommaBelowReadBackAsWritten)
{
    WriteAll(Path, Section("TheQuery", {"y"}));
    TGenericComponent Calc(QStringLiteral("TQRDBCalc"));
    {
        TPersistenceManager M(Path);
        M.PutObject(QString::fromUtf8("SummPre\u0219"), Calc); // ș
        M.PutObject(QString::fromUtf8("SummPre\u021B"), Calc); // ț
        M.Close();
    }
    // In code page 1250 the byte BA is s with cedilla and FE is t with cedilla, the forms the two
    // comma-below letters are written as.
    EXPECT_EQ(ReadAll(Path), Section("TheQuery", {"y"}) + Section("SummPre\xBA", {"object TQRDBCalc", "end"})
                                 + Section("SummPre\xFE", {"object TQRDBCalc", "end"}));
    TPersistenceManager M(Path);
    ASSERT_EQ(M.Holders().size(), 3);
    EXPECT_EQ(M.Holders()[1].Name, QString::fromUtf8("SummPre\u015F"));
    EXPECT_EQ(M.Holders()[2].Name, QString::fromUtf8("SummPre\u0163"));
    // Both spellings of each letter must find a section, since the name asked for is brought to
    // the held form too.
    for (const char* Name : {"SummPre\u0219", "SummPre\u021B", "SummPre\u015F", "SummPre\u0163"}) {
        TComponent* Out = nullptr;
        EXPECT_TRUE(M.GetObject(QString::fromUtf8(Name), Out)) << Name;
        delete Out;
    }
    EXPECT_TRUE(M.DuplicateNames().isEmpty());
}

TEST_F(PersistenceManager, SectionNameTheCodePageCannotHoldIsRefused)
{
    const QByteArray Before = Section("TheQuery", {"y"});
    WriteAll(Path, Before);
    TPersistenceManager M(Path);
    const QString Name = QString::fromUtf8("SummNum\u0103r\u4E2D"); // ă is in the code page, 中 is not
    EXPECT_ERROR(M.PutObject(Name, TGenericComponent(QStringLiteral("TQRDBCalc"))), EConvertError,
                 QString::fromUtf8("The section name 'SummNum\u0103r\u4E2D' cannot be written: the code "
                                   "page CP1250 has no '\u4E2D'"));
    // The refusal comes before anything is held, so the manager can still be closed and the file
    // keeps its content.
    EXPECT_EQ(M.Holders().size(), 1);
    M.Close();
    EXPECT_EQ(ReadAll(Path), Before);
}

// What a rewrite would lose: the earlier copies of a section held twice,
// and what follows a line that looks like a start marker but is not one.
TEST_F(PersistenceManager, SaysWhatARewriteWouldDrop)
{
    WriteAll(Path, Section("A", {"1"}) + Section("B", {"2"}) + Section("A", {"3"}) + "  torvane resource start\r\nC\r\n"
                       + Section("B", {"4"}) + Section("A", {"5"}));
    TPersistenceManager M(Path);
    EXPECT_EQ(M.DuplicateNames(), (QStringList{"A", "B"}));
    EXPECT_EQ(M.StrayStartLine(), 13);
    EXPECT_FALSE(M.WasEmpty());

    WriteAll(Path, Section("A", {"1"}));
    TPersistenceManager Clean(Path);
    EXPECT_TRUE(Clean.DuplicateNames().isEmpty());
    EXPECT_EQ(Clean.StrayStartLine(), 0);
}

TEST_F(PersistenceManager, GetObjectOfAMissingSectionLeavesTheArgument)
{
    TPersistenceManager M(Path);
    TComponent Sentinel;
    // A non-null start value shows that a failed lookup does not even reset the pointer: callers
    // must go by the return value.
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
    // Nothing else will free the component, as its Owner is null, so it is taken over at once,
    // before any further check can end the test.
    std::unique_ptr<TComponent> Owned(Out);
    EXPECT_EQ(Out->Owner(), nullptr);
    EXPECT_EQ(Out->ClassName(), QStringLiteral("TEdit"));
    EXPECT_EQ(dynamic_cast<TGenericComponent*>(Out)->FindProperty(QStringLiteral("Text"))->Value.Text,
              QStringLiteral("Total"));
}

// Streaming errors name the section and count the lines of the file.
struct TStreamErrorCase {
    const char* Title;
    QByteArray File;
    const char* Section;
    const char* Message;
};

std::ostream& operator<<(std::ostream& Out, const TStreamErrorCase& C) { return Out << C.Title; }

class PersistenceManagerStreamError : public testing::TestWithParam<TStreamErrorCase> {};

TEST_P(PersistenceManagerStreamError, NamesTheSectionAndTheLineOfTheFile)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("def.rpt"));
    WriteAll(Path, GetParam().File);
    TPersistenceManager M(Path);
    TComponent* Out = nullptr;
    EXPECT_ERROR(M.GetObject(QString::fromUtf8(GetParam().Section), Out), EReadError,
                 QString::fromUtf8(GetParam().Message));
    // An exception must leave the null pointer alone, so a caller has nothing to free after it.
    EXPECT_EQ(Out, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PersistenceManagerStreamError,
    testing::Values(
        TStreamErrorCase{"UnregisteredClass",
                         Section("TheReport", {"object QuickRepTmpl: TQuickRep", "  object X: TNoSuchBand", "  end", "end"}),
                         "TheReport", "TheReport, line 4: class 'TNoSuchBand' is not registered"},
        // Line 1 start, 2 name, 3-4 the report, 5 end; the query's end
        // marker is missing, so its section runs into the grid's.
        TStreamErrorCase{"MissingEndMarker",
                         Section("TheReport", {"object A: TQuickRep", "end"}) + Start + "\r\nTheQuery\r\nobject Q: TQuery\r\nend\r\n"
                             + Section("TheGridHeader", {"object G: TQRPrintableGrid", "end"}),
                         "TheQuery", "TheQuery, line 10: end of text expected"},
        // A name looked up with comma below finds the cedilla form held.
        TStreamErrorCase{"CedillaName", Section("Summ\xBA", {"object A: TQuickRep", "  Left 5", "end"}),
                         "Summ\u0219", "Summ\u015F, line 4: '=' expected"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

TEST_F(PersistenceManager, DisposedWithoutCloseWritesNothing)
{
    const QByteArray Before = "junk\r\n" + Section("A", {"1"});
    WriteAll(Path, Before);
    {
        TPersistenceManager M(Path);
        // The new section exists only in memory until Close, so leaving the scope drops it and the
        // junk line stays too.
        M.PutObject(QStringLiteral("B"), TGenericComponent(QStringLiteral("TEdit")));
    }
    EXPECT_EQ(ReadAll(Path), Before);
}

TEST_F(PersistenceManager, FailedSaveLeavesTheOldFileWhole)
{
    const QByteArray Before = Section("TheReport", {"object A: TQuickRep", "end"});
    WriteAll(Path, Before);
    TPersistenceManager M(Path);
    // The string of 5000 characters makes the new file much larger than the 1024 bytes allowed
    // below, while the old file stays under the limit.
    TGenericComponent Big(QStringLiteral("TEdit"));
    Big.StreamExtras().push_back(
        TStreamExtra{QString(), TStreamProperty{QStringLiteral("Text"), TStreamValue::String(QString(5000, 'x')), 0}});
    M.PutObject(QStringLiteral("TheQuery"), Big);
    // Writes beyond 1 KB fail (root is not stopped by permissions, a file size limit stops everyone).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit Saved{};
    getrlimit(RLIMIT_FSIZE, &Saved);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft limit again afterwards.
    rlimit Small = Saved;
    Small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    // The message is stored and checked later, because the limit holds for the whole process and
    // has to be lifted before anything else is written.
    QString Message;
    try {
        M.Close();
    } catch (const EInOutError& E) {
        Message = E.Message();
    }
    setrlimit(RLIMIT_FSIZE, &Saved);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG, whose text this is, instead
    // of ending the process.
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

// Reads a full form, streams the component under a second name and expects the same bytes. Copy is
// the section that tests the writer; TheReport is not put again, so its lines come out as they
// were read.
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
    // SectionText gives the lines without markers or name. The comparison is byte for byte, so the
    // writer must also repeat the indents, the code page letters, and the empty line and the +
    // split of the long SQL string.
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
    // An empty or misplaced data folder would let the loop pass without testing anything.
    ASSERT_FALSE(Files.isEmpty());
    for (const QString& Name : Files) {
        SCOPED_TRACE(Name.toStdString());
        // QFile::copy does not overwrite, so the file of the round before has to go first.
        QFile::remove(Path);
        ASSERT_TRUE(QFile::copy(Data.filePath(Name), Path));
        // The copy takes over the permissions of its source, which may be read-only, and Close has
        // to write to it.
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner);
        ObjectHolderArray Held;
        {
            TPersistenceManager M(Path);
            for (const ObjectHolder& H : M.Holders()) {
                TComponent* C = nullptr;
                // A section that cannot be parsed is acceptable here; an exception of another type
                // fails the test. C then is still null, and deleting null does nothing.
                try {
                    M.GetObject(H.Name, C);
                } catch (const EReadError&) {
                }
                delete C;
            }
            M.Close();
            // Taken after Close, as what the written file should hold, and copied out before the
            // manager goes.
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
