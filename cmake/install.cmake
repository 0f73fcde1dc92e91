# What `cmake --install` puts where: the library with its public headers, a
# CMake package (find_package(PrinterSettings) gives the imported targets
# PrinterSettings::printersettings, the C++ class, and
# PrinterSettings::printersettings_c, the C functions), two pkg-config files
# (printersettings, printersettings-c), the Python binding, and the README
# and licence. The tool's own rules are beside it, in tools/printer-settings/.
# Every path in the installed files is relative to the installed tree, so
# the tree can be moved (or unpacked from a zip) anywhere.
include(CMakePackageConfigHelpers)

set(PS_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/PrinterSettings)

install(TARGETS printersettings printersettings_c EXPORT PrinterSettingsTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# Beside the import library, the module-definition file a Visual C++ host
# makes its own import library of the C interface from. 64-bit Windows has
# one calling convention and no name@N: that build's copy lists the names
# without the suffix.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS include/printer_settings_c.def)
  file(READ include/printer_settings_c.def PS_C_DEF_TEXT)
  string(REGEX REPLACE "@[0-9]+" "" PS_C_DEF_TEXT "${PS_C_DEF_TEXT}")
  string(REGEX REPLACE "(^|\n);[^\n]*" "" PS_C_DEF_TEXT "${PS_C_DEF_TEXT}")
  string(STRIP "${PS_C_DEF_TEXT}" PS_C_DEF_TEXT)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/printer_settings_c.def
    "; The C interface's exports, for an import library of the 64-bit Windows DLL.\n"
    ";   lib /def:printer_settings_c.def /machine:x64 /name:printersettings.dll\n"
    "${PS_C_DEF_TEXT}\n")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/printer_settings_c.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR})
elseif(WIN32)
  install(FILES include/printer_settings_c.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
# And the C interface's import library made from it, for MinGW hosts.
if(WIN32)
  install(FILES ${PS_CAPI_IMPLIB} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(EXPORT PrinterSettingsTargets
  NAMESPACE PrinterSettings::
  DESTINATION ${PS_PACKAGE_DIR})

configure_package_config_file(cmake/PrinterSettingsConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/PrinterSettingsConfig.cmake
  INSTALL_DESTINATION ${PS_PACKAGE_DIR})
# Before 1.0 a minor release may break what the one before offered, so only
# the same major and minor version satisfies a request.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/PrinterSettingsConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/PrinterSettingsConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/PrinterSettingsConfigVersion.cmake
  DESTINATION ${PS_PACKAGE_DIR})

# The pkg-config file finds the prefix from its own place.
set(PS_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH PS_PC_TO_PREFIX /${PS_PC_DIR} /)
string(REGEX REPLACE "/$" "" PS_PC_TO_PREFIX "${PS_PC_TO_PREFIX}")
# Two of them: printersettings for the C++ class, printersettings-c for the C
# functions. On Windows each names its import library by its path, so that
# it links with -static too (which makes -l look for static archives only);
# the C one is the import library whose 32-bit names carry their @N.
if(WIN32)
  set(PS_PC_LIBS "\${libdir}/libprintersettings.dll.a")
  set(PS_PC_C_LIBS "\${libdir}/printersettings_c.lib")
else()
  set(PS_PC_LIBS "-L\${libdir} -lprintersettings")
  set(PS_PC_C_LIBS "-L\${libdir} -lprintersettings")
endif()
set(PS_PC_NAME printersettings)
set(PS_PC_DESCRIPTION "Reads and changes the settings of a virtual printer (the C++ class)")
set(PS_PC_LINK ${PS_PC_LIBS})
configure_file(cmake/printersettings.pc.in ${CMAKE_CURRENT_BINARY_DIR}/printersettings.pc @ONLY)
set(PS_PC_NAME printersettings-c)
set(PS_PC_DESCRIPTION "Reads and changes the settings of a virtual printer (the C functions)")
set(PS_PC_LINK ${PS_PC_C_LIBS})
configure_file(cmake/printersettings.pc.in ${CMAKE_CURRENT_BINARY_DIR}/printersettings-c.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/printersettings.pc
  ${CMAKE_CURRENT_BINARY_DIR}/printersettings-c.pc DESTINATION ${PS_PC_DIR})

# The Python binding, ready for pip: its sources, with a copy of the library
# inside the package, where the package looks for it first.
if(WIN32)
  set(PS_PYTHON_DIR python)
else()
  set(PS_PYTHON_DIR ${CMAKE_INSTALL_DATADIR}/printer-settings/python)
endif()
install(FILES bindings/python/pyproject.toml DESTINATION ${PS_PYTHON_DIR})
install(DIRECTORY bindings/python/printer_settings DESTINATION ${PS_PYTHON_DIR}
  FILES_MATCHING PATTERN "*.py" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)
if(WIN32)
  # As a target, so that the zip's copy is stripped as bin/'s is.
  install(TARGETS printersettings RUNTIME DESTINATION ${PS_PYTHON_DIR}/printer_settings
    ARCHIVE EXCLUDE_FROM_ALL)
else()
  install(FILES $<TARGET_FILE:printersettings> DESTINATION ${PS_PYTHON_DIR}/printer_settings
    RENAME libprintersettings.so.${PS_ABI_VERSION})
endif()

if(WIN32)
  install(FILES README.md LICENSE DESTINATION .)
else()
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/printer-settings)
endif()
