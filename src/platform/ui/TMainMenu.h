#pragma once
// TMainMenu: a form's main menu, the list of its top items. A host turns it
// into its own menus through MenuBar(): a QMenuBar (never shown, owned by
// the main menu) whose actions stand for the top items, each with the
// property "GroupIndex", submenus as the actions' menus. The host adds these
// actions to its own menu bar, ordered and replacing by GroupIndex; they
// stay owned by the main menu and vanish from the host's bar when it is
// freed.
#include "platform/components/TComponent.h"

#include <QPointer>

class QMenuBar;
class TMenuItem;

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* AOwner = nullptr);
    ~TMainMenu() override;

    QString ClassName() const override { return QStringLiteral("TMainMenu"); }

    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(Index); }
    void Add(TMenuItem* AItem);
    void Remove(TMenuItem* AItem);

    // Made from the items when first asked for; items added later are not
    // shown in it.
    QMenuBar* MenuBar();

private:
    friend class TMenuItem;
    QList<TMenuItem*> FItems; // not owned
    QPointer<QMenuBar> FMenuBar;
};
