# The house command run as a user runs it: the program installed by
# PackageConsumer.Install into the consumers' fresh prefix, from where it runs
# on its install RPATH alone, so that what is tested is what is installed.
# Each group of house_command_test.py is a test; the README's session is
# another.
set(house_installed_command "${consumer_prefix}/${CMAKE_INSTALL_BINDIR}/house")
foreach(group IN ITEMS Check Show Convert Repair RepairDamage RepairWriters RepairMemory Stats
                    ExitStatus Jobs Progress CommandLine Words EveryFile EarlyRefusal Threads
                    Terminal Streaming Devices)
  add_test(NAME HouseCommand.${group}
           COMMAND "${house_checking_python}" "${CMAKE_CURRENT_LIST_DIR}/house_command_test.py"
                   "${house_installed_command}" ${group}Test)
endforeach()
add_test(NAME HouseCommand.ReadmeSession
         COMMAND "${house_checking_python}" "${CMAKE_CURRENT_LIST_DIR}/check-readme-session.py"
                 "${PROJECT_SOURCE_DIR}/README.md" "${consumer_prefix}/${CMAKE_INSTALL_BINDIR}")
set_tests_properties(HouseCommand.ReadmeSession PROPERTIES PASS_REGULAR_EXPRESSION
                                                           "README session as expected")
get_property(house_command_tests DIRECTORY PROPERTY TESTS)
list(FILTER house_command_tests INCLUDE REGEX "^HouseCommand\\.")
set_tests_properties(${house_command_tests} PROPERTIES FIXTURES_REQUIRED house_installed
                                                       ENVIRONMENT TZ=UTC)
# What repair may take over its start: 64 MiB, three times that where the
# sanitizers' redzones and shadow swell every allocation. AddressSanitizer's
# quarantine of freed memory would grow with the file read.
if(HOUSE_SANITIZERS)
  set(house_repair_memory 192)
else()
  set(house_repair_memory 64)
endif()
set_tests_properties(
  HouseCommand.RepairMemory
  PROPERTIES ENVIRONMENT_MODIFICATION
             "ASAN_OPTIONS=string_append::quarantine_size_mb=16;HOUSE_REPAIR_MEMORY_MIB=set:${house_repair_memory}")
# AddressSanitizer's quarantine of freed memory would grow the memory that
# the conversions are measured in by 256 MiB of its own.
set_tests_properties(HouseCommand.Streaming PROPERTIES ENVIRONMENT_MODIFICATION
                                                       "ASAN_OPTIONS=string_append::quarantine_size_mb=1")
