# The Windows build's tests: the stand-in printer driver, and the suite run
# under Wine in a fresh prefix with a private print server (wine-env.sh),
# once plainly and once with Wine's heap checks.

# The exports' names carry the 32-bit calling convention's decoration only in
# the 32-bit build.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PS_TEST_DRIVER_DEF win32/driver/test_driver_x64.def)
else()
  set(PS_TEST_DRIVER_DEF win32/driver/test_driver.def)
endif()
add_library(ps_test_driver SHARED win32/driver/test_driver.cpp ${PS_TEST_DRIVER_DEF})
set_target_properties(ps_test_driver PROPERTIES
  PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(ps_test_driver PRIVATE winspool advapi32)
target_link_options(ps_test_driver PRIVATE -static-libgcc -static-libstdc++ -static)

# The test program installs the driver from its own directory and loads the
# library's DLL to check its exports.
set_target_properties(ps_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(ps_tests ps_test_driver printersettings)
target_link_libraries(ps_tests PRIVATE winspool advapi32 user32 gdi32)
target_compile_definitions(ps_tests PRIVATE
  PS_LIBRARY_DLL_PATH="Z:$<TARGET_FILE:printersettings>"
  PS_PROJECT_VERSION="${PROJECT_VERSION}" PS_PROJECT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  PS_PROJECT_VERSION_MINOR=${PROJECT_VERSION_MINOR} PS_PROJECT_VERSION_PATCH=${PROJECT_VERSION_PATCH})
target_link_libraries(ps_tests PRIVATE version)
# The tool's version resource is read too, when the tool is built.
if(TARGET printer-settings)
  add_dependencies(ps_tests printer-settings)
  target_compile_definitions(ps_tests PRIVATE PS_TOOL_EXE_PATH="Z:$<TARGET_FILE:printer-settings>")
endif()

set(PS_WINE_ENV ${CMAKE_CURRENT_SOURCE_DIR}/win32/wine-env.sh)
set(PS_WINE_STATE ${CMAKE_BINARY_DIR}/wine)

add_test(NAME wine_setup COMMAND bash ${PS_WINE_ENV} setup ${PS_WINE_STATE})
add_test(NAME wine_teardown COMMAND bash ${PS_WINE_ENV} teardown ${PS_WINE_STATE})
add_test(NAME ps_tests
  COMMAND bash ${PS_WINE_ENV} run ${PS_WINE_STATE} $<TARGET_FILE:ps_tests>)
add_test(NAME ps_tests_heap_checked
  COMMAND bash ${PS_WINE_ENV} run-heap ${PS_WINE_STATE} $<TARGET_FILE:ps_tests> --gtest_brief=1)
set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine_teardown PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
set_tests_properties(ps_tests ps_tests_heap_checked PROPERTIES
  FIXTURES_REQUIRED wine RESOURCE_LOCK wine_prefix TIMEOUT 600)
set_tests_properties(ps_tests_heap_checked PROPERTIES DEPENDS ps_tests)

# The command-line tool, cross-built, finds the library's DLL through
# WINEPATH and lists the print server's queue from the real spooler.
if(TARGET printer-settings)
  add_test(NAME tool_lists_printers
    COMMAND bash ${PS_WINE_ENV} run ${PS_WINE_STATE} $<TARGET_FILE:printer-settings> printers)
  set_tests_properties(tool_lists_printers PROPERTIES
    FIXTURES_REQUIRED wine RESOURCE_LOCK wine_prefix TIMEOUT 120
    ENVIRONMENT "WINEPATH=Z:$<TARGET_FILE_DIR:printersettings>"
    PASS_REGULAR_EXPRESSION "ps-print-server")
  # And changes a setting of that printer through the real spooler: what it
  # stores is what the next run reads back.
  set(PS_TOOL_RUN bash ${PS_WINE_ENV} run ${PS_WINE_STATE} $<TARGET_FILE:printer-settings>
    --printer ps-print-server)
  add_test(NAME tool_sets_and_reads_back
    COMMAND bash -c "\"$0\" \"$@\" set orientation=landscape && \"$0\" \"$@\" get orientation"
      ${PS_TOOL_RUN})
  set_tests_properties(tool_sets_and_reads_back PROPERTIES
    FIXTURES_REQUIRED wine RESOURCE_LOCK wine_prefix TIMEOUT 120 DEPENDS tool_lists_printers
    ENVIRONMENT "WINEPATH=Z:$<TARGET_FILE_DIR:printersettings>"
    PASS_REGULAR_EXPRESSION "^orientation = landscape\r?\nlandscape")
endif()

# One host program in both builds; cross_arch.sh runs the 32-bit and the
# 64-bit one on one prefix, each reading what the other set.
add_executable(ps_cross_arch win32/cross_arch/cross_arch_host.cpp win32/test_driver_install.cpp)
set_target_properties(ps_cross_arch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_include_directories(ps_cross_arch PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ps_cross_arch PRIVATE printersettings winspool advapi32)
target_link_options(ps_cross_arch PRIVATE -static-libgcc -static-libstdc++ -static)
add_dependencies(ps_cross_arch ps_test_driver)

# One writer of several processes that change one printer at once, over the
# C interface of the library's DLL; the suite runs several of them.
# It links as the C test program does and finds the DLL beside itself.
add_executable(ps_writer_host win32/writer_host/writer_host.c)
set_target_properties(ps_writer_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(ps_writer_host printersettings)
target_include_directories(ps_writer_host PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(ps_writer_host PRIVATE printersettings_c)
# The DLL is copied beside it at every build, not only when the host is
# linked again: a host beside an older DLL would test that one.
add_custom_target(ps_writer_host_dll
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:printersettings>
          ${CMAKE_CURRENT_BINARY_DIR}
  DEPENDS printersettings)
add_dependencies(ps_writer_host ps_writer_host_dll)
add_dependencies(ps_tests ps_writer_host)
target_compile_definitions(ps_tests PRIVATE PS_WRITER_HOST_PATH="Z:$<TARGET_FILE:ps_writer_host>")

# The distributable: this build's zip, unpacked, and a host project built
# against it with the cross compiler, run under Wine.
add_test(NAME consumer_zip
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer/windows.sh ${CMAKE_BINARY_DIR}
    ${CMAKE_TOOLCHAIN_FILE} ${CMAKE_CURRENT_BINARY_DIR}/consumer ${PS_WINE_STATE})
set_tests_properties(consumer_zip PROPERTIES
  FIXTURES_REQUIRED wine RESOURCE_LOCK wine_prefix TIMEOUT 300
  PASS_REGULAR_EXPRESSION "every route's hosts ran")

# The edit and snapshot ratios under Wine, in the short mode: a program of
# the project's own beside the test driver, printing its table.
add_executable(ps_wine_ratios ${PROJECT_SOURCE_DIR}/bench/wine_ratios.cpp
                              win32/test_driver_install.cpp)
set_target_properties(ps_wine_ratios PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_include_directories(ps_wine_ratios PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                                                  ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(ps_wine_ratios PRIVATE printersettings winspool advapi32)
target_link_options(ps_wine_ratios PRIVATE -static-libgcc -static-libstdc++ -static)
add_dependencies(ps_wine_ratios ps_test_driver)
# Windows loads the DLL beside the program before the one on WINEPATH.
add_custom_command(TARGET ps_wine_ratios POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:printersettings>
          $<TARGET_FILE_DIR:ps_wine_ratios>)
# The table also goes to wine_ratios.txt, which scripts/test-windows.sh shows.
add_test(NAME wine_ratios
  COMMAND bash -c "set -o pipefail; bash \"$0\" run \"$1\" \"$2\" --short | tee \"$3\""
    ${PS_WINE_ENV} ${PS_WINE_STATE} $<TARGET_FILE:ps_wine_ratios>
    ${CMAKE_CURRENT_BINARY_DIR}/wine_ratios.txt)
set_tests_properties(wine_ratios PROPERTIES
  FIXTURES_REQUIRED wine RESOURCE_LOCK wine_prefix TIMEOUT 300
  ENVIRONMENT "WINEPATH=Z:$<TARGET_FILE_DIR:printersettings>")
