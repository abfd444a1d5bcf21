# calvoro_add_library(name ALIAS alias [GLOB] [SOURCES ...] [PUBLIC ...] [PRIVATE ...])
#   One static library per layer, PIC, with its alias calvoro::<alias>.
#   GLOB takes every *.cpp of the folder (besides SOURCES). PUBLIC lists what
#   the layer's headers need (so its users get it too), PRIVATE what only its
#   sources use.
function(calvoro_add_library name)
  cmake_parse_arguments(ARG "GLOB" "ALIAS" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "calvoro_add_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_ALIAS)
    message(FATAL_ERROR "calvoro_add_library(${name}): ALIAS is required")
  endif()
  set(_srcs ${ARG_SOURCES})
  if(ARG_GLOB)
    file(GLOB _globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(APPEND _srcs ${_globbed})
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  add_library(calvoro::${ARG_ALIAS} ALIAS ${name})
endfunction()

# calvoro_add_test(name [QT_MAIN] SOURCES ... LIBS ...)
#   A GoogleTest executable whose cases ctest lists one by one. Tests find
#   their fixtures through CALVORO_TEST_DATA and run widgets offscreen. Each
#   links the shared helpers of tests/support (calvoro_test_support) and
#   their leak suppressions; QT_MAIN gives it a main that makes a
#   QApplication for the whole run, instead of GoogleTest's own.
function(calvoro_add_test name)
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "calvoro_add_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT_MAIN)
    set(_main calvoro_test_qt_main)
  else()
    set(_main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} calvoro_test_support calvoro_test_leak_suppressions ${_main}
    GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    CALVORO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    CALVORO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CALVORO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CALVORO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
    DISCOVERY_TIMEOUT 60)
endfunction()

# calvoro_add_fuzzer(name SOURCES ... LIBS ...)
#   A libFuzzer target (CALVORO_FUZZ=ON with clang), with the helpers of the
#   test folders on its include path. Built with -fno-sanitize-recover=all
#   (the top-level CALVORO_FUZZ options): the first sanitizer report ends a
#   run as a crash, with its input kept.
function(calvoro_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "calvoro_add_fuzzer(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
