# The container's scrambling key: 13 letters and digits, the same in every program that reads or
# writes Setup.000 and Uninstall.000 (the wizard, qmpack, the uninstaller). Every build tree
# takes it from here, so there is one default.
set(QM_DATAFILE_KEY "Vq7Lm2Xk9Rt4P" CACHE STRING "Scrambling key of the record container")
if(NOT QM_DATAFILE_KEY MATCHES "^[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]$")
  message(FATAL_ERROR "QM_DATAFILE_KEY must be 13 letters and digits")
endif()
