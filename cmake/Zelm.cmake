# Helpers shared by every folder's CMakeLists.txt.

set(ZELM_PCH_HEADERS
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList>
  <QtCore/QHash> <QtCore/QDateTime> <QtCore/QObject> <vector> <memory> <string>)

# zelm_add_library(name SOURCES ... [DEPS ...])
# A static library for one folder, its headers reachable as "folder/Unit.h"
# from the repository root.
function(zelm_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${ZELM_PCH_HEADERS})
endfunction()

# zelm_add_qtest(name SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s])
# A Qt Test program registered with CTest; widget tests run offscreen.
function(zelm_add_qtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE <QtTest/QtTest> ${ZELM_PCH_HEADERS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}")
endfunction()
