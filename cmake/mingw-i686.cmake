# The compiler of the test programs and the Windows qmpack: MinGW-w64 with the posix thread
# model, which has std::thread and std::mutex (GoogleTest needs them).
set(QM_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
