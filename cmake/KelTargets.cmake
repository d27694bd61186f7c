# kel_add_test_folder(<name> [USES_DISPLAY] SOURCES ... LIBS ...)
# One GoogleTest executable per folder of tests/, registered with ctest. Tests
# that open windows and read the screen share one X display, so they never run
# at the same time as each other (they may alongside everything else).
function(kel_add_test_folder name)
    cmake_parse_arguments(ARG "USES_DISPLAY" "" "SOURCES;LIBS" ${ARGN})
    set(exe test_${name})
    add_executable(${exe} ${ARG_SOURCES})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${exe} PRIVATE
        KEL_BUILD_DIR="${CMAKE_BINARY_DIR}" KEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set(properties)
    if(ARG_USES_DISPLAY)
        set(properties PROPERTIES RESOURCE_LOCK x_display)
    endif()
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests ${properties})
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
