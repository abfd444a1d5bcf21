#include "addon/CalvoroLibrary.h"

#include "export/qrHtml.h"
#include "platform/db/TDbClasses.h"
#include "platform/report/TQRRegister.h"

void CalvoroLibraryInit()
{
    static bool Done = false;
    if (Done)
        return;
    Done = true;
    // The real classes first, so that the generic stand-ins that definition
    // files may name are registered only for what no layer models.
    RegisterDbClasses();
    RegisterReportClasses();
    // The HTML filter first: the preview's save dialog lists it before the CSV one.
    RegisterExportFilters();
}
