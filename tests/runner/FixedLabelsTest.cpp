// The runner's windows of fixed layout: every label and button shows its
// whole text in the font it is drawn in here.
#include "runner/Datedlg.h"

#include "platform/ui/TDesignFont.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Make is a function, not a finished form, because the cases are listed during static
// initialization, while a widget can only be built once the application object exists.
struct TFixedFormCase {
    const char* Name;
    std::function<std::unique_ptr<TForm>()> Make;
};

// The text as drawn: a lone '&' marks the shortcut and is not shown.
QString ShownText(QString Text)
{
    // Doubled ampersands are parked as \x01 before the single ones go, or they would be removed
    // too. "A && &B" becomes "A \x01 &B", then "A \x01 B", and ends as "A & B".
    Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    Text.remove(QLatin1Char('&'));
    Text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return Text;
}

class FixedLayout : public ::testing::TestWithParam<TFixedFormCase> {};

// Compares each label's and button's text width with the width inside its frame and margins. A new
// fixed form is covered by adding a case to the list below.
TEST_P(FixedLayout, EveryLabelHoldsItsText)
{
    std::unique_ptr<TForm> Form = GetParam().Make();
    // Polishing applies the style and its fonts, which Qt otherwise leaves until the widget is
    // first shown. These forms are never shown, so the widths would be measured with unsettled
    // fonts.
    Form->ensurePolished();
    int Measured = 0;
    for (QWidget* W : Form->findChildren<QWidget*>()) {
        W->ensurePolished();
        QString Text;
        int Room = 0;
        if (auto* Label = qobject_cast<QLabel*>(W)) {
            Text = ShownText(Label->text());
            Room = Label->contentsRect().width();
        } else if (auto* Button = qobject_cast<QAbstractButton*>(W)) {
            Text = ShownText(Button->text());
            Room = Button->contentsRect().width();
        } else {
            continue;
        }
        const int Width = QFontMetrics(W->font()).horizontalAdvance(Text);
        EXPECT_LE(Width, Room) << W->objectName().toStdString() << " \"" << Text.toStdString() << "\" in "
                               << QFontInfo(W->font()).family().toStdString() << " "
                               << QFontInfo(W->font()).pixelSize() << " px";
        ++Measured;
    }
    // Without this count a form with no labels or buttons would pass with nothing measured.
    EXPECT_GT(Measured, 0) << "no label found";
}

TEST_P(FixedLayout, DesignFontIsDrawnInAFittingFont)
{
    const QStringList Installed = QFontDatabase::families();
    if (Installed.contains(DesignFontName(), Qt::CaseInsensitive))
        GTEST_SKIP() << "the design font itself is installed";
    std::unique_ptr<TForm> Form = GetParam().Make();
    Form->ensurePolished();
    // QFont keeps the family that was asked for, while QFontInfo names the one really drawn. The
    // two differ when the design font is absent, and the drawn one must then be in the list of
    // accepted families.
    EXPECT_EQ(Form->font().family(), DesignFontName());
    const QString Drawn = QFontInfo(Form->font()).family();
    EXPECT_TRUE(DesignFontFamilies().contains(Drawn)) << Drawn.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Forms, FixedLayout,
                         ::testing::Values(TFixedFormCase{"SelDateDlg",
                                                          [] {
                                                              // The form is built without an owner, so the
                                                              // unique_ptr alone deletes it.
                                                              auto F = std::make_unique<TSelDateDlg>();
                                                              F->SetCaption(QStringLiteral("Completati DATA DE LA"));
                                                              return std::unique_ptr<TForm>(std::move(F));
                                                          }}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
