/*
 * Checks how a form opens, closes and is freed. Most modal tests call BeginModal, show and
 * EndModal themselves instead of ShowModal, so they run straight through without a nested event
 * loop and can look at the form between the steps. The ownership tests count destructor calls
 * while the component owner and the Qt parent go away in different orders. The design font test
 * works on state shared by the whole process and therefore skips itself when that state is already
 * set.
 */
#include "TestApp.h"

#include "platform/components/Exception.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TDesignFont.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TScriptedInteraction.h"

#include <QFont>
#include <QFontDatabase>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Form : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    // Built with the fixture, before SetUp makes the application. Any prompt that a test did not
    // announce fails that test through this callback.
    TScriptedInteraction Script{[](const QString& F) { ADD_FAILURE() << F.toStdString(); }};
};

// Counts its destructions, to see that nothing is freed twice or never.
class TCountedForm : public TForm {
public:
    // The counter is held by reference and must outlive the form, since the destructor writes to
    // it.
    TCountedForm(TComponent* AOwner, int& ACounter) : TForm(AOwner), FCounter(ACounter) {}
    ~TCountedForm() override { ++FCounter; }

private:
    int& FCounter;
};

// A form whose OnCreate sees the components made in its constructor.
class TFormWithCreate : public TForm {
public:
    explicit TFormWithCreate(QStringList& ALog) : TForm(nullptr)
    {
        auto* Edit = new TComponent(this);
        Edit->SetName(QStringLiteral("EditTitle"));
        // The handler keeps a reference to the log, so the log must live as long as the form.
        OnCreate = [&ALog](TForm& Sender) {
            ALog << QStringLiteral("created with %1").arg(Sender.FindComponent(QStringLiteral("EditTitle")) ? "EditTitle" : "nothing");
        };
        // Comes last: the handler must be set and the component named before DoCreate, or the log
        // would stay empty or say "nothing".
        DoCreate();
    }
};

// A form made while the design font's mapping is deferred leaves it to the
// one who deferred it, who maps it afterwards.
TEST_F(Form, ADeferredDesignFontMappingIsLeftToItsCaller)
{
    // Qt keeps font substitutions for the whole process, so an earlier test that made a form may
    // have mapped the font already.
    if (!QFont::substitutes(DesignFontName()).isEmpty())
        GTEST_SKIP() << "mapped already in this process";
    const QStringList Installed = QFontDatabase::families();
    // The installed families in the order of DesignFontFamilies, which is the order the mapping
    // must keep.
    QStringList Expected;
    for (const QString& Family : DesignFontFamilies())
        if (Installed.contains(Family, Qt::CaseInsensitive))
            Expected.append(Family);
    if (Expected.isEmpty() || Installed.contains(DesignFontName(), Qt::CaseInsensitive))
        GTEST_SKIP() << "nothing to map the design font to";
    // This switch outlives the test. It is turned off again below, before MapDesignFont, and only
    // non-fatal checks stand between, so a failed check cannot leave it on.
    SetDesignFontDeferred(true);
    { TForm Form(nullptr); }
    EXPECT_TRUE(QFont::substitutes(DesignFontName()).isEmpty());
    SetDesignFontDeferred(false);
    MapDesignFont();
    // Qt keeps the names in lower case.
    EXPECT_EQ(QFont::substitutes(DesignFontName()).join(QLatin1Char('|')), Expected.join(QLatin1Char('|')).toLower());
}

} // namespace

TEST_F(Form, ModalResultClosesAModalForm)
{
    TForm F;
    F.BeginModal();
    F.show();
    // Setting the result is enough to hide the form and end its modal state; EndModal then only
    // hands the result back, and the form still keeps it.
    F.SetModalResult(mrYes);
    EXPECT_FALSE(F.Modal());
    EXPECT_FALSE(F.isVisible());
    EXPECT_EQ(F.EndModal(), mrYes);
    EXPECT_EQ(F.ModalResult(), mrYes);
}

TEST_F(Form, ModalResultOfAFormNotModalIsOnlyKept)
{
    TForm F;
    F.show();
    F.SetModalResult(mrOk);
    EXPECT_TRUE(F.isVisible());
    EXPECT_EQ(F.ModalResult(), mrOk);
}

TEST_F(Form, OnCloseMayRefuse)
{
    TForm F;
    int Calls = 0;
    // The first call refuses through the Action reference; the second leaves Action alone and the
    // close goes ahead.
    F.OnClose = [&](TForm&, TCloseAction& Action) {
        if (++Calls == 1)
            Action = caNone;
    };
    F.BeginModal();
    F.show();
    F.SetModalResult(mrOk);
    EXPECT_TRUE(F.Modal());
    // A refused close also takes the result back to mrNone, so the form stays modal and can be
    // given a result again.
    EXPECT_EQ(F.ModalResult(), mrNone);
    F.SetModalResult(mrOk);
    EXPECT_FALSE(F.Modal());
    EXPECT_EQ(Calls, 2);
    EXPECT_EQ(F.EndModal(), mrOk);
}

