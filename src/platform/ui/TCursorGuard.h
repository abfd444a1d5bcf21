#pragma once
// Shows a cursor on the current screen object for the guard's lifetime and
// puts back the one before, also when the step in between throws:
//
//   {
//       TCursorGuard Busy; // crHourGlass
//       QueryData->Open();
//   }
#include "platform/ui/TScreen.h"

class TCursorGuard {
public:
    explicit TCursorGuard(TCursor ACursor = crHourGlass) : FScreen(Screen()), FSaved(FScreen->Cursor())
    {
        FScreen->SetCursor(ACursor);
    }
    ~TCursorGuard() { FScreen->SetCursor(FSaved); }
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    TScreen* FScreen; // the screen current when the guard was made
    TCursor FSaved;
};
