# Checks that README.md shows the example program exactly as tests/examples/
# holds it, and what it prints exactly as it printed it. Run with -DREADME=..., -DSOURCE=... and
# -DPROGRAM=... (the example built from SOURCE).
file(READ "${README}" readme)
file(READ "${SOURCE}" source)
execute_process(COMMAND "${PROGRAM}" OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the example program ended with status ${status}")
endif()
string(FIND "${readme}" "```cpp\n${source}```\n" source_at)
if(source_at EQUAL -1)
  message(FATAL_ERROR "README.md does not show ${SOURCE} as it stands")
endif()
string(FIND "${readme}" "```text\n${output}```\n" output_at)
if(output_at EQUAL -1)
  message(FATAL_ERROR "README.md does not show what the example prints:\n${output}")
endif()
