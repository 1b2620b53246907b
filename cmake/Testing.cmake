# Unit tests: the same GoogleTest sources build natively (sanitizers on) and as Win32 programs that
# run under Wine, one CTest entry per program, each in a prefix of its own. The shipped tree has
# neither GoogleTest nor tests: its compiler has no std::mutex.
if(QM_SHIPPED_TREE)
elseif(QM_WIN32)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Debian's GoogleTest sources define these names themselves; older ones do not.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  foreach(t gtest gtest_main)
    target_compile_options(${t} PRIVATE -w)
  endforeach()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# qm_add_unit_test(NAME SOURCES ... LIBS ... [WINE]): WINE also builds it for Windows.
function(qm_add_unit_test name)
  cmake_parse_arguments(T "WINE" "" "SOURCES;LIBS" ${ARGN})
  if(QM_SHIPPED_TREE OR (QM_WIN32 AND NOT T_WINE))
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  if(QM_WIN32)
    qm_add_wine_test(${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Wine.cmake)
