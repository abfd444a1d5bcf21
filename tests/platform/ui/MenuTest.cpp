/*
 * Checks that a tree of menu items and the Qt menu bar standing for it stay in step. The fixture
 * builds a single top item with a separator and two commands; MenuBar() then gives the matching
 * bar and actions. Commands run later from the event loop, so tests that trigger one must process
 * events before looking at the result. The last tests free items and the menu in different orders.
 */
#include "TestApp.h"

#include "platform/components/Exception.h"
#include "platform/ui/TMainMenu.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TScriptedInteraction.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <gtest/gtest.h>

namespace {
class Menu : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        Main = new TMainMenu(&Owner);
        Top = Item("MenTop", "&Rapoarte", 5);
        Main->Add(Top);
        // The count is read before the item is added, so the names run Item0, Item1, Item2 and
        // agree with the indexes used in the tests. The caption "-" makes a separator.
        for (const char* C : {"-", "Additionale", "Raport NOU"})
            Top->Add(Item(QStringLiteral("Item%1").arg(Top->Count()).toUtf8().constData(), C, 6));
    }
    // The item belongs to Owner whatever menu it is added to, so it survives the deletion of Main.
    TMenuItem* Item(const char* AName, const char* ACaption, int AGroup)
    {
        auto* I = new TMenuItem(&Owner);
        I->SetName(QString::fromUtf8(AName));
        I->SetCaption(QString::fromUtf8(ACaption));
        I->SetGroupIndex(AGroup);
        return I;
    }
    TComponent Owner;
    TMainMenu* Main = nullptr;
    TMenuItem* Top = nullptr;
    TScriptedInteraction Script{[](const QString& F) { ADD_FAILURE() << F.toStdString(); }};
};
} // namespace

TEST_F(Menu, MenuBarStandsForTheItems)
{
    QMenuBar* Bar = Main->MenuBar();
    ASSERT_EQ(Bar->actions().size(), 1);
    QAction* A = Bar->actions().first();
    EXPECT_EQ(A->text(), QStringLiteral("&Rapoarte"));
    EXPECT_EQ(A->objectName(), QStringLiteral("MenTop"));
    // The group index travels to the Qt action as a dynamic property.
    EXPECT_EQ(A->property("GroupIndex").toInt(), 5);
    ASSERT_NE(A->menu(), nullptr);
    const QList<QAction*> Sub = A->menu()->actions();
    ASSERT_EQ(Sub.size(), 3);
    EXPECT_TRUE(Sub[0]->isSeparator());
    EXPECT_EQ(Sub[1]->text(), QStringLiteral("Additionale"));
    EXPECT_EQ(Sub[2]->text(), QStringLiteral("Raport NOU"));
    EXPECT_EQ(Sub[2]->property("GroupIndex").toInt(), 6);
    EXPECT_EQ(Main->MenuBar(), Bar); // made once
}

TEST_F(Menu, TriggeredItemRunsItsCommandFromTheEventLoop)
{
    int Clicks = 0;
    Top->Items(1)->OnClick = [&](TMenuItem& Sender) {
        EXPECT_EQ(&Sender, Top->Items(1));
        ++Clicks;
    };
    // Asked for before the action is used, as in the other tests that trigger one.
    Main->MenuBar();
    Top->Items(1)->Action()->trigger();
    EXPECT_EQ(Clicks, 0); // after the menu has closed
    QCoreApplication::processEvents();
    EXPECT_EQ(Clicks, 1);
}

TEST_F(Menu, ErrorOfACommandGoesToTheErrorDisplay)
{
    // The throw happens while processEvents runs the command. It must be caught there and shown as
    // a message, not pass through Qt's event loop.
    Top->Items(2)->OnClick = [](TMenuItem&) { throw EInOutError(QStringLiteral("Nu se poate deschide")); };
    Script.ExpectMessage(QStringLiteral("Nu se poate deschide")).OfType(mtError);
    Main->MenuBar();
    Top->Items(2)->Action()->trigger();
    QCoreApplication::processEvents();
}

TEST_F(Menu, FreedItemLeavesItsMenu)
{
    QMenuBar* Bar = Main->MenuBar();
    QMenu* Sub = Bar->actions().first()->menu();
    // A freed item must leave both the item list and the Qt menu, taking each from three entries
    // to two.
    delete Top->Items(1);
    EXPECT_EQ(Top->Count(), 2);
    EXPECT_EQ(Sub->actions().size(), 2);
    delete Top;
    EXPECT_EQ(Main->Count(), 0);
    EXPECT_TRUE(Bar->actions().isEmpty());
}

TEST_F(Menu, MainMenuFreedBeforeItsItems)
{
    QPointer<QMenuBar> Bar = Main->MenuBar();
    QPointer<QAction> Action = Top->Items(1)->Action();
    // Takes the bar and the actions with it, while the items live on without an action.
    delete Main;
    EXPECT_TRUE(Bar.isNull());
    EXPECT_TRUE(Action.isNull());
    EXPECT_EQ(Top->Action(), nullptr);
    // Must do nothing harmful when the item has no action.
    Top->Items(1)->SetEnabled(false); // no action to reach any more
}
