# kel_add_test_folder(<name> [USES_DISPLAY] SOURCES ... LIBS ...)
# One GoogleTest executable per folder of tests/, registered with ctest. Tests
# that open windows share one X display, and a window shown takes its keyboard
# focus from whichever window had it, so they never run at the same time as
# each other (they may alongside everything else). Outside the display folders
# a window test says so by its suite's name, ending in "WindowTest".
function(kel_add_test_folder name)
    cmake_parse_arguments(ARG "USES_DISPLAY" "" "SOURCES;LIBS" ${ARGN})
    set(exe test_${name})
    add_executable(${exe} ${ARG_SOURCES})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    kel_test_build_speed(${exe})
    target_compile_definitions(${exe} PRIVATE
        KEL_BUILD_DIR="${CMAKE_BINARY_DIR}" KEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # A window test that plays a drawn match runs at what a software
    # rasteriser on a busy machine manages, well past the default limit.
    set(display_properties PROPERTIES RESOURCE_LOCK x_display TIMEOUT 1800)
    if(ARG_USES_DISPLAY)
        gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                             ${display_properties})
    else()
        gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                             TEST_FILTER "-*WindowTest.*")
        gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                             TEST_FILTER "*WindowTest.*" ${display_properties})
    endif()
endfunction()

# kel_test_build_speed(<target>): the test programs' share of build time is
# mostly the same headers (GoogleTest, the standard library, the guest fixture)
# and the same template code compiled again for every file. So every test
# target reuses test_support's precompiled header (tests/support/test_pch.h),
# and the files of a test folder compile KEL_TEST_UNITY_BATCH at a time as one
# translation unit, with KEL_TEST_CXX_FLAGS. The files of a folder therefore
# must not define the same name twice, even in anonymous namespaces, nor leave
# macros behind; a file that cannot share is listed in KEL_TESTS_ALONE
# (tests/CMakeLists.txt).
function(kel_test_build_speed target)
    # Test code is built far more often than it runs long: less optimisation
    # and line tables only halve its compile time (the last -O and -g given
    # win over the build type's). The product keeps the build type's flags.
    if(KEL_TEST_CXX_FLAGS AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
        separate_arguments(test_flags UNIX_COMMAND "${KEL_TEST_CXX_FLAGS}")
        target_compile_options(${target} PRIVATE ${test_flags})
    endif()
    if(KEL_PCH AND TARGET test_support AND NOT target STREQUAL "test_support")
        target_precompile_headers(${target} REUSE_FROM test_support)
    endif()
    if(KEL_UNITY_TESTS)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KEL_TEST_UNITY_BATCH})
    endif()
    if(KEL_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        # GCC before 13 drops the "#pragma GCC diagnostic" state of a precompiled
        # header, so libstdc++'s own silencing of these false positives in
        # std::string is lost; GCC 13 keeps it.
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    endif()
endfunction()

# kel_unity_by_folder(<target> <batch>): the library's files compile <batch> at
# a time as one translation unit, never mixing folders, so only the files of one
# folder must keep their names apart (the same rule as the test folders). A
# file with SKIP_UNITY_BUILD_INCLUSION set compiles alone.
function(kel_unity_by_folder target batch)
    get_target_property(sources ${target} SOURCES)
    get_target_property(root ${target} SOURCE_DIR)
    set(keys)
    foreach(src ${sources})
        if(NOT src MATCHES "\\.(cpp|cc|cxx)$")
            continue()
        endif()
        get_filename_component(path ${src} ABSOLUTE BASE_DIR ${root})
        get_source_file_property(alone ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
        if(alone)
            continue()
        endif()
        get_filename_component(folder ${path} DIRECTORY)
        file(RELATIVE_PATH rel ${root} ${folder})
        string(MAKE_C_IDENTIFIER "unity_${rel}" key)
        if(NOT DEFINED count_${key})
            set(count_${key} 0)
        endif()
        math(EXPR index "${count_${key}} / ${batch}")
        set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${key}_${index}")
        math(EXPR count_${key} "${count_${key}} + 1")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# kel_add_bench(<name> SOURCES ... LIBS ...): built, not run by CI.
function(kel_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(bench_${name} ${ARG_SOURCES})
    target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()


# kel_glob_sources(<var> <dir>...): every .cpp below the folders; new files are
# picked up at the next build without editing a list.
function(kel_glob_sources var)
    set(all)
    foreach(dir ${ARGN})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
        list(APPEND all ${found})
    endforeach()
    set(${var} ${all} PARENT_SCOPE)
endfunction()
