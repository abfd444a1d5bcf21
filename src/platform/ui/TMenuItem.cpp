#include "platform/ui/TMenuItem.h"

#include "platform/ui/TApplication.h"
#include "platform/ui/TMainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {
// The top items of main menus know their menu through this list only: a
// main menu freed first must leave its items without dangling pointers.
QList<TMainMenu*>& MainMenus()
{
    static QList<TMainMenu*> Menus;
    return Menus;
}
} // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem()
{
    if (FParent)
        FParent->FItems.removeOne(this);
    for (TMainMenu* M : MainMenus())
        M->FItems.removeOne(this);
    for (TMenuItem* Child : FItems)
        Child->FParent = nullptr;
    delete FMenu.data();
    delete FAction.data();
}

void TMenuItem::SetEnabled(bool AEnabled)
{
    FEnabled = AEnabled;
    if (FAction)
        FAction->setEnabled(AEnabled);
}

void TMenuItem::Click()
{
    if (OnClick)
        RunHandler([this] { OnClick(*this); });
}

void TMenuItem::Add(TMenuItem* AItem)
{
    if (!AItem || AItem == this)
        return;
    if (AItem->FParent)
        AItem->FParent->Remove(AItem);
    FItems.append(AItem);
    AItem->FParent = this;
}

void TMenuItem::Remove(TMenuItem* AItem)
{
    if (AItem && FItems.removeOne(AItem))
        AItem->FParent = nullptr;
}

QAction* TMenuItem::MakeAction(QWidget* AParent)
{
    if (FAction)
        return FAction;
    auto* Action = new QAction(IsLine() ? QString() : FCaption, AParent);
    Action->setSeparator(IsLine());
    Action->setEnabled(FEnabled);
    Action->setObjectName(Name());
    Action->setProperty("GroupIndex", FGroupIndex);
    if (!FItems.isEmpty()) {
        auto* Menu = new QMenu(FCaption, AParent);
        Menu->setObjectName(Name() + QStringLiteral("Menu"));
        // The menu shows exactly the items it was given: Qt hides a separator
        // that opens a menu by default, and its default style draws one at
        // the top too faintly to see.
        Menu->setSeparatorsCollapsible(false);
        Menu->setStyleSheet(QStringLiteral("QMenu::separator { height: 1px; background: palette(mid); margin: 4px 6px; }"));
        for (TMenuItem* Child : FItems)
            Menu->addAction(Child->MakeAction(Menu));
        Action->setMenu(Menu);
        FMenu = Menu;
    }
    // Queued: the command runs after the menu has closed, from the event
    // loop, as a click handler does.
    QObject::connect(Action, &QAction::triggered, Action, [this] { Click(); }, Qt::QueuedConnection);
    FAction = Action;
    return Action;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner) { MainMenus().append(this); }

TMainMenu::~TMainMenu()
{
    MainMenus().removeOne(this);
    delete FMenuBar.data();
}

void TMainMenu::Add(TMenuItem* AItem)
{
    if (AItem && !FItems.contains(AItem)) {
        if (AItem->Parent())
            AItem->Parent()->Remove(AItem);
        FItems.append(AItem);
    }
}

void TMainMenu::Remove(TMenuItem* AItem) { FItems.removeOne(AItem); }

QMenuBar* TMainMenu::MenuBar()
{
    if (!FMenuBar) {
        auto* Bar = new QMenuBar;
        Bar->setObjectName(Name());
        for (TMenuItem* Item : FItems)
            Bar->addAction(Item->MakeAction(Bar));
        FMenuBar = Bar;
    }
    return FMenuBar;
}
