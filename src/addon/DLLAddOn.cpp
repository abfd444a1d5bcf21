#include "addon/DLLAddOn.h"

#include "platform/ui/TApplication.h"
#include "platform/ui/TScreen.h"

namespace {
TApplication* DllApplication = nullptr; // the add-on's own, put aside
TScreen* DllScreen = nullptr;
bool HandedOver = false; // the host's objects are current
} // namespace

namespace DLLAddOn {

void InitAddOnDLL(TScreen* AScreen, TApplication* AApplication)
{
    // A host that hands over again before giving back replaces its objects;
    // what is put aside stays the add-on's own, never an object of the
    // host's that may be freed before ClearAddOnDLL.
    if (!HandedOver) {
        DllApplication = Application();
        DllScreen = Screen();
        HandedOver = true;
    }
    SetApplication(AApplication);
    SetScreen(AScreen);
}

void ClearAddOnDLL()
{
    SetApplication(DllApplication);
    SetScreen(DllScreen);
    HandedOver = false;
}

} // namespace DLLAddOn
