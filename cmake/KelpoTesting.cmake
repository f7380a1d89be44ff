# Test helpers.
#
# kelpo_add_test(<name> SOURCES ... [LIBS ...] [INCLUDES ...] [DEFINITIONS ...]
#                [DEPENDS ...])
#   A GoogleTest program, registered with CTest case by case. Not built in a
#   fuzzing tree, so callers describe the whole target here rather than
#   touching it afterwards. DEPENDS names targets (programs the test starts)
#   that must be built first.
# kelpo_add_fuzzer(<name> SOURCE <file> CORPUS <dir> [LIBS ...])
#   A libFuzzer target, built only in a fuzzing tree; CTest runs it for a
#   short, bounded time over a copy of its seed corpus (label "fuzz").

set(KELPO_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")

if(NOT KELPO_FUZZ)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

add_custom_target(kelpo_fuzzers)

function(kelpo_add_test name)
  if(KELPO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${T_INCLUDES})
  target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
endfunction()

function(kelpo_add_fuzzer name)
  if(NOT KELPO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCE})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(kelpo_fuzzers ${name})
  set(work ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            $<TARGET_FILE:${name}> -max_total_time=${KELPO_FUZZ_SECONDS}
            -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${work} ${F_CORPUS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  file(MAKE_DIRECTORY ${work})
endfunction()
