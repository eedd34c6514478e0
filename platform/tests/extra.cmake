# Included by platform/CMakeLists.txt with the tests.

# A helper program of the registry tests: writes numbered values into one
# hive file, so that two of them can write the same hive at once.
add_executable(kv_regwriter ${CMAKE_CURRENT_SOURCE_DIR}/tests/regwriter_main.cpp)
target_link_libraries(kv_regwriter PRIVATE kv_platform)
add_dependencies(platform_tests kv_regwriter)
target_compile_definitions(platform_tests PRIVATE KV_REGWRITER_PATH="$<TARGET_FILE:kv_regwriter>")
