# kv_add_library(<name> [SHARED] SOURCES ... [LIBS ...])
# A subsystem library: static unless SHARED is given, headers found from the
# repository root ("geometry/geompoint.h").
function(kv_add_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# kv_add_test(<name> [GUI] SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# GUI: the test main makes a QApplication (windows, offscreen).
# One GoogleTest executable per folder, run by CTest. Every test runs
# offscreen with its own throw-away configuration and data folders so that
# no test touches the developer's registry hives.
function(kv_add_test name)
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE ${A_LIBS} kv_testmain_gui GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} kv_testmain GTest::gtest)
  endif()
  target_compile_definitions(${name} PRIVATE KV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/platform/testmain/gtest_qt.h)
  add_test(NAME ${name} COMMAND ${name})
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  # Leaks are errors in headless tests. Window, OpenGL and database tests
  # leave the check off: Qt's window system, Mesa and the embedded database
  # engine (whose threads outlive the tests) keep memory to the end.
  if(A_GUI OR "gl" IN_LIST A_LABELS OR "db" IN_LIST A_LABELS)
    set(leaks 0)
  else()
    set(leaks 1)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_RUNTIME_DIR=${home}/run;KROVETA_MACHINE_DIR=${home}/machine;ASAN_OPTIONS=detect_leaks=${leaks};UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    LABELS "${A_LABELS}")
  if(A_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# kv_subsystem(<folder> [SHARED <target>] [LIBS ...] [UI_LIBS ...] [TEST_LIBS ...])
# The library of a subsystem folder from its sources: <folder>/*.cpp gives
# kv_<folder> (or the SHARED target name; main.cpp, a program's entry, is left out), <folder>/ui/*.cpp gives
# kv_<folder>_ui (Qt Widgets), tests/*_test.cpp the headless test
# <folder>_tests and tests/ui/*_test.cpp the window test <folder>_ui_tests.
function(kv_subsystem folder)
  cmake_parse_arguments(A "" "SHARED" "LIBS;UI_LIBS;TEST_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB core CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER core EXCLUDE REGEX "/main\\.cpp$")   # a program's entry point
  file(GLOB ui CONFIGURE_DEPENDS ${dir}/ui/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
  file(GLOB uitests CONFIGURE_DEPENDS ${dir}/tests/ui/*_test.cpp)
  if(A_SHARED)
    set(lib ${A_SHARED})
    kv_add_library(${lib} SHARED SOURCES ${core} LIBS ${A_LIBS})
  elseif(core)
    set(lib kv_${folder})
    kv_add_library(${lib} SOURCES ${core} LIBS ${A_LIBS})
  else()
    set(lib kv_${folder})
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${lib} INTERFACE ${A_LIBS})
  endif()
  set(uilib kv_${folder}_ui)
  if(ui)
    kv_add_library(${uilib} SOURCES ${ui} LIBS ${lib} kv_platform_ui Qt6::Widgets ${A_UI_LIBS})
  else()
    add_library(${uilib} INTERFACE)
    target_link_libraries(${uilib} INTERFACE ${lib} kv_platform_ui Qt6::Widgets ${A_UI_LIBS})
  endif()
  if(tests)
    kv_add_test(${folder}_tests SOURCES ${tests} LIBS ${lib} ${A_TEST_LIBS})
  endif()
  if(uitests)
    kv_add_test(${folder}_ui_tests GUI SOURCES ${uitests} LIBS ${uilib} ${A_TEST_LIBS} LABELS gui)
  endif()
endfunction()

# kv_add_program(<name> SOURCES ... UI_LIB <lib> SUBSYSTEMS <folder> ...)
# A program of the suite. The static libraries of the named subsystem
# folders (and their ui/ libraries) are linked whole: classes stored in
# files register themselves by name from static initialisers, which the
# linker would otherwise drop when nothing in the program names them.
function(kv_add_program name)
  cmake_parse_arguments(A "" "UI_LIB" "SOURCES;SUBSYSTEMS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_UI_LIB})
  set(whole)
  foreach(folder ${A_SUBSYSTEMS})
    foreach(lib kv_${folder} kv_${folder}_ui)
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND whole "$<TARGET_FILE:${lib}>")
      endif()
      target_link_libraries(${name} PRIVATE ${lib})   # and what it needs
    endforeach()
  endforeach()
  if(whole)
    target_link_options(${name} PRIVATE "LINKER:--whole-archive" ${whole} "LINKER:--no-whole-archive")
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
