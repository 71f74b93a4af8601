# zel_add_fuzzer(<name> SOURCES ... [HEADERS ...] [INCLUDES ...] [LINK ...] DICT file SEEDS dir... [MAX_LEN n])
# A libFuzzer program <name>er (target <name>), built with clang beside the
# project's compiler, and one ctest test <name>_bounded that runs it for a few
# seconds from the seeds: the files of each SEEDS folder and of its
# sub-folders, except those whose names start with a dot (libFuzzer passes
# over them; name such a folder as a SEEDS folder of its own). The bounded run
# has a fixed random seed, so a test run replays the same inputs (a failure
# repeats; a longer run by hand, without -seed, explores). New inputs go to
# the build folder's corpus; the seeds stay read-only. Nothing is built when
# clang or its fuzzer runtime is missing.
#
# Each source is compiled on its own (in parallel, rebuilt from its depfile
# when a header changes), and once per folder: the fuzzers of one folder that
# share the library's sources share their objects. HEADERS is accepted for
# callers' clarity; the depfiles track the headers.

# The object of `source` for the fuzzers of the current folder, made once.
function(zel_fuzz_object source flags out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
  set(object ${CMAKE_CURRENT_BINARY_DIR}/fuzz_objects/${rel}.o)
  get_property(made DIRECTORY PROPERTY ZEL_FUZZ_OBJECTS)
  if(NOT object IN_LIST made)
    add_custom_command(OUTPUT ${object}
      COMMAND ${ZEL_CLANGXX} ${flags} -I${PROJECT_SOURCE_DIR} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${rel} for the fuzzers"
      VERBATIM)
    set_property(DIRECTORY APPEND PROPERTY ZEL_FUZZ_OBJECTS ${object})
  endif()
  set(${out} ${object} PARENT_SCOPE)
endfunction()

function(zel_add_fuzzer name)
  cmake_parse_arguments(ARG "" "DICT;MAX_LEN" "SEEDS;SOURCES;HEADERS;INCLUDES;LINK" ${ARGN})
  find_program(ZEL_CLANGXX NAMES clang++ clang++-14)
  if(NOT ZEL_CLANGXX)
    message(STATUS "${name}: clang++ not found, fuzzer not built")
    return()
  endif()
  # Line tables are enough for the sanitizers' reports to name files and lines.
  set(flags -std=c++20 -O1 -gline-tables-only -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  if(NOT DEFINED ZEL_FUZZER_LINKS)
    set(probe ${CMAKE_BINARY_DIR}/fuzz_probe.cpp)
    file(WRITE ${probe} "#include <cstdint>\n#include <cstddef>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
    execute_process(COMMAND ${ZEL_CLANGXX} ${flags} ${probe} -o ${CMAKE_BINARY_DIR}/fuzz_probe
                    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(ZEL_FUZZER_LINKS ON CACHE INTERNAL "clang can link -fsanitize=fuzzer")
    else()
      set(ZEL_FUZZER_LINKS OFF CACHE INTERNAL "clang can link -fsanitize=fuzzer")
    endif()
  endif()
  if(NOT ZEL_FUZZER_LINKS)
    message(STATUS "${name}: ${ZEL_CLANGXX} cannot link -fsanitize=fuzzer (libclang-rt-dev missing?), fuzzer not built")
    return()
  endif()
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 8192)
  endif()

  set(compile_flags ${flags})
  foreach(folder ${ARG_INCLUDES})
    list(APPEND compile_flags -I${folder})
  endforeach()
  set(objects "")
  foreach(source ${ARG_SOURCES})
    zel_fuzz_object(${source} "${compile_flags}" object)
    list(APPEND objects ${object})
  endforeach()
  set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/${name}er)
  add_custom_command(OUTPUT ${fuzzer}
    COMMAND ${ZEL_CLANGXX} ${flags} ${objects} ${ARG_LINK} -o ${fuzzer}
    DEPENDS ${objects}
    COMMENT "Linking ${name}er with clang"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${fuzzer})

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}_bounded
    COMMAND ${fuzzer} -seed=1 -max_total_time=5 -timeout=10 -rss_limit_mb=2048 -max_len=${ARG_MAX_LEN} -close_fd_mask=1
            -dict=${ARG_DICT} ${corpus} ${ARG_SEEDS})
  set_tests_properties(${name}_bounded PROPERTIES LABELS cpu TIMEOUT 120)
endfunction()
