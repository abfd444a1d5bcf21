/*
 * Keeps one pointer to the current screen object, where null stands for the static own one, and
 * turns cursor changes into pushes and pops on Qt's override cursor stack.
 */
#include "platform/ui/TScreen.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
TScreen* CurrentScreen = nullptr;

bool HasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
} // namespace

TScreen::TScreen(TComponent* AOwner, QObject* AHandle) : TComponent(AOwner), FHandle(AHandle) {}

TScreen::~TScreen()
{
    // A screen object freed while it shows the hourglass must not leave the
    // application stuck on it.
    if (FOverride && HasGui())
        QGuiApplication::restoreOverrideCursor();
    if (CurrentScreen == this)
        CurrentScreen = nullptr;
}

void TScreen::SetCursor(TCursor ACursor)
{
    FCursor = ACursor;
    if (!HasGui()) {
        FOverride = false;
        return;
    }
    const bool Want = ACursor != crDefault;
    // Only a change of state touches Qt's stack, so a repeated crDefault cannot pop a cursor that
    // other code pushed.
    if (Want && !FOverride)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (!Want && FOverride)
        QGuiApplication::restoreOverrideCursor();
    FOverride = Want;
}

TScreen* OwnScreen()
{
    static TScreen Own;
    return &Own;
}

TScreen* Screen() { return CurrentScreen ? CurrentScreen : OwnScreen(); }

TScreen* SetScreen(TScreen* AScreen)
{
    // Read through Screen(), so the caller gets a non-null object to hand back later.
    TScreen* Previous = Screen();
    CurrentScreen = AScreen;
    return Previous;
}
