// Queries, tables and fields read from and written to component texts.
#include "support/DbFixture.h"
#include "support/ExpectError.h"

#include "platform/components/Exception.h"
#include "platform/components/TClassRegistry.h"
#include "platform/components/TComponentStream.h"
#include "platform/components/TTextForm.h"
#include "platform/db/TDbClasses.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"

#include <QDir>
#include <QFile>

namespace {

// Component texts are turned into objects, checked, in several tests run against the fixture's
// database, and written back to be compared with the text they came from. RegisterDbClasses is
// called before each read, so that the class names in a text can be resolved. Refused values are
// expected as read errors with their exact message. The last test does the same round trip on
// object trees taken from a folder of form files, and is skipped where that folder is absent.
const char* const QueryText = "object TheQuery: TQuery\n"
                              "  DatabaseName = 'CustomRepDB'\n"
                              "  SQL.Strings = (\n"
                              "    'SELECT DISTINCT '\n"
                              "    '   Clienti.Nume AS Nume'\n"
                              "    'From '\n"
                              "    '   \"Clienti.DB\" Clienti'\n"
                              "    'WHERE '\n"
                              "    '(Clienti.Oras = :Oras)')\n"
                              "  Left = 16\n"
                              "  Top = 16\n"
                              "  ParamData = <\n"
                              "    item\n"
                              "      DataType = ftString\n"
                              "      Name = 'Oras'\n"
                              "      ParamType = ptInput\n"
                              "      Value = 'Ia\xbai'\n" // Windows-1250
                              "    end>\n"
                              "end\n";

using Streaming = DbFixture;

TEST_F(Streaming, QueryReadsItsStatementAndTypedParameters)
{
    RegisterDbClasses();
    // The caller owns the component that comes back. The cast below only looks at it as a query,
    // and gives null if the text produced another class.
    std::unique_ptr<TComponent> C(TComponentStream::TextToComponent(QByteArray(QueryText)));
    auto* Q = dynamic_cast<TQuery*>(C.get());
    ASSERT_NE(Q, nullptr);
    EXPECT_EQ(Q->Name(), "TheQuery");
    EXPECT_EQ(Q->SQL().size(), 6);
    ASSERT_EQ(Q->Params().Count(), 1);
    EXPECT_EQ(Q->Params()[0].DataType(), ftString);
    EXPECT_EQ(Q->Params()[0].ParamType(), ptInput);
    // Opened and closed before the text is written, so the comparison at the end also shows that
    // running the query leaves its stored properties as they were.
    Q->Open();
    // The hex escape in the text ends before the i, which is no hex digit, so the value is the
    // byte BA between "Ia" and "i". In Windows-1250 that byte is ş, and the row is found only if
    // the parameter was decoded to "Iaşi".
    EXPECT_EQ(Rows(*Q), QStringList({"Ştefan SRL"}));
    Q->Close();
    // Written back as it was read (Left and Top kept where they came).
    EXPECT_EQ(TComponentStream::ComponentToText(*Q).replace("\r\n", "\n"), QByteArray(QueryText));
}

// A date-kind parameter value ("<days since 30/12/1899>d") reads back as
// the parameter's type: a time as a time of day (midnight included), a date
// as a date (30/12/1899 included); the query opens with it and writes it
// back as it was.
struct TDateParamCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Title;
    const char* DataType;
    // Pasted into the text unquoted, as the form writes it, for example 45352d.
    const char* Value;
    QVariant Expected;
};

// Lets a failure report show the title instead of the raw bytes of the case.
std::ostream& operator<<(std::ostream& Out, const TDateParamCase& C) { return Out << C.Title; }

class DateParam : public DbFixture, public testing::WithParamInterface<TDateParamCase> {};

TEST_P(DateParam, RoundTripsAsItsTypeAndOpens)
{
    RegisterDbClasses();
    const TDateParamCase& C = GetParam();
    const QByteArray Text = QByteArray("object Q: TQuery\n"
                                       "  DatabaseName = 'CustomRepDB'\n"
                                       "  SQL.Strings = (\n"
                                       "    'SELECT COUNT(*) AS N FROM Clienti WHERE :P IS NOT NULL')\n"
                                       "  ParamData = <\n"
                                       "    item\n"
                                       "      DataType = ")
                            + C.DataType + "\n      Name = 'P'\n      ParamType = ptInput\n      Value = " + C.Value
                            + "\n    end>\nend\n";
    std::unique_ptr<TComponent> Read(TComponentStream::TextToComponent(Text));
    auto* Q = dynamic_cast<TQuery*>(Read.get());
    ASSERT_NE(Q, nullptr);
    ASSERT_EQ(Q->Params().Count(), 1);
    EXPECT_EQ(Q->Params()[0].Value(), C.Expected);
    // The written text is compared before the open, so it reflects what the reading alone has
    // stored.
    EXPECT_EQ(TComponentStream::ComponentToText(*Q).replace("\r\n", "\n"), Text);
    Q->Open();
    // The condition does not depend on the row: a parameter that arrives with a value lets all 5
    // records through, while one that arrives as null would give a count of 0.
    EXPECT_EQ(Q->FieldByName("N")->AsInteger(), 5);
    Q->Close();
}

