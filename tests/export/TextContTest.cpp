#include "export/TTextCont.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TAddition {
    long double X, Y;
    const char* Text;
};

struct TCollectCase {
    const char* Name;
    std::vector<TAddition> Additions;
    // Rows in row order, each the cells' texts from left to right joined by " ".
    QStringList Rows;
    std::vector<int> Kinds; // per row, after Classify
};

void PrintTo(const TCollectCase& C, std::ostream* Os) { *Os << C.Name; }

// The rows as "A B" strings; checks the links on the way: PrevRow mirrors
// NextRow, only first cells carry row links, cells ascend in X and every cell
// of a row has the row's kind.
QStringList Walk(const TTextCont& Cont, std::vector<int>* Kinds)
{
    QStringList Rows;
    const TTextRec* Prev = nullptr;
    for (const TTextRec* Row = Cont.First(); Row; Row = Row->NextRow) {
        EXPECT_EQ(Row->PrevRow, Prev) << "row " << Rows.size();
        QStringList Cells;
        for (const TTextRec* Cell = Row; Cell; Cell = Cell->NextCell) {
            Cells << Cell->Text;
            EXPECT_EQ(Cell->Kind, Row->Kind);
            if (Cell != Row) {
                EXPECT_EQ(Cell->NextRow, nullptr);
                EXPECT_EQ(Cell->PrevRow, nullptr);
            }
            if (Cell->NextCell) {
                EXPECT_LE(Cell->X, Cell->NextCell->X);
            }
        }
        Rows << Cells.join(u' ');
        if (Kinds)
            Kinds->push_back(Row->Kind);
        Prev = Row;
    }
    return Rows;
}

class TextContCollect : public testing::TestWithParam<TCollectCase> {};

TEST_P(TextContCollect, FilesTextsIntoRowsAndCells)
{
    const TCollectCase& C = GetParam();
    TTextCont Cont;
    for (const TAddition& A : C.Additions)
        Cont.Add(A.X, A.Y, QString::fromUtf8(A.Text));
    Cont.Classify();
    std::vector<int> Kinds;
    EXPECT_EQ(Walk(Cont, &Kinds), C.Rows);
    EXPECT_EQ(Kinds, C.Kinds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextContCollect,
    testing::Values(
        TCollectCase{"ExactlyOneAndAHalfApartShareARow", {{0, 0, "A"}, {5, 1.5L, "B"}}, {"A B"}, {1}},
        // Also below: the tolerance holds both ways.
        TCollectCase{"ExactlyOneAndAHalfAboveSharesARow", {{0, 10, "A"}, {5, 8.5L, "B"}}, {"A B"}, {1}},
        TCollectCase{"ALittleMoreThanOneAndAHalfMakesTwoRows", {{0, 0, "A"}, {5, 1.5001L, "B"}}, {"A", "B"}, {0, 0}},
        TCollectCase{"RightToLeftArrivalWrittenLeftToRight", {{30, 0, "C"}, {20, 0, "B"}, {10, 0, "A"}}, {"A B C"}, {1}},
        // Y 1.4 is within 1.5 of the row at 0 and of the closer row at 2.
        TCollectCase{"TextNearTwoRowsJoinsTheEarlier", {{0, 0, "A"}, {0, 2, "B"}, {5, 1.4L, "C"}}, {"A C", "B"}, {1, 0}},
        TCollectCase{"LaterRowWithSmallerYStaysAfter", {{0, 10, "A"}, {0, 5, "B"}, {0, 0, "C"}}, {"A", "B", "C"}, {0, 0, 0}},
        // B heads the row at Y 1; C at Y 2.4 is 1.4 from it (2.4 from A's 0).
        TCollectCase{"NewFirstCellSetsTheRowsY", {{10, 0, "A"}, {5, 1, "B"}, {20, 2.4L, "C"}}, {"B A C"}, {1}},
        // The middle row gets a new head: both neighbours' links follow it.
        TCollectCase{"NewFirstCellTakesOverTheRowLinks",
                     {{0, 0, "A"}, {10, 5, "C"}, {0, 10, "D"}, {5, 5, "B"}, {20, 5, "E"}, {5, 10, "F"}},
                     {"A", "B C E", "D F"}, {0, 1, 2}},
        TCollectCase{"NewFirstCellOfTheFirstRowBecomesFirst", {{10, 0, "B"}, {0, 5, "C"}, {5, 0, "A"}}, {"A B", "C"}, {1, 0}},
        TCollectCase{"SameXAsTheFirstCellLandsSecond", {{10, 0, "A"}, {20, 0, "C"}, {10, 0, "B"}}, {"A B C"}, {1}},
        TCollectCase{"SameXAsTheThirdCellLandsBeforeIt",
                     {{10, 0, "A"}, {20, 0, "B"}, {30, 0, "D"}, {30, 0, "C"}}, {"A B C D"}, {1}},
        TCollectCase{"KindsForRowsOfOneThreeThreeOneTwoCells",
                     {{0, 0, "A"}, {0, 3, "B"}, {5, 3, "C"}, {9, 3, "D"}, {0, 6, "E"}, {5, 6, "F"}, {9, 6, "G"},
                      {0, 9, "H"}, {0, 12, "I"}, {5, 12, "J"}},
                     {"A", "B C D", "E F G", "H", "I J"}, {0, 1, 2, 0, 1}},
        TCollectCase{"FirstRowOfTwoCellsIsAFirstTableRow", {{0, 0, "A"}, {5, 0, "B"}, {0, 3, "C"}, {5, 3, "D"}}, {"A B", "C D"}, {1, 2}},
        TCollectCase{"NothingAddedNoRows", {}, {}, {}}),
    [](const testing::TestParamInfo<TCollectCase>& I) { return std::string(I.param.Name); });

TEST(TextCont, ClearLeavesNothingAndTheNextAddStartsAFirstRow)
{
    TTextCont Cont;
    Cont.Add(0, 0, QStringLiteral("A"));
    Cont.Add(5, 0, QStringLiteral("B"));
    Cont.Add(0, 5, QStringLiteral("C"));
    Cont.Classify();
    Cont.Clear();
    EXPECT_EQ(Cont.First(), nullptr);

    // Level with the old first row: had any cell survived, D would join it.
    Cont.Add(10, 0, QStringLiteral("D"));
    ASSERT_NE(Cont.First(), nullptr);
    EXPECT_EQ(Cont.First()->Kind, 0);
    std::vector<int> Kinds;
    EXPECT_EQ(Walk(Cont, &Kinds), QStringList{QStringLiteral("D")});
}

TEST(TextCont, KeepsTheTextAndPositionAsReceived)
{
    TTextCont Cont;
    const long double X = 12.345678901234567890L, Y = 0.1L;
    Cont.Add(X, Y, QStringLiteral("  ăâîșț ş ţ; <b>  "));
    ASSERT_NE(Cont.First(), nullptr);
    EXPECT_EQ(Cont.First()->X, X);
    EXPECT_EQ(Cont.First()->Y, Y);
    EXPECT_EQ(Cont.First()->Text, QStringLiteral("  ăâîșț ş ţ; <b>  "));
}

} // namespace
