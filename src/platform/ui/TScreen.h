#pragma once
// TScreen: the screen object, the place where the add-on sets the mouse
// cursor. Long steps show the hourglass through the current screen object
// (Screen()), best with a TCursorGuard so that a step that throws still
// gives the cursor back.
//
// The cursor is Qt's application override cursor: crHourGlass pushes one
// wait cursor, crDefault takes it away again. A screen object pushes at most
// one override cursor, so setting crHourGlass twice needs one crDefault.
// Without a GUI application (the command line) only the value is kept.
//
// The current screen object is the add-on's own one until the host hands
// over its own (InitAddOnDLL), and again after ClearAddOnDLL.
#include "platform/components/TComponent.h"

class QObject;

enum TCursor {
    crDefault = 0,
    crHourGlass = -11,
};

class TScreen : public TComponent {
public:
    // AHandle is the host object this screen object stands for (the host's
    // application, on which the cursor is set); nullptr for the add-on's own.
    explicit TScreen(TComponent* AOwner = nullptr, QObject* AHandle = nullptr);
    ~TScreen() override;

    QString ClassName() const override { return QStringLiteral("TScreen"); }

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor ACursor);

    QObject* Handle() const { return FHandle; }

private:
    TCursor FCursor = crDefault;
    bool FOverride = false; // this object pushed an override cursor
    QObject* FHandle = nullptr;
};

// The current screen object; never nullptr (the add-on's own one by default).
TScreen* Screen();
// Makes AScreen current (nullptr: the add-on's own one) and returns the previous one.
TScreen* SetScreen(TScreen* AScreen);
// The add-on's own screen object, which lives as long as the library.
TScreen* OwnScreen();