// The same 0d stands for midnight or for 30/12/1899, depending on the data type. In 45352.75d the
// whole part is the day, 1 March 2024, and 0.75 of 24 hours is 18:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateParam,
    testing::Values(
        TDateParamCase{"TimeMidnight", "ftTime", "0d", QVariant(QTime(0, 0))},
        TDateParamCase{"TimeNoon", "ftTime", "0.5d", QVariant(QTime(12, 0))},
        TDateParamCase{"DateOfDayZero", "ftDate", "0d", QVariant(QDate(1899, 12, 30))},
        TDateParamCase{"Date", "ftDate", "45352d", QVariant(QDate(2024, 3, 1))},
        TDateParamCase{"DateTime", "ftDateTime", "45352.75d", QVariant(QDateTime(QDate(2024, 3, 1), QTime(18, 0)))}),
    [](const auto& Info) { return std::string(Info.param.Title); });

// A parameter item value that its property cannot hold is refused, naming
// the parameters and their line.
struct TBadParamCase {
    const char* Title;
    // Each line needs its own line end, because the closing "end>" is appended directly after it.
    const char* Item; // the item's lines after "item"
    const char* Message;
};

std::ostream& operator<<(std::ostream& Out, const TBadParamCase& C) { return Out << C.Title; }

// Needs no database, since the read fails before a query could be opened.
class BadParamItem : public testing::TestWithParam<TBadParamCase> {};

TEST_P(BadParamItem, IsRefusedWithTheProperty)
{
    RegisterDbClasses();
    const QByteArray Text = QByteArray("object Q: TQuery\n  ParamData = <\n    item\n") + GetParam().Item + "    end>\nend\n";
    // The delete frees the component in case the read succeeds after all; when it throws as
    // expected, there is nothing to free.
    EXPECT_ERROR(delete TComponentStream::TextToComponent(Text), EReadError, GetParam().Message);
}

