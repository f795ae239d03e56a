# The program's start-up until its window is shown, each start in a fresh
# child process, with the time of each unit's initialisation.
add_executable(program_bench ${CMAKE_CURRENT_LIST_DIR}/ProgramBench.cpp)
target_link_libraries(program_bench PRIVATE MerivanMain benchmark::benchmark_main)
