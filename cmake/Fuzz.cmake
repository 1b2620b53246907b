# The fuzz tree (fuzz/) is a clang build of its own; the native build drives it as an external
# project, so one build makes it and one ctest runs its entries (fuzz.*: the corpus, then per
# target a replay of the seeds and kept cases and a short pass with a fixed seed).
function(qm_add_fuzz_tree)
  find_program(QM_CLANG clang)
  find_program(QM_CLANGXX clang++)
  if(NOT QM_CLANG OR NOT QM_CLANGXX)
    message(FATAL_ERROR "The fuzz targets need clang and libclang-rt-14-dev (scripts/test.sh "
                        "installs them), or configure with -DQM_WITH_FUZZ=OFF")
  endif()
  qm_win32_tree_dir(fuzz_default fuzz)  # beside build/native, as the Win32 trees are
  set(QM_FUZZ_BUILD_DIR ${fuzz_default} CACHE PATH "Build folder of the fuzz targets")
  include(ExternalProject)
  ExternalProject_Add(qm_fuzz
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/fuzz
    BINARY_DIR ${QM_FUZZ_BUILD_DIR}
    CMAKE_ARGS
      -DCMAKE_C_COMPILER=${QM_CLANG}
      -DCMAKE_CXX_COMPILER=${QM_CLANGXX}
      -DQM_DATAFILE_KEY=${QM_DATAFILE_KEY}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  file(WRITE ${CMAKE_BINARY_DIR}/FuzzTests.cmake
       "if(EXISTS \"${QM_FUZZ_BUILD_DIR}/CTestTestfile.cmake\")\n"
       "  subdirs(\"${QM_FUZZ_BUILD_DIR}\")\n"
       "endif()\n")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_BINARY_DIR}/FuzzTests.cmake)
endfunction()
