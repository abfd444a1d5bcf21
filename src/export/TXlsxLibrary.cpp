// The spreadsheet writer library (libxlsxwriter), loaded the first time a
// workbook is made.
//
// Only an export to a spreadsheet uses it; linked, it would be mapped and
// its symbols resolved on every start, and searched by every other
// library's symbol lookups. The functions the filter calls are defined here
// instead, each one forwarding to the library's own, looked up once.
//
// A library that cannot be loaded makes the call that needed it throw
// EInOutError with the loader's reason; the filter's first call is
// workbook_new_opt, so no workbook is ever half made.
#include "platform/components/Exception.h"
#include "platform/components/TLoadedLibrary.h"

#include <xlsxwriter.h>

#include <type_traits>

namespace {

[[noreturn]] void LoadFailed(const char* ALibrary, const QString& AReason)
{
    throw EInOutError(QStringLiteral("Cannot load the spreadsheet library %1: %2").arg(QLatin1String(ALibrary), AReason));
}

constinit const TLoadedLibrary Library("libxlsxwriter.so.4", LoadFailed);

} // namespace

// Each entry point keeps the library's declaration (xlsxwriter.h) and calls
// the library's function of the same name.
#define CALVORO_LXW_FORWARD(Ret, Name, Params, Args)                                                             \
    extern "C" Ret Name Params                                                                                 \
    {                                                                                                          \
        static auto* const Target = Library.Function<std::remove_pointer_t<decltype(&::Name)>>(#Name);           \
        return Target Args;                                                                                    \
    }

CALVORO_LXW_FORWARD(lxw_workbook*, workbook_new_opt, (const char* filename, lxw_workbook_options* options),
                    (filename, options))
CALVORO_LXW_FORWARD(lxw_worksheet*, workbook_add_worksheet, (lxw_workbook * workbook, const char* sheetname),
                    (workbook, sheetname))
CALVORO_LXW_FORWARD(lxw_format*, workbook_add_format, (lxw_workbook * workbook), (workbook))
CALVORO_LXW_FORWARD(lxw_error, workbook_close, (lxw_workbook * workbook), (workbook))
CALVORO_LXW_FORWARD(void, lxw_workbook_free, (lxw_workbook * workbook), (workbook))
CALVORO_LXW_FORWARD(char*, lxw_strerror, (lxw_error error_num), (error_num))
CALVORO_LXW_FORWARD(void, format_set_bold, (lxw_format * format), (format))
CALVORO_LXW_FORWARD(void, format_set_num_format, (lxw_format * format, const char* num_format), (format, num_format))
CALVORO_LXW_FORWARD(lxw_error, worksheet_write_number,
                    (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format),
                    (worksheet, row, col, number, format))
CALVORO_LXW_FORWARD(lxw_error, worksheet_write_string,
                    (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* string, lxw_format* format),
                    (worksheet, row, col, string, format))
CALVORO_LXW_FORWARD(lxw_error, worksheet_set_column_pixels,
                    (lxw_worksheet * worksheet, lxw_col_t first_col, lxw_col_t last_col, uint32_t pixels,
                     lxw_format* format),
                    (worksheet, first_col, last_col, pixels, format))
CALVORO_LXW_FORWARD(void, worksheet_freeze_panes, (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col),
                    (worksheet, row, col))
CALVORO_LXW_FORWARD(lxw_error, worksheet_autofilter,
                    (lxw_worksheet * worksheet, lxw_row_t first_row, lxw_col_t first_col, lxw_row_t last_row,
                     lxw_col_t last_col),
                    (worksheet, first_row, first_col, last_row, last_col))
CALVORO_LXW_FORWARD(void, worksheet_fit_to_pages, (lxw_worksheet * worksheet, uint16_t width, uint16_t height),
                    (worksheet, width, height))
CALVORO_LXW_FORWARD(void, worksheet_set_paper, (lxw_worksheet * worksheet, uint8_t paper_type),
                    (worksheet, paper_type))
CALVORO_LXW_FORWARD(void, worksheet_set_landscape, (lxw_worksheet * worksheet), (worksheet))
