/*
 * Checks the objects that a program reaches through Screen() and Application(), and how errors of
 * handlers are shown. The cursor tests compare the screen's cursor with Qt's override cursor,
 * which belongs to the whole application, so each test must leave none behind. The handler tests
 * pass RunHandler bodies that end normally or throw, and compare its return value and the message
 * box with the table at the end.
 */
#include "TestApp.h"

#include "platform/components/Exception.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TScriptedInteraction.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Qt returns a null pointer when no override is set; that counts as the arrow here.
Qt::CursorShape OverrideShape()
{
    const QCursor* C = QGuiApplication::overrideCursor();
    return C ? C->shape() : Qt::ArrowCursor;
}

class ScreenAndApplication : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    // A cursor left over would carry into the next test, as all of them share one application.
    void TearDown() override { EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); }
    TScriptedInteraction Script{[](const QString& F) { ADD_FAILURE() << F.toStdString(); }};
};
} // namespace

TEST_F(ScreenAndApplication, HourGlassIsTheOverrideCursor)
{
    Screen()->SetCursor(crHourGlass);
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    // Qt stacks override cursors. If the second call pushed another, the single crDefault below
    // would uncover the first hourglass instead of clearing it.
    Screen()->SetCursor(crHourGlass); // once pushed, once taken away
    Screen()->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen()->Cursor(), crDefault);
}

TEST_F(ScreenAndApplication, CursorGuardRestoresWhenTheStepThrows)
{
    // The guard is destroyed while the exception leaves the block, so the cursor is back before
    // the check after the handler.
    try {
        TCursorGuard Busy;
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        throw std::runtime_error("query failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Screen()->Cursor(), crDefault);
}

TEST_F(ScreenAndApplication, NestedGuardsKeepTheOuterCursor)
{
    {
        TCursorGuard Outer;
        {
            TCursorGuard Inner;
        }
        // The inner guard puts back the cursor it found, which is the hourglass, not the default.
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(Screen()->Cursor(), crDefault);
}

TEST_F(ScreenAndApplication, CurrentObjectsComeBackToTheOwnOnes)
{
    TScreen HostScreen;
    TApplication HostApp;
    // Each setter returns the object that was current before, and null brings back the program's
    // own one. The host objects are locals, so they must be replaced before the test ends.
    EXPECT_EQ(SetScreen(&HostScreen), OwnScreen());
    EXPECT_EQ(SetApplication(&HostApp), OwnApplication());
    EXPECT_EQ(Screen(), &HostScreen);
    EXPECT_EQ(Application(), &HostApp);
    EXPECT_EQ(SetScreen(nullptr), &HostScreen);
    EXPECT_EQ(SetApplication(nullptr), &HostApp);
    EXPECT_EQ(Screen(), OwnScreen());
    EXPECT_EQ(Application(), OwnApplication());
}

TEST_F(ScreenAndApplication, ShowExceptionShowsTheMessageInAnErrorBox)
{
    Script.ExpectMessage(QStringLiteral("Tabela 'Firm.DB' lipseste")).OfType(mtError).Check([](const TMessageRequest& R) {
        EXPECT_EQ(R.Buttons, mbOK);
        EXPECT_EQ(R.Caption, QStringLiteral("Calvoro"));
    });
    Application()->ShowException(EInOutError(QStringLiteral("Tabela 'Firm.DB' lipseste")));
}

// Completed is what RunHandler must return: true only for the body that ends without throwing.
struct THandlerCase {
    const char* Name;
    std::function<void()> Body;
    const char* Shown; // nullptr: nothing shown
    bool Completed;
};

class RunHandlerCatches : public ::testing::TestWithParam<THandlerCase> {};

TEST_P(RunHandlerCatches, EverythingAndShowsIt)
{
    // This suite has no SetUp of its own, so the application is made here, before any message can
    // be shown.
    TestApp();
    TScriptedInteraction Script([](const QString& F) { ADD_FAILURE() << F.toStdString(); });
    // With Shown null nothing is expected, so a message box of any kind would fail the test as
    // unexpected.
    if (GetParam().Shown)
        Script.ExpectMessage(QString::fromUtf8(GetParam().Shown)).OfType(mtError);
    EXPECT_EQ(RunHandler(GetParam().Body), GetParam().Completed);
}

// An exception that carries no text, such as the thrown number, is shown as "Unknown error". The
// names become part of the test names, so they must differ and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunHandlerCatches,
    ::testing::Values(THandlerCase{"Completes", [] {}, nullptr, true},
                      THandlerCase{"OwnError", [] { throw EReadError(QStringLiteral("Linia 3: se astepta 'end'")); },
                                   "Linia 3: se astepta 'end'", false},
                      // what() is UTF-8
                      THandlerCase{"StandardError", [] { throw std::runtime_error("fișier lipsă"); }, "fișier lipsă", false},
                      // the silent abort shows nothing
                      THandlerCase{"Abort", [] { throw EAbort(); }, nullptr, false},
                      THandlerCase{"Unknown", [] { throw 42; }, "Unknown error", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });
