# cmake -DMODE=<mode> -DBUILD_DIR=... -DPREFIX=... -DWORK=... [layout] -P InstallTest.cmake
# The installed tree as its users meet it. MODE:
#   tree      installs the build into PREFIX (afresh) and checks the layout;
#   cmake     builds host/ against find_package(Calvoro) from PREFIX alone
#             and runs it;
#   pkgconfig builds host/TinyHost.cpp with the flags of PREFIX's calvoro.pc
#             and runs it;
#   tool      runs the installed calvoro on an installed demo report to PDF;
#   demohost  runs the installed calvoro-host with no --addon.
# A test prints "SKIP: <reason>" when a program it needs is missing.
cmake_minimum_required(VERSION 3.25)
foreach(_v MODE BUILD_DIR PREFIX WORK LIBDIR BINDIR INCLUDEDIR DATADIR MANDIR DOCDIR SONAME_FILE HERE)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "InstallTest.cmake: ${_v} is not set")
  endif()
endforeach()
set(ENV{QT_QPA_PLATFORM} offscreen)
# Nothing of the build may be found through the environment.
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{CMAKE_PREFIX_PATH})

# Runs a command in DIR; fails with its output unless it exits 0.
function(_run out dir)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    string(REPLACE ";" " " _cmd "${ARGN}")
    message(FATAL_ERROR "${_cmd}\nexited with ${_rc}\nstdout:\n${_out}\nstderr:\n${_err}")
  endif()
  set(${out} "${_out}" PARENT_SCOPE)
endfunction()

# A fresh folder of this test's own below WORK.
function(_fresh out name)
  set(_d ${WORK}/${name})
  file(REMOVE_RECURSE ${_d})
  file(MAKE_DIRECTORY ${_d})
  set(${out} ${_d} PARENT_SCOPE)
endfunction()

# What a host built against PREFIX printed: the name twice, the library
# loaded from PREFIX under its ABI name.
function(_check_host_output text)
  file(REAL_PATH ${PREFIX}/${LIBDIR}/${SONAME_FILE} _expected_lib)
  if(NOT text MATCHES "linked: Calvoro\nloaded: Calvoro\nfrom: ([^\n]*)\n")
    message(FATAL_ERROR "the host printed:\n${text}\nexpected the name \"Calvoro\" linked and loaded")
  endif()
  file(REAL_PATH ${CMAKE_MATCH_1} _loaded)
  if(NOT _loaded STREQUAL _expected_lib)
    message(FATAL_ERROR "the host loaded ${_loaded}, not the installed ${_expected_lib}")
  endif()
endfunction()

# A sanitized add-on needs a sanitized host (the runtime must come first).
set(_host_flags "")
if(SANITIZE)
  set(_host_flags "-fsanitize=address,undefined")
endif()

