# Sanitizer and fuzzing flags, applied to the whole tree.
#
# KELPO_SANITIZE: every target gets ASan + UBSan, and any report aborts the
# program so that a test cannot pass with a finding.
# KELPO_FUZZ: the code under test is instrumented for libFuzzer; only the
# fuzz targets are meant to be built in such a tree.

if(KELPO_SANITIZE AND KELPO_FUZZ)
  message(FATAL_ERROR "KELPO_SANITIZE and KELPO_FUZZ are separate build trees")
endif()

if(KELPO_SANITIZE)
  set(_kelpo_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_kelpo_san})
  add_link_options(${_kelpo_san})
  # Programs that are not ours (isql, python3, perl, php) load our driver in
  # end-to-end tests; they need the ASan run-time preloaded.
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE KELPO_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

if(KELPO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KELPO_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
