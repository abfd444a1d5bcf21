/*
 * Checks how TSpinEdit bounds typed and assigned numbers. The parameterized cases type into a
 * focused edit, read Value(), then move the focus to a second widget and read the text that
 * remains. The other test drives the edit from code and counts its Changed signals. Both pin the
 * same rule: limits that are equal bound nothing.
 */
#include "TPrintingFixture.h"

#include <QSignalSpy>

namespace {

struct TSpinCase {
    int Min, Max;
    const char* Typed;
    int ValueRead;   // Value() while the edit still has the focus
    const char* TextAfterLeaving;
};

class SpinEditTyped : public testing::TestWithParam<TSpinCase> {};

TEST_P(SpinEditTyped, ReadsAndClampsAsTheLimitsSay)
{
    const TSpinCase& C = GetParam();
    QWidget W;
    auto* Spin = new TSpinEdit(&W);
    auto* Other = new QLineEdit(&W);
    Spin->SetMinValue(C.Min);
    Spin->SetMaxValue(C.Max);
    Activate(W);
    Spin->setFocus();
    TypeInto(Spin, QString::fromUtf8(C.Typed));
    // Value() is already bounded before the focus leaves: "2500" under 1 to 1000 reads as 1000.
    EXPECT_EQ(Spin->Value(), C.ValueRead);
    Other->setFocus();
    EXPECT_EQ(Spin->text(), QString::fromUtf8(C.TextAfterLeaving));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpinEditTyped,
    testing::Values(TSpinCase{1, 1000, "25", 25, "25"},
                    TSpinCase{1, 1000, "2500", 1000, "1000"}, // above the maximum
                    TSpinCase{7, 9999, "3", 7, "7"},          // below the minimum
                    TSpinCase{3, 10, "abc", 3, "3"},          // no number: the minimum
                    TSpinCase{3, 10, "", 3, "3"},
                    TSpinCase{0, 0, "250", 250, "250"},       // equal limits bound nothing
                    TSpinCase{0, 0, "-4", -4, "-4"}));

TEST(SpinEdit, SetValueClampsOnceTheLimitsDifferAndSignalsRealChanges)
{
    TSpinEdit Spin;
    QSignalSpy Changed(&Spin, &TSpinEdit::Changed);
    Spin.SetValue(500); // limits both 0: kept
    EXPECT_EQ(Spin.Value(), 500);
    EXPECT_EQ(Changed.count(), 1);
    Spin.SetValue(500);
    EXPECT_EQ(Changed.count(), 1) << "the same text again is no change";
    // The minimum is still 0, so the limits now differ and the 500 kept so far drops to 210 at
    // once.
    Spin.SetMaxValue(210);
    EXPECT_EQ(Spin.Value(), 210);
    Spin.SetValue(300);
    EXPECT_EQ(Spin.text(), QStringLiteral("210"));
    Spin.stepBy(1);
    EXPECT_EQ(Spin.Value(), 210);
    Spin.stepBy(-3);
    EXPECT_EQ(Spin.Value(), 207);
}

} // namespace
