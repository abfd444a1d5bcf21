/*
 * Checks how the arguments of a headless run are turned into a THeadlessOptions, and which message
 * is raised when they do not fit together. Good command lines are parsed once and their fields
 * compared, including the defaults of options left out. Bad ones come from a table that pairs a
 * command line with its message.
 */
#include "runner/THeadlessOptions.h"

#include "platform/components/Exception.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

namespace {

// Cuts at blanks and drops empty pieces, so a case here cannot hold an argument that is empty or
// has a blank inside.
QStringList Split(const char* Text)
{
    return QString::fromUtf8(Text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(HeadlessOptions, ReadsAFullRun)
{
    // Only the first '=' separates name from value, so B=x=y gives B the value "x=y". A is given
    // twice to show that a repeated parameter is allowed, unlike a repeated -o.
    const THeadlessOptions O = THeadlessOptions::Parse(
        Split("r.rpt --data /d -p A=1 -p B=x=y -p A=2 -o out.pdf --landscape --no-write-back --timeout 30"));
    EXPECT_EQ(O.DefinitionFile, QStringLiteral("r.rpt"));
    EXPECT_EQ(O.DataDir, QStringLiteral("/d"));
    EXPECT_EQ(O.OutputFile, QStringLiteral("out.pdf"));
    // Landscape is 1; the print run below shows -1 when neither orientation is given.
    EXPECT_EQ(O.Orientation, 1);
    EXPECT_FALSE(O.WriteBack);
    EXPECT_FALSE(O.Print);
    EXPECT_EQ(O.Timeout, 30);
    QString V;
    ASSERT_TRUE(O.FindParam(QStringLiteral("A"), V));
    EXPECT_EQ(V, QStringLiteral("2")); // the last one given
    ASSERT_TRUE(O.FindParam(QStringLiteral("B"), V));
    EXPECT_EQ(V, QStringLiteral("x=y"));
    // Names are compared with their case, so "a" does not find A.
    EXPECT_FALSE(O.FindParam(QStringLiteral("a"), V));
}

TEST(HeadlessOptions, ReadsAPrintRun)
{
    // The definition file stands between the options here, which shows that its place among them
    // is free.
    const THeadlessOptions O =
        THeadlessOptions::Parse(Split("--print --printer PDF --copies 3 r.rpt --data d -p E="));
    EXPECT_TRUE(O.Print);
    EXPECT_EQ(O.PrinterName, QStringLiteral("PDF"));
    EXPECT_EQ(O.Copies, 3);
    EXPECT_EQ(O.Orientation, -1);
    EXPECT_TRUE(O.WriteBack);
    EXPECT_EQ(O.Timeout, 0); // the setting's
    // The starting text proves that FindParam overwrites V even when the value is empty, so an
    // empty value can be told from a missing parameter.
    QString V = QStringLiteral("unset");
    ASSERT_TRUE(O.FindParam(QStringLiteral("E"), V));
    EXPECT_EQ(V, QString()); // an empty value is a value
}

struct TBadCase {
    const char* Args;
    const char* Message;
};

class HeadlessOptionsBad : public ::testing::TestWithParam<TBadCase> {};

// Parse must raise by itself: options that contradict each other or lack something never come back
// as an object.
TEST_P(HeadlessOptionsBad, NamesWhatIsWrong)
{
    EXPECT_ERROR(THeadlessOptions::Parse(Split(GetParam().Args)), Exception, QString::fromUtf8(GetParam().Message));
}

// Where a line breaks more than one rule, its message also fixes which check comes first:
// --preview with --print is answered by the preview rule. No name generator is given, so the tests
// are numbered by position and a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessOptionsBad,
    ::testing::Values(TBadCase{"--data d -o x.csv", "no definition file given"},
                      TBadCase{"r.rpt -o x.csv", "no data directory given (--data DIR)"},
                      TBadCase{"r.rpt --data d", "no output given (-o OUT, --print or --preview)"},
                      // The window is the output: a file or a printer beside it is refused.
                      TBadCase{"r.rpt --data d --preview -o x.csv",
                               "--preview shows the report in a window: give it without -o OUT or --print"},
                      TBadCase{"r.rpt --data d --preview --print",
                               "--preview shows the report in a window: give it without -o OUT or --print"},
                      TBadCase{"r.rpt --data d --preview --copies 2", "--printer and --copies go with --print"},
                      TBadCase{"r.rpt --data d -o x.csv --print", "give either -o OUT or --print, not both"},
                      TBadCase{"r.rpt --data d -o x.csv -o y.csv", "-o given twice"},
                      TBadCase{"r.rpt --data d -o x.csv --copies 2", "--printer and --copies go with --print"},
                      TBadCase{"r.rpt --data d --print --copies 0", "--copies takes a number from 1 to 999, not '0'"},
                      TBadCase{"r.rpt --data d -o x.csv -p NOEQUALS", "-p takes NAME=VALUE, not 'NOEQUALS'"},
                      TBadCase{"r.rpt --data d -o x.csv -p =v", "-p takes NAME=VALUE, not '=v'"},
                      TBadCase{"r.rpt --data d -o x.csv --portrait --landscape",
                               "give either --portrait or --landscape, not both"},
                      TBadCase{"r.rpt --data d -o x.csv --fast", "unknown option '--fast'"},
                      TBadCase{"r.rpt s.rpt --data d -o x.csv", "one definition file only ('r.rpt' and 's.rpt')"},
                      TBadCase{"r.rpt --data", "--data needs a value"},
                      TBadCase{"r.rpt --data d -o x.csv --timeout 0", "--timeout takes a number of seconds, not '0'"},
                      TBadCase{"r.rpt --data d -o x.csv --timeout soon", "--timeout takes a number of seconds, not 'soon'"}));

} // namespace
