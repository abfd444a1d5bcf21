#include "addon/CalvoroLibrary.h"

void CalvoroLibraryInit()
{
    static bool Done = false;
    if (Done)
        return;
    Done = true;
    // Registrations of the layers are added here, each an idempotent
    // RegisterXxx() of its layer.
}
