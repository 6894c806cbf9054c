# Run by CTest after it has listed the frame tests (see CMakeLists.txt): the soak's are slow.
set_tests_properties(${zephlit_soak_TESTS} PROPERTIES LABELS "frames;slow")