if(MODE STREQUAL "tree")
  file(REMOVE_RECURSE ${PREFIX})
  _run(_out ${BUILD_DIR} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
  # Each file a user, a host developer or the package expects.
  set(_expected
    ${BINDIR}/calvoro ${BINDIR}/calvoro-host
    ${LIBDIR}/libcalvoro.so ${LIBDIR}/${SONAME_FILE} ${LIBDIR}/libcalvoro.so.1.0.0
    ${INCLUDEDIR}/calvoro/addon.h
    ${LIBDIR}/cmake/Calvoro/CalvoroConfig.cmake ${LIBDIR}/cmake/Calvoro/CalvoroConfigVersion.cmake
    ${LIBDIR}/cmake/Calvoro/CalvoroTargets.cmake ${LIBDIR}/pkgconfig/calvoro.pc
    ${DATADIR}/calvoro/reports/Lista_Clienti.rpt ${DATADIR}/calvoro/reports/Facturi_Judet_Perioada.rpt
    ${DATADIR}/calvoro/reports/Plafon_Credit_Clienti.rpt
    ${DATADIR}/calvoro/data/Firm.DB ${DATADIR}/calvoro/data/Clienti.DB ${DATADIR}/calvoro/data/Clienti.MB
    ${DATADIR}/calvoro/data/Produse.DB ${DATADIR}/calvoro/data/Facturi.DB ${DATADIR}/calvoro/data/Linii_Factura.DB
    ${DATADIR}/calvoro/catalog/KVL_CST_REP.DB ${DATADIR}/calvoro/catalog/KV_Link.DB
    ${DOCDIR}/README.md ${DOCDIR}/copyright)
  set(_missing "")
  foreach(_f IN LISTS _expected)
    if(NOT EXISTS ${PREFIX}/${_f})
      string(APPEND _missing "\n  ${_f}")
    endif()
  endforeach()
  file(GLOB _man ${PREFIX}/${MANDIR}/man1/calvoro.1*)
  if(NOT _man)
    string(APPEND _missing "\n  ${MANDIR}/man1/calvoro.1")
  endif()
  if(_missing)
    message(FATAL_ERROR "not installed below ${PREFIX}:${_missing}")
  endif()
  # The links: the development name and the ABI name lead to the library.
  foreach(_link libcalvoro.so ${SONAME_FILE})
    if(NOT IS_SYMLINK ${PREFIX}/${LIBDIR}/${_link})
      message(FATAL_ERROR "${LIBDIR}/${_link} is not a link to the library")
    endif()
  endforeach()
  find_program(_readelf readelf)
  if(_readelf)
    _run(_dyn ${WORK} ${_readelf} -d ${PREFIX}/${LIBDIR}/libcalvoro.so.1.0.0)
    if(NOT _dyn MATCHES "\\(SONAME\\)[^\n]*\\[${SONAME_FILE}\\]")
      message(FATAL_ERROR "the library's SONAME is not ${SONAME_FILE}:\n${_dyn}")
    endif()
  endif()

elseif(MODE STREQUAL "cmake")
  if(NOT CXX OR NOT EXISTS "${CXX}")
    message(STATUS "SKIP: no C++ compiler (${CXX})")
    return()
  endif()
  _fresh(_dir cmake-host)
  set(_generator)
  if(GENERATOR)
    set(_generator -G ${GENERATOR})
    if(MAKE_PROGRAM)
      list(APPEND _generator -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
    endif()
  endif()
  _run(_out ${_dir} ${CMAKE_COMMAND} -S ${HERE}/host -B ${_dir}/build ${_generator}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${PREFIX}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
    "-DCMAKE_CXX_FLAGS=${_host_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${_host_flags}")
  _run(_out ${_dir} ${CMAKE_COMMAND} --build ${_dir}/build)
  _run(_out ${WORK} ${_dir}/build/tiny_host)
  _check_host_output("${_out}")

elseif(MODE STREQUAL "pkgconfig")
  if(NOT CXX OR NOT EXISTS "${CXX}")
    message(STATUS "SKIP: no C++ compiler (${CXX})")
    return()
  endif()
  find_program(_pkgconfig pkg-config)
  if(NOT _pkgconfig)
    message(STATUS "SKIP: no pkg-config")
    return()
  endif()
  _fresh(_dir pkgconfig-host)
  set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
  _run(_flags ${_dir} ${_pkgconfig} --cflags --libs calvoro)
  _run(_addon ${_dir} ${_pkgconfig} --variable=addon calvoro)
  _run(_libdir ${_dir} ${_pkgconfig} --variable=libdir calvoro)
  separate_arguments(_flags UNIX_COMMAND "${_flags}")
  string(STRIP "${_addon}" _addon)
  string(STRIP "${_libdir}" _libdir)
  separate_arguments(_extra UNIX_COMMAND "${_host_flags}")
  _run(_out ${_dir} ${CXX} ${_extra} -o ${_dir}/tiny_host ${HERE}/host/TinyHost.cpp
    "-DCALVORO_ADDON_LIBRARY=\"${_addon}\"" ${_flags} -ldl -Wl,-rpath,${_libdir})
  _run(_out ${WORK} ${_dir}/tiny_host)
  _check_host_output("${_out}")

elseif(MODE STREQUAL "tool")
  _fresh(_dir tool-run)
  set(_reports ${PREFIX}/${DATADIR}/calvoro/reports)
  set(_report ${_reports}/Facturi_Judet_Perioada.rpt)
  set(_params -p Judet=Cluj -p Data_De_La=01/01/2024 -p Data_Pana_La=31/12/2024)
  # By path, with the installed data, as a user copies it from the manual.
  _run(_out ${_dir} ${PREFIX}/${BINDIR}/calvoro run ${_report} --data ${PREFIX}/${DATADIR}/calvoro/data
    ${_params} -o ${_dir}/by-path.pdf --no-write-back)
  # The shared definition must stay the same file: rewritten in place (as
  # a write-back does, through a new file) it would change its inode, and
  # written by a user who may not write it, the run would fail.
  find_program(_stat stat)
  set(_inode_before "")
  if(_stat)
    _run(_inode_before ${_dir} ${_stat} -c %i ${_report})
  endif()
  file(SHA256 ${_report} _before)
  # By its bare name: the demo report and the demo data are found from the
  # program's folder, and the shared definition is left as it was.
  file(MAKE_DIRECTORY ${_dir}/tmp)
  set(ENV{TMPDIR} ${_dir}/tmp)
  _run(_out ${_dir} ${PREFIX}/${BINDIR}/calvoro run Facturi_Judet_Perioada ${_params} -o ${_dir}/by-name.pdf)
  unset(ENV{TMPDIR})
  file(SHA256 ${_report} _after)
  set(_inode_after "")
  if(_stat)
    _run(_inode_after ${_dir} ${_stat} -c %i ${_report})
  endif()
  if(NOT _before STREQUAL _after OR NOT _inode_before STREQUAL _inode_after)
    message(FATAL_ERROR "running the demo report by name rewrote the installed ${_report}")
  endif()
  # Nor is anything of the run left in the temporary folder.
  file(GLOB _left LIST_DIRECTORIES true ${_dir}/tmp/calvoro-*)
  if(_left)
    message(FATAL_ERROR "the run left ${_left}")
  endif()
  find_program(_pdftotext pdftotext)
  foreach(_pdf by-path by-name)
    file(READ ${_dir}/${_pdf}.pdf _head LIMIT 5 HEX)
    if(NOT _head STREQUAL "255044462d") # %PDF-
      message(FATAL_ERROR "${_dir}/${_pdf}.pdf is not a PDF")
    endif()
    if(_pdftotext)
      _run(_text ${_dir} ${_pdftotext} ${_dir}/${_pdf}.pdf -)
      foreach(_want "Facturile clientilor unui judet intr-o perioada" "Cluj" "Total general:")
        string(FIND "${_text}" "${_want}" _at)
        if(_at LESS 0)
          message(FATAL_ERROR "${_pdf}.pdf lacks \"${_want}\":\n${_text}")
        endif()
      endforeach()
    endif()
  endforeach()

elseif(MODE STREQUAL "demohost")
  _fresh(_dir demo-host)
  _run(_out ${_dir} ${PREFIX}/${BINDIR}/calvoro-host --list)
  if(NOT _out MATCHES "^Calvoro\n&Rapoarte")
    message(FATAL_ERROR "calvoro-host --list printed:\n${_out}\nexpected the add-on's name and menu")
  endif()

else()
  message(FATAL_ERROR "InstallTest.cmake: unknown MODE ${MODE}")
endif()
