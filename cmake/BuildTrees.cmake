# Four build trees come from this one source tree:
#   native        the host compiler: the tools, the native tests and, with QM_WITH_WIN32 and
#                 QM_WITH_FUZZ, the three trees below as external projects, so one build and one
#                 ctest cover all;
#   Win32 tests   the posix-thread MinGW compiler (cmake/mingw-i686.cmake): the test programs,
#                 which need GoogleTest and with it std::mutex, the UI driver, the probes and the
#                 Windows qmpack (a vendor's tool);
#   shipped       the win32-thread MinGW compiler (cmake/mingw-i686-win32.cmake), QM_SHIPPED_TREE
#                 ON: the programs that run on a user's machine, down to Windows 95 with
#                 Internet Explorer 4.01 and Windows NT 4.0 SP6a. The
#                 posix runtime (libwinpthread) would import GetTickCount64 (Vista) and the
#                 vectored exception handler calls (XP) into every one of them;
#   fuzz          clang with libFuzzer and the sanitizers (fuzz/, cmake/Fuzz.cmake): the readers of
#                 outside bytes and one fuzz target for each.
option(QM_SHIPPED_TREE "This Win32 tree builds the programs users run, and nothing else" OFF)

# The folders of the programs users run. The Win32 test tree leaves them out, so no shipped
# program is ever built with the posix runtime.
set(QM_SHIPPED_FOLDERS setup demo uninstall)

if(NOT QM_WIN32 AND QM_SHIPPED_TREE)
  message(FATAL_ERROR "QM_SHIPPED_TREE is a setting of a Win32 tree (cmake/mingw-i686-win32.cmake)")
elseif(QM_WIN32)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -v ERROR_VARIABLE qm_compiler_about OUTPUT_QUIET)
  string(REGEX MATCH "Thread model: ([a-z0-9]+)" qm_thread_model "${qm_compiler_about}")
  set(qm_thread_model "${CMAKE_MATCH_1}")
  if(QM_SHIPPED_TREE AND NOT qm_thread_model STREQUAL "win32")
    message(FATAL_ERROR "The shipped programs need the win32-thread MinGW compiler "
                        "(cmake/mingw-i686-win32.cmake); ${CMAKE_CXX_COMPILER} uses the "
                        "'${qm_thread_model}' thread model, whose runtime needs Windows XP or Vista.")
  elseif(NOT QM_SHIPPED_TREE AND qm_thread_model STREQUAL "win32")
    message(FATAL_ERROR "The Win32 test programs need GoogleTest and so std::mutex, which the "
                        "win32-thread compiler lacks: use cmake/mingw-i686.cmake, or set "
                        "QM_SHIPPED_TREE=ON to build the shipped programs.")
  endif()
endif()

# The Windows headers of both Win32 trees declare what Windows 95 with Internet Explorer 4.01 and
# Windows NT 4.0 have, and size their structures for them, so that a newer declaration is not even
# visible and the code the tests run is the code users get; what is newer is looked up at run time.
if(QM_WIN32)
  add_compile_definitions(WINVER=0x0400 _WIN32_WINNT=0x0400 _WIN32_WINDOWS=0x0400 _WIN32_IE=0x0401)
endif()

