#pragma once
// TMenuItem: one item of a menu: caption ("-" is a separator), GroupIndex,
// OnClick, and the items of its submenu. Items are components owned by
// their form like any other; the submenu lists them without owning them
// (freeing an item takes it out of its parent's list).
//
// The item's QAction (made by TMainMenu::MenuBar) runs Click() when
// triggered: OnClick runs inside RunHandler, so an error in a menu command
// is shown by the application's error display and goes no further.
#include "platform/components/TComponent.h"

#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QWidget;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner = nullptr);
    ~TMenuItem() override;

    QString ClassName() const override { return QStringLiteral("TMenuItem"); }

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption) { FCaption = ACaption; }
    bool IsLine() const { return FCaption == QLatin1String("-"); }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int AIndex) { FGroupIndex = AIndex; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AEnabled);

    std::function<void(TMenuItem& Sender)> OnClick;
    // Runs OnClick (if any) under the error display.
    void Click();

    // The submenu.
    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(Index); }
    // Appends AItem (leaving any submenu it was in).
    void Add(TMenuItem* AItem);
    void Remove(TMenuItem* AItem);
    TMenuItem* Parent() const { return FParent; }

    // The Qt action standing for this item, made under AParent (a QMenuBar
    // or QMenu) with its submenu; its objectName is the item's Name, its
    // text the Caption and its property "GroupIndex" the GroupIndex. A
    // separator ("-") is a separator action with no text. Made once; nullptr
    // before.
    QAction* Action() const { return FAction.data(); }
    QAction* MakeAction(QWidget* AParent);

private:
    QString FCaption;
    int FGroupIndex = 0;
    bool FEnabled = true;
    TMenuItem* FParent = nullptr;
    QList<TMenuItem*> FItems; // not owned
    QPointer<QAction> FAction;
    QPointer<QMenu> FMenu;
};
