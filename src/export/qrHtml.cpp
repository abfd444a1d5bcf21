#include "export/qrHtml.h"

namespace {
template <class TFilter>
void AddToLibrary()
{
    // The entry's texts come from the filter's own slots.
    const TFilter Probe{QString()};
    TQRExportFilterLibrary::Instance().AddFilter(
        {Probe.GetFilterName(), Probe.GetExtension(),
         [](const QString& FileName) -> std::unique_ptr<TQRExportFilter> { return std::make_unique<TFilter>(FileName); }});
}
}

void RegisterExportFilters()
{
    // The library ignores a filter name it already lists.
    AddToLibrary<TQRHtmlExportFilter>();
    AddToLibrary<TQRCSVExportFilter>();
    AddToLibrary<TQRXlsxExportFilter>();
}