// The type list has 26 names, numbered 0 to 25, so 99 and -1 fall outside their enumerations. Day
// -693593 is 01/01/0001, which makes -693594 the first day too early, and 1E300 lies far past the
// year 9999.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadParamItem,
    testing::Values(
        TBadParamCase{"DataTypePastTheLast", "      DataType = 99\n",
                      "Line 2: invalid value for property 'ParamData': one of ftUnknown, ftString, ftSmallint, "
                      "ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftBytes, "
                      "ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, "
                      "ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint expected"},
        TBadParamCase{"ParamTypeNegative", "      ParamType = -1\n",
                      "Line 2: invalid value for property 'ParamData': one of ptUnknown, ptInput, ptOutput, "
                      "ptInputOutput, ptResult expected"},
        TBadParamCase{"ParamTypeUnknownName", "      ParamType = ptInOut\n",
                      "Line 2: invalid value for property 'ParamData': one of ptUnknown, ptInput, ptOutput, "
                      "ptInputOutput, ptResult expected"},
        TBadParamCase{"DateBeyondYear9999", "      DataType = ftDate\n      Value = 1E300d\n",
                      "Line 2: invalid value for property 'ParamData': a date from 01/01/0001 to 31/12/9999 expected"},
        TBadParamCase{"DateBeforeYear1", "      DataType = ftDateTime\n      Value = -693594d\n",
                      "Line 2: invalid value for property 'ParamData': a date from 01/01/0001 to 31/12/9999 expected"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

TEST_F(Streaming, TableWithStoredDefinitionsAndPersistentFields)
{
    RegisterDbClasses();
    const QByteArray Text = "object TableTemplate: TTable\n"
                            "  DatabaseName = 'BuilderDB'\n"
                            "  FieldDefs = <\n"
                            "    item\n"
                            "      Name = 'ORD'\n"
                            "      DataType = ftAutoInc\n"
                            "    end\n"
                            "    item\n"
                            "      Name = 'FieldStr'\n"
                            "      DataType = ftString\n"
                            "      Size = 50\n"
                            "    end>\n"
                            "  IndexDefs = <\n"
                            "    item\n"
                            "      Name = 'TableTemplateIndex1'\n"
                            "      Fields = 'ORD'\n"
                            "      Options = [ixPrimary, ixUnique]\n"
                            "    end\n"
                            "    item\n"
                            "      Name = 'Cols'\n"
                            "      Fields = 'FieldStr'\n"
                            "      Options = [ixUnique, ixCaseInsensitive]\n"
                            "    end>\n"
                            "  IndexFieldNames = 'FieldStr'\n"
                            "  StoreDefs = True\n"
                            "  TableName = 'KVL_CST_TPL.DB'\n"
                            "  object TableTemplateORD: TAutoIncField\n"
                            "    FieldName = 'ORD'\n"
                            "    ReadOnly = True\n"
                            "  end\n"
                            "  object TableTemplateFieldStr: TStringField\n"
                            "    FieldName = 'FieldStr'\n"
                            "    Size = 50\n"
                            "  end\n"
                            "end\n";
    std::unique_ptr<TComponent> C(TComponentStream::TextToComponent(Text));
    auto* T = dynamic_cast<TTable*>(C.get());
    ASSERT_NE(T, nullptr);
    ASSERT_EQ(T->FieldDefs().Count(), 2);
    // Items counts from 0, so this is the index Cols, whose two options decide the outcome of the
    // second append below.
    EXPECT_EQ(T->IndexDefs().Items(1).Options, ixUnique | ixCaseInsensitive);
    // The table is not open yet: the two fields come from the nested objects in the text, not from
    // a file.
    EXPECT_EQ(T->FieldCount(), 2);
    // The table has to be created from its stored definitions before it can be opened.
    T->CreateTable();
    T->Open();
    // The null leaves the number in ORD to the auto-increment field.
    T->AppendRecord({QVariant(), "Clienti.Nume"});
    // The text differs from the first record in case alone, so it is the unique, case-insensitive
    // index Cols that refuses it.
    EXPECT_THROW(T->AppendRecord({QVariant(), "clienti.NUME"}), EDatabaseError);
    // The open must use the field object read from the text and not make a second one, so both
    // lookups, by field name and by component name, give the same pointer.
    EXPECT_EQ(T->FieldByName("FieldStr"), C->FindComponent("TableTemplateFieldStr"));
    T->Close();
    EXPECT_EQ(TComponentStream::ComponentToText(*T).replace("\r\n", "\n"), Text);
}

} // namespace

namespace {

// Gives the first of the two folders that exists, or a null string when neither does, which the
// test takes as its sign to skip.
QString CorpusDir()
{
    for (const QString& D : {QStringLiteral(CALVORO_SOURCE_DIR "/../shared/corpus/dfm"), QStringLiteral("/work/shared/corpus/dfm")})
        if (QDir(D).exists())
            return D;
    return QString();
}

const QStringList DbClassNames = {"TQuery", "TTable", "TDataSource", "TDatabase"};

// Walks the tree depth first, a parent before its children, and also looks inside objects that
// match. The pointers lead into the tree itself, so it must stay alive and unchanged while the
// list is in use.
void CollectDbObjects(const TStreamObject& AObject, std::vector<const TStreamObject*>& AOut)
{
    if (DbClassNames.contains(AObject.ClassName))
        AOut.push_back(&AObject);
    for (const TStreamObject& C : AObject.Children)
        CollectDbObjects(C, AOut);
}

// Every query, table, data source and database of the real forms reads into
// our classes and writes back the same properties and fields.
TEST(StreamingCorpus, DataComponentsOfRealFormsWriteBackAsTheyWere)
{
    const QString Dir = CorpusDir();
    if (Dir.isEmpty())
        GTEST_SKIP() << "the corpus of real form files is not present";
    RegisterDbClasses();
    // Counts the objects really compared, so that a folder without usable forms fails at the end
    // instead of passing with nothing checked.
    int Seen = 0;
    QDir Root(Dir);
    // Forms are looked for exactly one level down, in the direct subfolders.
    for (const QString& Sub : Root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& Name : QDir(Root.filePath(Sub)).entryList({"*.dfm"}, QDir::Files)) {
            QFile F(Root.filePath(Sub + "/" + Name));
            ASSERT_TRUE(F.open(QIODevice::ReadOnly));
            TStreamObject Tree;
            try {
                Tree = TTextForm::Read(F.readAll());
            } catch (const Exception&) {
                continue; // the text form's own tests cover the files
            }
            std::vector<const TStreamObject*> Objects;
            CollectDbObjects(Tree, Objects);
            for (const TStreamObject* O : Objects) {
                SCOPED_TRACE((Name + ": " + O->Name).toStdString());
                bool Known = true;
                // The checks run in this order so that a class that is not registered stops the
                // chain before its Generic flag is read. One unknown or generic child is enough to
                // leave the whole object out.
                for (const TStreamObject& C : O->Children)
                    Known = Known && FindClass(C.ClassName) && !FindClass(C.ClassName)->Generic;
                if (!Known)
                    continue; // a field kind we do not model
                std::unique_ptr<TComponent> C(TComponentStream::FromObject(*O));
                ASSERT_NE(C, nullptr);
                const TStreamObject Back = TComponentStream::ToObject(*C);
                // Both trees go through the same writer, so the comparison is about properties and
                // children and not about how the file was laid out.
                EXPECT_EQ(QString::fromLatin1(TTextForm::Write(Back)), QString::fromLatin1(TTextForm::Write(*O)));
                ++Seen;
            }
        }
    EXPECT_GT(Seen, 0);
}

} // namespace
