# Helpers shared by every folder's CMakeLists.txt.

set(ZELM_PCH_HEADERS
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList>
  <QtCore/QHash> <QtCore/QDateTime> <QtCore/QObject> <vector> <memory> <string>)

# Every test program links the same Qt modules, so that all of them can use
# one precompiled header: <QtTest/QtTest> pulls in the widget, gui and
# network helpers by the modules linked, and a header built per test program
# costs more than the test's own code.
set(ZELM_TEST_QT_LIBS Qt6::Test Qt6::Widgets Qt6::Network Qt6::Sql Qt6::PrintSupport)

# The libraries share one precompiled header. The test programs share one per
# folder (Qt's test module defines the folder's build path for each program).
set(_zelm_pch_dir ${CMAKE_BINARY_DIR}/pch)
file(WRITE ${_zelm_pch_dir}/pch_lib.cpp "// Builds the libraries' precompiled header.\n")
file(WRITE ${_zelm_pch_dir}/pch_test.cpp "int main() { return 0; }\n")
add_library(zelm_pch_lib STATIC ${_zelm_pch_dir}/pch_lib.cpp)
target_link_libraries(zelm_pch_lib PUBLIC Qt6::Core)
target_precompile_headers(zelm_pch_lib PRIVATE ${ZELM_PCH_HEADERS})

# The name of the target that holds the current folder's test header.
function(_zelm_test_pch out)
  file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  string(MAKE_C_IDENTIFIER "zelm_pch_test_${rel}" host)
  if(NOT TARGET ${host})
    add_executable(${host} ${_zelm_pch_dir}/pch_test.cpp)
    target_link_libraries(${host} PRIVATE ${ZELM_TEST_QT_LIBS})
    target_precompile_headers(${host} PRIVATE <QtTest/QtTest> ${ZELM_PCH_HEADERS})
    set_target_properties(${host} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_zelm_pch_dir})
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

# zelm_add_library(name SOURCES ... [DEPS ...])
# A static library for one folder, its headers reachable as "folder/Unit.h"
# from the repository root.
function(zelm_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} REUSE_FROM zelm_pch_lib)
endfunction()

# zelm_add_qtest(name SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s])
# A Qt Test program registered with CTest; widget tests run offscreen.
function(zelm_add_qtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${ZELM_TEST_QT_LIBS} ${ARG_DEPS})
  _zelm_test_pch(pch_host)
  target_precompile_headers(${name} REUSE_FROM ${pch_host})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}")
endfunction()
