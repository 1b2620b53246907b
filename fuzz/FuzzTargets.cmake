# qm_add_fuzz_target(NAME SOURCES ... LIBS ... RUNS N): a libFuzzer program and its CTest entries.
# The corpus program writes each target's seeds and kept cases into inputs/seeds/NAME and
# inputs/kept/NAME at test time (fixture qm_fuzz_corpus). fuzz.NAME.replay runs every one of them
# once; fuzz.NAME.pass fuzzes N runs from them with a fixed seed, in a fresh work folder and
# without rereading it on a timer (-reload=0), so that a CI run is the same every time. Inputs
# that fail are kept in findings/ of this build.
set(QM_FUZZ_CORPUS ${CMAKE_BINARY_DIR}/inputs)
set(QM_FUZZ_FINDINGS ${CMAKE_BINARY_DIR}/findings)
set(QM_FUZZ_WORK ${CMAKE_BINARY_DIR}/work)

function(qm_add_fuzz_target name)
  cmake_parse_arguments(F "" "RUNS" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY QM_FUZZ_TARGETS ${name})

  set(inputs ${QM_FUZZ_CORPUS}/seeds/${name} ${QM_FUZZ_CORPUS}/kept/${name})
  set(options -timeout=10 -rss_limit_mb=2048 -artifact_prefix=${QM_FUZZ_FINDINGS}/${name}-)
  add_test(NAME fuzz.${name}.replay
           COMMAND bash ${PROJECT_SOURCE_DIR}/RunFuzz.sh replay $<TARGET_FILE:fuzz_${name}>
                   ${QM_FUZZ_WORK}/${name} ${inputs} -- ${options})
  add_test(NAME fuzz.${name}.pass
           COMMAND bash ${PROJECT_SOURCE_DIR}/RunFuzz.sh pass $<TARGET_FILE:fuzz_${name}>
                   ${QM_FUZZ_WORK}/${name} ${inputs} -- ${options} -seed=1 -runs=${F_RUNS} -reload=0)
  set_tests_properties(fuzz.${name}.replay fuzz.${name}.pass PROPERTIES
                       FIXTURES_REQUIRED qm_fuzz_corpus LABELS fuzz)
endfunction()
