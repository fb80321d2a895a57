# Run by ctest after the timed suites are discovered (tests/CMakeLists.txt).
set_tests_properties(${ostrel_timed_tests} PROPERTIES LABELS "unit;timing")
