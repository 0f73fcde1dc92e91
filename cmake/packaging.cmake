# The Windows distributables: `cpack` in a Windows build makes one zip of
# what `cmake --install` puts in place (the DLL and the tool in bin/, the
# MinGW import library and the C interface's .def in lib/ with the CMake
# package and the pkg-config file, the headers in include/, the README and
# the licence at the top), named for the project version and the bitness:
# printer-settings-0.2.0-win32.zip, printer-settings-0.2.0-win64.zip.
if(NOT WIN32)
  return()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PS_WINDOWS_BITS win64)
else()
  set(PS_WINDOWS_BITS win32)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME printer-settings)
set(CPACK_PACKAGE_VENDOR "the printer-settings developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME printer-settings-${PROJECT_VERSION}-${PS_WINDOWS_BITS})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# Unpacks into a directory of its own name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Without the debugging sections.
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
include(CPack)
