#include "addon/DLLAddOn.h"

#include "platform/ui/TApplication.h"
#include "platform/ui/TScreen.h"

namespace {
TApplication* DllApplication = nullptr; // the add-on's own, put aside
TScreen* DllScreen = nullptr;
} // namespace

namespace DLLAddOn {

void InitAddOnDLL(TScreen* AScreen, TApplication* AApplication)
{
    DllApplication = Application();
    DllScreen = Screen();
    SetApplication(AApplication);
    SetScreen(AScreen);
}

void ClearAddOnDLL()
{
    SetApplication(DllApplication);
    SetScreen(DllScreen);
}

} // namespace DLLAddOn
