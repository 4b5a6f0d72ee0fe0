# Builds the fuzzer with clang in its own tree and runs it for a bounded
# number of inputs, with a fixed seed so that a CI run can be repeated.
# Called by CTest with SOURCE_DIR, BINARY_DIR and CLANGXX.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja
          -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "fuzzer: configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "fuzzer: build failed")
endif()
file(MAKE_DIRECTORY ${BINARY_DIR}/corpus)
file(COPY ${SOURCE_DIR}/corpus/ DESTINATION ${BINARY_DIR}/corpus)
execute_process(
  COMMAND ${BINARY_DIR}/fuzz_frame -seed=1 -runs=20000 -max_total_time=20 -max_len=4096 -rss_limit_mb=2048
          ${BINARY_DIR}/corpus
  RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "fuzzer found a crash (exit ${ran})")
endif()
