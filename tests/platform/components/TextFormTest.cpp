// The component text form: every value kind both ways, the line breaking of
// long strings and binary data, the older forms the reader accepts, and the
// reader's errors.
#include "platform/components/Exception.h"
#include "platform/components/TCodePage.h"
#include "platform/components/TTextForm.h"

#include "support/ExpectError.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <locale>

namespace {

// Checks that TTextForm turns component trees into text and back. The rows of ValueCases feed one
// parameterised test, which wraps each value as property P of an object A, once as a tree and once
// as text, and compares them in the directions the row allows. Separate tests cover locales, code
// pages, nesting, error messages and stored fuzz inputs. Two tests change global state, the
// current code page and the default locales, and put it back because the expected bytes of the
// other tests depend on it.
enum TWay { Both, WriteOnly, ReadOnly };

struct TValueCase {
    // Also becomes the suffix of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* Title;
    TStreamValue Value;
    QByteArray Text; // what follows "  P = " up to the property's line end
    // WriteOnly is for text that reads back as another kind of value, ReadOnly for forms the
    // reader accepts but the writer does not produce.
    TWay Way = Both;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& Out, const TValueCase& C) { return Out << C.Title; }

// Extended, the default kind, has no suffix in the text, while Single, Currency and Date end in s,
// c and d.
TStreamValue Float(double V, TValueKind K = TValueKind::Extended) { return TStreamValue::FloatValue(V, K); }
TStreamValue Str(const QString& S) { return TStreamValue::String(S); }
TStreamValue Bytes(int N)
{
    QByteArray B;
    for (int I = 0; I < N; ++I)
        B.append(char(I * 7 + 1));
    return TStreamValue::BinaryData(B);
}
// Covers the bytes from From up to but not including To. This works because a shorter Bytes is
// always the start of a longer one: Hex(32, 40) is the second line of Bytes(40) and begins with
// E1, as 32 * 7 + 1 = 225.
QByteArray Hex(int From, int To)
{
    return Bytes(To).Bytes.mid(From).toHex().toUpper();
}
// Without an index the item is written as "item", with index 2 as "item [2]".
TStreamItem Item(std::vector<TStreamProperty> Props, std::optional<qint64> Index = std::nullopt)
{
    TStreamItem I;
    I.Index = Index;
    I.Properties = std::move(Props);
    return I;
}

// Only the first line of the value gets its indent here; a value that spans lines must bring the
// indents of the others itself.
QByteArray ObjectText(const QByteArray& Value) { return "object A: TX\r\n  P = " + Value + "\r\nend\r\n"; }

TStreamObject ObjectWith(const TStreamValue& V)
{
    TStreamObject O;
    O.Name = QStringLiteral("A");
    O.ClassName = QStringLiteral("TX");
    O.Properties.push_back(TStreamProperty{QStringLiteral("P"), V, 0});
    return O;
}

// Exactly the longest string that stays on the property's line; one more character forces a break.
const QString A64(64, QLatin1Char('a'));

// Letters of the code page are expected as single bytes and others as # codes. In "São" the ã has
// code 227, yet byte E3, also 227, is ă in code page 1250, so a raw byte would read back as the
// wrong letter. The byte literals are split because a hex escape would otherwise swallow a
// following letter such as the a of "ar". The Int64 row is 2^53 + 1, which a double cannot hold,
// so a detour through floating point would show.
std::vector<TValueCase> ValueCases()
{
    // Rows near a limit come in pairs. A string of 64 characters stays on the line; with 65 it
    // moves to the next line and is cut into 64 + 1, joined by " +". With 63 letters and #39 the
    // first piece is full, so 'b' goes on to a second. Binary data of 31 bytes stays inside the
    // braces on one line, while 32 bytes start a new line and 40 are cut into 32 + 8. A long
    // string in a list adds its own break to the list's, hence the empty line there.
    return {
        {"Zero", TStreamValue::Integer(0), "0"},
        {"NegativeInteger", TStreamValue::Integer(-7), "-7"},
        {"Int64", TStreamValue::Integer(9007199254740993LL), "9007199254740993"},
        {"HexInteger", TStreamValue::Integer(255), "$FF", ReadOnly},
        {"Float", Float(1.5), "1.5"},
        {"NegativeFloat", Float(-0.25), "-0.25"},
        {"FifteenDigits", Float(58.2083333333333), "58.2083333333333"},
        // A float with a whole value is written without decimals; it reads back as an integer.
        {"WholeFloat", Float(127), "127", WriteOnly},
        {"OlderFixedForm", Float(127), "127.000000000000000000", ReadOnly},
        {"OlderExponent", Float(1.5e20), "1.5E+020", ReadOnly},
        {"SmallFloat", Float(1e-5), "1E-5"},
        {"SmallPlain", Float(0.0001), "0.0001"},
        {"LargeFloat", Float(1.5e20), "1.5E20"},
        {"Single", Float(0.1, TValueKind::Single), "0.1s"},
        {"Currency", Float(12.34, TValueKind::Currency), "12.34c"},
        {"WholeCurrency", Float(12, TValueKind::Currency), "12c"},
        {"Date", Float(36892.4147108796, TValueKind::Date), "36892.4147108796d"},
        {"True", TStreamValue::Ident(QStringLiteral("True")), "True"},
        {"Nil", TStreamValue::Ident(QStringLiteral("nil")), "nil"},
        {"DottedReference", TStreamValue::Ident(QStringLiteral("DataModule1.Table1")), "DataModule1.Table1"},
        {"EmptySet", TStreamValue::SetOf({}), "[]"},
        {"Set", TStreamValue::SetOf({QStringLiteral("fsBold"), QStringLiteral("fsItalic")}), "[fsBold, fsItalic]"},
        {"EmptyString", Str(QString()), "''"},
        {"String", Str(QStringLiteral("Pag. ")), "'Pag. '"},
        {"Apostrophe", Str(QStringLiteral("Don't")), "'Don'#39't'"},
        {"OnlyApostrophe", Str(QStringLiteral("'")), "#39"},
        {"DoubledApostrophe", Str(QStringLiteral("Don't")), "'Don''t'", ReadOnly},
        {"ControlCharacters", Str(QStringLiteral("a\r\nb\tc")), "'a'#13#10'b'#9'c'"},
        {"CodePageLetters", Str(QString::fromUtf8("Ştefan ţară")), "'\xAA" "tefan \xFE" "ar\xE3'"},
        {"NotInCodePage", Str(QString::fromUtf8("São")), "'S'#227'o'"},
        {"WideString", Str(QString::fromUtf8("Ω=1")), "#937'=1'"},
        {"SixtyFourOnTheLine", Str(A64), "'" + A64.toLatin1() + "'"},
        {"SixtyFiveOnTheNext", Str(A64 + QLatin1Char('b')), "\r\n    '" + A64.toLatin1() + "' +\r\n    'b'"},
        // A # code counts as one character of the line.
        {"CodeCountsOne", Str(QString(63, QLatin1Char('a')) + QStringLiteral("'b")),
         "\r\n    '" + QByteArray(63, 'a') + "'#39 +\r\n    'b'"},
        {"LongStringLf", Str(QStringLiteral("abcd")), "\n    'ab' +\n    'cd'", ReadOnly},
        {"EmptyList", TStreamValue::ListOf({}), "()"},
        {"ListOfStrings", TStreamValue::ListOf({Str(QStringLiteral("SELECT *")), Str(QStringLiteral("FROM T"))}),
         "(\r\n    'SELECT *'\r\n    'FROM T')"},
        {"ListOfNumbers", TStreamValue::ListOf({Float(66.15), TStreamValue::Integer(-3)}), "(\r\n    66.15\r\n    -3)"},
        {"LongStringInList", TStreamValue::ListOf({Str(A64 + QLatin1Char('b'))}),
         "(\r\n\r\n      '" + A64.toLatin1() + "' +\r\n      'b')"},
        {"Binary31", Bytes(31), "{" + Hex(0, 31) + "}"},
        {"Binary32", Bytes(32), "{\r\n    " + Hex(0, 32) + "}"},
        {"Binary40", Bytes(40), "{\r\n    " + Hex(0, 32) + "\r\n    " + Hex(32, 40) + "}"},
        {"LowerCaseHex", TStreamValue::BinaryData(QByteArray("\xAB\x01", 2)), "{ab01}", ReadOnly},
        {"EmptyCollection", TStreamValue::CollectionOf({}), "<>"},
        {"Collection",
         TStreamValue::CollectionOf({Item({{QStringLiteral("DataType"), TStreamValue::Ident(QStringLiteral("ftDate")), 0},
                                           {QStringLiteral("Name"), Str(QStringLiteral("DataStart")), 0}}),
                                     Item({}, 2)}),
         "<\r\n    item\r\n      DataType = ftDate\r\n      Name = 'DataStart'\r\n    end\r\n    item [2]\r\n    end>"},
    };
}

class TextFormValue : public testing::TestWithParam<TValueCase> {};

TEST_P(TextFormValue, WritesAndReads)
{
    const TValueCase& C = GetParam();
    // Both directions use the same Text, so a row marked Both also proves that what is written can
    // be read.
    if (C.Way != ReadOnly) {
        EXPECT_EQ(TTextForm::Write(ObjectWith(C.Value)), ObjectText(C.Text));
    }
    if (C.Way != WriteOnly) {
        const TStreamObject O = TTextForm::Read(ObjectText(C.Text));
        // Stops the test here if the count is wrong, since the next line indexes the first
        // property.
        ASSERT_EQ(O.Properties.size(), 1u);
        // On a mismatch the value that was read is shown in its text form.
        EXPECT_TRUE(O.Properties[0].Value == C.Value) << TTextForm::ValueToText(O.Properties[0].Value).constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextFormValue, testing::ValuesIn(ValueCases()),
                         [](const auto& Info) { return std::string(Info.param.Title); });

// A numeric facet with "," as the decimal separator, as a Romanian desktop has.
struct TCommaNumpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(TextForm, FloatsUseAPointWhateverTheLocale)
{
    // Swapping one facet into the classic locale needs no Romanian locale installed on the
    // machine. The locale takes ownership of the facet, so the plain new is not a leak.
    const std::locale Saved = std::locale::global(std::locale(std::locale::classic(), new TCommaNumpunct));
    const QLocale SavedQt;
    // Qt keeps a default locale of its own, which the standard one does not touch, so both are
    // switched.
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    EXPECT_EQ(TTextForm::FloatToText(1852.08, TValueKind::Extended), QByteArray("1852.08"));
    // Reading must happen while the comma locales are in force; only the checks on the result can
    // wait.
    const TStreamObject O = TTextForm::Read(ObjectText("(\r\n    66.15)"));
    // Restored ahead of the ASSERT below, because a failing ASSERT leaves the function and later
    // tests would then run with the comma.
    std::locale::global(Saved);
    QLocale::setDefault(SavedQt);
    ASSERT_EQ(O.Properties.size(), 1u);
    EXPECT_DOUBLE_EQ(O.Properties[0].Value.Items.at(0).Float, 66.15);
}

TEST(TextForm, CharacterOutsideTheCodePageIsACode)
{
    // Ş, U+015E, is missing from windows-1252 and so becomes #350, while é is there as byte E9.
    ASSERT_TRUE(TCodePage::SetCurrent(QStringLiteral("windows-1252")));
    const QByteArray Text = TTextForm::Write(ObjectWith(Str(QString::fromUtf8("Ştefan é"))));
    // The table of values expects bytes of code page 1250, so that page has to be current again
    // for the tests that follow.
    ASSERT_TRUE(TCodePage::SetCurrent(QStringLiteral("1250")));
    EXPECT_EQ(Text, ObjectText("#350'tefan \xE9'"));
}

TEST(TextForm, ObjectStartsAndNesting)
{
    // Uses bare line feeds and no line end after the last "end"; the writer is expected to return
    // the same text with CR LF throughout.
    const QByteArray Text = "inherited Form1: TForm1 [2]\n"
                            "  Caption = 'X'\n"
                            "  object TQRBand\n"
                            "    inline Frame: TFrame1\n"
                            "    end\n"
                            "  end\n"
                            "end";
    const TStreamObject O = TTextForm::Read(Text);
    EXPECT_EQ(O.Start, TStreamObject::skInherited);
    EXPECT_EQ(O.Position, 2);
    ASSERT_EQ(O.Children.size(), 1u);
    // A start with a single name and no colon gives the class, and the object stays unnamed.
    EXPECT_TRUE(O.Children[0].Name.isEmpty());
    EXPECT_EQ(O.Children[0].ClassName, QStringLiteral("TQRBand"));
    EXPECT_EQ(O.Children[0].Children.at(0).Start, TStreamObject::skInline);
    EXPECT_EQ(O.Children[0].Children.at(0).Line, 4);
    EXPECT_EQ(TTextForm::Write(O), QByteArray("inherited Form1: TForm1 [2]\r\n"
                                              "  Caption = 'X'\r\n"
                                              "  object TQRBand\r\n"
                                              "    inline Frame: TFrame1\r\n"
                                              "    end\r\n"
                                              "  end\r\n"
                                              "end\r\n"));
}

struct TErrorCase {
    const char* Title;
    // The whole text as the reader gets it, not passed through ObjectText, so that a case can also
    // break the object's start or its end.
    QByteArray Text;
    const char* Message;
};

std::ostream& operator<<(std::ostream& Out, const TErrorCase& C) { return Out << C.Title; }

class TextFormError : public testing::TestWithParam<TErrorCase> {};

TEST_P(TextFormError, RaisesReadErrorWithLine)
{
    EXPECT_ERROR(TTextForm::Read(GetParam().Text), EReadError, QString::fromLatin1(GetParam().Message));
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, TextFormError,
    testing::Values(
        TErrorCase{"Empty", "", "Line 1: 'object' expected"},
        TErrorCase{"NotAnObject", "\r\n\r\nobjekt A: TX\r\nend\r\n", "Line 3: 'object' expected"},
        TErrorCase{"NoClass", "object A:\r\nend\r\n", "Line 1: class name expected"},
        TErrorCase{"NoEquals", "object A: TX\r\n  Left 5\r\nend\r\n", "Line 2: '=' expected"},
        TErrorCase{"NoValue", "object A: TX\r\n  Left =\r\n  Top = 1\r\nend\r\n", "Line 2: value expected"},
        TErrorCase{"NoEnd", "object A: TX\r\n  Left = 5\r\n", "Line 3: 'end' expected"},
        TErrorCase{"NoEndOfChild", "object A: TX\r\n  object B: TY\r\nend\r\n", "Line 4: 'end' expected"},
        TErrorCase{"UnterminatedString", "object A: TX\r\n  Caption = 'abc\r\nend\r\n", "Line 2: unterminated string"},
        TErrorCase{"PlusWithoutString", "object A: TX\r\n  Caption = 'abc' +\r\n  end\r\n", "Line 3: string expected"},
        TErrorCase{"BadSet", "object A: TX\r\n  Style = [fsBold fsItalic]\r\nend\r\n", "Line 2: ',' or ']' expected"},
        TErrorCase{"OddHex", "object A: TX\r\n  Data = {0A1}\r\nend\r\n", "Line 2: hexadecimal digit expected"},
        TErrorCase{"BadHex", "object A: TX\r\n  Data = {0G}\r\nend\r\n", "Line 2: hexadecimal digit or '}' expected"},
        TErrorCase{"OpenList", "object A: TX\r\n  Items = (\r\n    1\r\n", "Line 4: ')' expected"},
        TErrorCase{"BadItem", "object A: TX\r\n  Params = <\r\n    iten\r\n    end>\r\nend\r\n", "Line 3: 'item' or '>' expected"},
        TErrorCase{"NumberGlued", "object A: TX\r\n  Left = 12px\r\nend\r\n", "Line 2: number expected"},
        TErrorCase{"HugeCode", "object A: TX\r\n  Caption = #99999999\r\nend\r\n", "Line 2: character code out of range"},
        TErrorCase{"Trailing", "object A: TX\r\nend\r\nobject B: TX\r\nend\r\n", "Line 3: end of text expected"},
        TErrorCase{"DeepLists", "object A: TX\r\n  P = " + QByteArray(1000, '(') + "\r\nend\r\n",
                   "Line 2: values nested too deeply"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

TEST(CodePage, NamesAndUndefinedBytes)
{
    for (const char* Name : {"1250", "cp1250", "windows-1250", "Windows1250", "CP1250"})
        ASSERT_TRUE(TCodePage::Create(QString::fromLatin1(Name))) << Name;
    EXPECT_FALSE(TCodePage::Create(QStringLiteral("no-such-code-page")));
    // Used without a check for null, since the loop above has already asserted that this name
    // creates a code page.
    const auto CP = TCodePage::Create(QStringLiteral("1250"));
    // The cedilla form U+015F is the one at BA; the comma form U+0219 is a different character and
    // is not mapped to it.
    EXPECT_EQ(CP->ToUnicode(0xBA), u'\u015F'); // ş
    EXPECT_EQ(CP->FromUnicode(u'\u0219'), -1); // ș with a comma is not in the code page
    // A byte the code page leaves undefined reads and writes as itself.
    EXPECT_EQ(CP->FromUnicode(CP->ToUnicode(0x81)), 0x81);
}

// Inputs the fuzzer found worth keeping: each is refused with EReadError or
// written as a text that reads back and writes the same again.
TEST(TextForm, KeptFuzzInputs)
{
    const QDir Dir(QStringLiteral(CALVORO_TEST_DATA "/fuzz/textform"));
    const QStringList Files = Dir.entryList(QDir::Files);
    // A missing or empty folder lists no files, and the loop would then pass without testing
    // anything.
    ASSERT_FALSE(Files.isEmpty());
    for (const QString& Name : Files) {
        SCOPED_TRACE(Name.toStdString());
        QFile F(Dir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        TStreamObject O;
        // Covers only the first reading and only EReadError; another exception, or a refusal of
        // the writer's own text further down, fails the test.
        try {
            O = TTextForm::Read(F.readAll());
        } catch (const EReadError&) {
            continue;
        }
        const QByteArray Written = TTextForm::Write(O);
        // Compares two writings rather than the writing with the input, because an input may use
        // an older form: $FF comes out as 255.
        EXPECT_EQ(TTextForm::Write(TTextForm::Read(Written)), Written);
    }
}

} // namespace