TEST_F(Form, CloseEscapeAndAcceptGiveTheirResults)
{
    TForm F;
    int Closes = 0;
    F.OnClose = [&](TForm&, TCloseAction&) { ++Closes; };
    F.BeginModal();
    F.show();
    F.close();
    EXPECT_EQ(F.EndModal(), mrCancel);
    // The same form goes through three rounds. The last must give mrOk, which shows that the
    // mrCancel of the earlier rounds does not stick.
    F.BeginModal();
    F.show();
    F.reject();
    EXPECT_EQ(F.EndModal(), mrCancel);
    F.BeginModal();
    F.show();
    F.accept();
    EXPECT_EQ(F.EndModal(), mrOk);
    EXPECT_EQ(Closes, 3); // once each, also where Qt sends a close event from done()
}

TEST_F(Form, OnCloseErrorIsShownAndTheFormCloses)
{
    TForm F;
    // A failing handler must not trap the user in a modal form: its error is shown as a message
    // and the close still goes through with the result that was set.
    F.OnClose = [](TForm&, TCloseAction&) { throw EInOutError(QStringLiteral("Cannot write 'a.rpt'")); };
    Script.ExpectMessage(QStringLiteral("Cannot write 'a.rpt'")).OfType(mtError);
    F.BeginModal();
    F.show();
    F.SetModalResult(mrOk);
    EXPECT_FALSE(F.Modal());
    EXPECT_EQ(F.EndModal(), mrOk);
}

TEST_F(Form, OnCreateRunsWithTheComponentsInPlace)
{
    QStringList Log;
    TFormWithCreate F(Log);
    EXPECT_EQ(Log, QStringList(QStringLiteral("created with EditTitle")));
}

TEST_F(Form, ButtonWithAModalResultClosesTheForm)
{
    TForm F;
    auto* Cancel = new QPushButton(QStringLiteral("Renunta"), &F);
    F.ConnectModalResult(Cancel, mrAbort);
    int Shown = 0;
    F.OnShow = [&](TForm&) { ++Shown; };
    F.BeginModal();
    F.show();
    EXPECT_EQ(Shown, 1);
    // The click goes through the real button signal that ConnectModalResult hooked up, so no
    // handler of the form takes part.
    QTest::mouseClick(Cancel, Qt::LeftButton);
    EXPECT_FALSE(F.Modal());
    EXPECT_EQ(F.EndModal(), mrAbort);
}

TEST_F(Form, NameIsTheObjectName)
{
    TForm F;
    F.SetName(QStringLiteral("FormCommRep"));
    EXPECT_EQ(F.objectName(), QStringLiteral("FormCommRep"));
}

// Ownership: whichever of the component owner and the Qt parent goes first,
// each form is freed exactly once (a double free would also stop the
// sanitizer build).
TEST_F(Form, OwnerFormFreesItsFormsOnce)
{
    // Stands at 3 in the end: Owner, Child and the form that Child owns. Each is both a component
    // and a Qt child of the one above it, so two mechanisms could free it.
    int Freed = 0;
    auto* Owner = new TCountedForm(nullptr, Freed);
    auto* Child = new TCountedForm(Owner, Freed);
    EXPECT_EQ(Child->parentWidget(), Owner);
    new TCountedForm(Child, Freed);
    delete Owner;
    EXPECT_EQ(Freed, 3);
}

TEST_F(Form, FormFreedFirstLeavesOwnerAndQtParent)
{
    int Freed = 0;
    TForm Owner;
    auto* Child = new TCountedForm(&Owner, Freed);
    // The form must take itself off both lists here, or Owner would free it again when it goes out
    // of scope.
    delete Child;
    EXPECT_EQ(Owner.ComponentCount(), 0);
    EXPECT_TRUE(Owner.findChildren<TForm*>().isEmpty());
    EXPECT_EQ(Freed, 1);
}

TEST_F(Form, MainWindowFreedBeforeTheApplicationObject)
{
    int Freed = 0;
    auto* Main = new QWidget;
    auto* App = new TApplication(nullptr, Main);
    auto* F = new TCountedForm(App, Freed);
    EXPECT_EQ(F->parentWidget(), Main); // opens over the host's window
    delete Main; // Qt frees the form
    EXPECT_EQ(Freed, 1);
    // The form freed by Qt must have left its component owner as well; otherwise deleting App
    // below would free it a second time and the count would reach 2.
    EXPECT_EQ(App->ComponentCount(), 0);
    EXPECT_EQ(App->MainWindow(), nullptr);
    delete App;
    EXPECT_EQ(Freed, 1);
}

TEST_F(Form, ApplicationObjectFreedBeforeTheMainWindow)
{
    int Freed = 0;
    QWidget Main;
    auto* App = new TApplication(nullptr, &Main);
    // QPointer turns null when its object is destroyed, so the form can be checked after the
    // delete without touching freed memory.
    QPointer<TForm> F = new TCountedForm(App, Freed);
    delete App; // the owner frees the form
    EXPECT_EQ(Freed, 1);
    EXPECT_TRUE(F.isNull());
    EXPECT_TRUE(Main.findChildren<TForm*>().isEmpty());
}
