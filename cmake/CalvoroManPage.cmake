# cmake -DPROGRAM=calvoro|calvoro-host -DEXE=<path> -DOUT=<file.1> -DVERSION=<v>
#       -DDATADIR=<datadir/calvoro> -P CalvoroManPage.cmake
# Writes a manual page from the program's own --help (and, for calvoro, each
# command's --help), so that the page says what the program says.
foreach(_v PROGRAM EXE OUT VERSION DATADIR)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "CalvoroManPage.cmake: ${_v} is not set")
  endif()
endforeach()
set(ENV{QT_QPA_PLATFORM} offscreen)

function(_calvoro_help out)
  execute_process(COMMAND ${EXE} ${ARGN} --help OUTPUT_VARIABLE _text ERROR_QUIET RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${EXE} ${ARGN} --help failed (${_rc})")
  endif()
  # Qt's usage line names the program as it was started.
  string(REPLACE "${EXE}" "${PROGRAM}" _text "${_text}")
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()

# Text kept as printed, in a no-fill block, with roff's specials escaped.
function(_calvoro_verbatim out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

string(TIMESTAMP _date "%Y-%m-%d" UTC) # SOURCE_DATE_EPOCH when set
string(TOUPPER "${PROGRAM}" _title)
set(_page ".TH ${_title} 1 \"${_date}\" \"Calvoro ${VERSION}\" \"User Commands\"\n")

if(PROGRAM STREQUAL "calvoro")
  _calvoro_help(_main)
  string(APPEND _page ".SH NAME\ncalvoro \\- run Calvoro reports and read Paradox tables from the command line\n")
  string(APPEND _page ".SH SYNOPSIS\n.B calvoro\n.I COMMAND\n.RI [ ARGS ]\n")
  string(APPEND _page ".SH DESCRIPTION\nThe core of the Calvoro reports add-on, without a host application.\n")
  _calvoro_verbatim(_v "${_main}")
  string(APPEND _page "${_v}")
  string(APPEND _page ".SH COMMANDS\n")
  string(REGEX MATCHALL "\n  [a-z]+ " _commands "${_main}")
  foreach(_c IN LISTS _commands)
    string(STRIP "${_c}" _c)
    _calvoro_help(_text ${_c})
    _calvoro_verbatim(_v "${_text}")
    string(APPEND _page ".SS ${_c}\n${_v}")
  endforeach()
  string(APPEND _page ".SH DEMO REPORTS\n"
    "A report of the demo folder given by its bare name (with or without .rpt) runs\n"
    "on the demo data unless \\fB\\-\\-data\\fR is given, and leaves the shared\n"
    "definition as it is:\n"
    ".PP\n.nf\ncalvoro run Facturi_Judet_Perioada \\-p Judet=Cluj \\e\n"
    "    \\-p Data_De_La=01/01/2024 \\-p Data_Pana_La=31/12/2024 \\-o facturi.pdf\n.fi\n")
  string(APPEND _page ".SH FILES\n"
    ".TP\n.I ${DATADIR}/reports\nthe demo report definitions\n"
    ".TP\n.I ${DATADIR}/data\nthe demo data (Paradox tables)\n"
    ".TP\n.I ${DATADIR}/catalog\nthe designer's catalogue of the demo data\n"
    ".TP\n.I ~/.config/calvoro/registry.reg\nthe registry file of the report catalogue\n")
  string(APPEND _page ".SH ENVIRONMENT\n"
    ".TP\n.B CALVORO_REGISTRY\nthe registry file (instead of ~/.config/calvoro/registry.reg)\n"
    ".TP\n.B CALVORO_CODEPAGE\nthe code page of component text forms (Windows\\-1250 by default)\n"
    ".TP\n.B QT_QPA_PLATFORM\nwhere \\fBrun\\fR and \\fBcatalogue\\fR draw; offscreen when there is no display\n")
  string(APPEND _page ".SH SEE ALSO\n.BR calvoro\\-host (1)\n")
else()
  _calvoro_help(_main)
  string(APPEND _page ".SH NAME\ncalvoro\\-host \\- a small host application that loads the Calvoro reports add-on\n")
  string(APPEND _page ".SH SYNOPSIS\n.B calvoro\\-host\n.RI [ OPTIONS ]\n")
  string(APPEND _page ".SH DESCRIPTION\nLoads the add-on library the way a business application does and merges\n"
    "its \\(lqRapoarte\\(rq menu into a small main window.\n")
  _calvoro_verbatim(_v "${_main}")
  string(APPEND _page "${_v}")
  string(APPEND _page ".SH FILES\n.TP\n.I ${DATADIR}/data\nthe demo data, opened by default\n")
  string(APPEND _page ".SH SEE ALSO\n.BR calvoro (1)\n")
endif()
file(WRITE ${OUT} "${_page}")