# The Win32 test programs' time goes to Wine, not to their own code: optimised lightly, they build
# a fifth faster. What users run is optimised for size, since every byte of the setup is
# downloaded and most of its time goes to the system; only the sources where it spends its own
# time keep the full optimisation (QM_SPEED_SOURCES): the loops over every byte of the archive,
# as the package's records are unscrambled to stage it before the window shows, and as the
# extraction checks what it inflates. Measured with bench/setup-speed.sh: with the unscrambling
# at -Os, which does not vectorise its loop, the time to the window was a quarter longer.
if(QM_WIN32 AND NOT QM_SHIPPED_TREE)
  string(REPLACE "-O3" "-O1" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
  string(REPLACE "-O3" "-O1" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
elseif(QM_WIN32)
  string(REPLACE "-O3" "-Os" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
  string(REPLACE "-O3" "-Os" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
endif()
set(QM_SPEED_SOURCES datafile/Scramble.cpp zip/Crc32.cpp zip/CheckedSink.cpp zip/EntryDecoder.cpp)

# What users run is the same bytes whoever builds it, wherever: no link time in the PE header,
# and no source or build folder in the code (__FILE__ in an assertion would bring one).
if(QM_WIN32 AND QM_SHIPPED_TREE)
  add_link_options(-Wl,--no-insert-timestamp)
  # The PE header asks for the Windows that the 95 family and NT 4.0 are (4.0): both refuse a
  # program that asks for a newer subsystem or system. The linker's defaults are the same today;
  # pinned, they stay so.
  add_link_options(-Wl,--major-subsystem-version,4,--minor-subsystem-version,0
                   -Wl,--major-os-version,4,--minor-os-version,0)
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
  # What users run imports kernel32, user32, gdi32, advapi32 and msvcrt only, the libraries that
  # Windows takes from its system folder on every supported system (scripts/known-dlls.txt); the
  # others (shell32, ole32, comdlg32, comctl32...) are loaded by full path and their functions
  # looked up (platform/win32/SystemLibrary.h). Without CMake's longer default list, a call into
  # one of them does not link.
  set(CMAKE_C_STANDARD_LIBRARIES "-lkernel32 -luser32 -lgdi32 -ladvapi32")
  set(CMAKE_CXX_STANDARD_LIBRARIES "-lkernel32 -luser32 -lgdi32 -ladvapi32")
  # Each function and object in a section of its own, and the sections nothing refers to left
  # out (39 KB of the setup stub). The linker keeps every unwind table, though, and with it the
  # function it describes: a library member that comes in stays nearly whole (the C++ library's
  # compiled std::string did, 27 KiB), so what a program does not call is kept from coming in.
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
  # A link map beside each program's objects, where the link runs, for scripts/size-report.sh:
  # where every byte comes from and which reference brought each library member in.
  add_link_options("-Wl,-Map=$<TARGET_PROPERTY:BINARY_DIR>/$<TARGET_PROPERTY:NAME>.map")
endif()

# qm_add_tree_folder(DIR): adds DIR as this tree needs it. A Win32 tree builds its own programs
# and, of the library folders, only what those programs link (EXCLUDE_FROM_ALL).
macro(qm_add_tree_folder qm_dir)
  if(NOT QM_WIN32)
    add_subdirectory(${qm_dir})
  elseif("${qm_dir}" IN_LIST QM_SHIPPED_FOLDERS)
    if(QM_SHIPPED_TREE)
      add_subdirectory(${qm_dir})
    endif()
  elseif("${qm_dir}" MATCHES "^(tests|tools|bench|fuzz)(/|$)")
    if(NOT QM_SHIPPED_TREE)
      add_subdirectory(${qm_dir})
    endif()
  else()
    add_subdirectory(${qm_dir} EXCLUDE_FROM_ALL)
    if(QM_SHIPPED_TREE)
      foreach(qm_source IN LISTS QM_SPEED_SOURCES)
        if(qm_source MATCHES "^${qm_dir}/[^/]+$")
          # After the folder's -Os, so this one counts.
          set_source_files_properties(${PROJECT_SOURCE_DIR}/${qm_source}
            DIRECTORY ${PROJECT_SOURCE_DIR}/${qm_dir} PROPERTIES COMPILE_OPTIONS -O3)
        endif()
      endforeach()
    endif()
  endif()
endmacro()

# qm_win32_tree_dir(VARIABLE LEAF): the default folder of a Win32 tree: beside a build folder
# named "native" (build/native, build/win32), else inside this one.
function(qm_win32_tree_dir variable leaf)
  get_filename_component(name ${CMAKE_BINARY_DIR} NAME)
  if(name STREQUAL "native")
    get_filename_component(parent ${CMAKE_BINARY_DIR} DIRECTORY)
    set(${variable} ${parent}/${leaf} PARENT_SCOPE)
  else()
    set(${variable} ${CMAKE_BINARY_DIR}/${leaf} PARENT_SCOPE)
  endif()
endfunction()

# qm_add_win32_tree(TARGET FOLDER TOOLCHAIN SHIPPED): one Win32 tree as an external project of
# the native build, built on every build (its own build knows what is up to date).
function(qm_add_win32_tree target folder toolchain shipped)
  include(ExternalProject)
  ExternalProject_Add(${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${folder}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}
      -DCMAKE_BUILD_TYPE=Release
      -DQM_SHIPPED_TREE=${shipped}
      -DQM_DATAFILE_KEY=${QM_DATAFILE_KEY}
      -DQM_URL_UPDATE_INFO=${QM_URL_UPDATE_INFO}
      -DQM_WINE_TEMPLATE_DIR=${QM_WINE_TEMPLATE_DIR}
      -DQM_WINE_PREFIXES_DIR=${QM_WINE_PREFIXES_DIR}
      -DQM_WINE_FIXTURE_FROM_PARENT=ON
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    STEP_TARGETS build)
endfunction()
