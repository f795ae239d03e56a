# The "Pi Position" lookup through the main window: click to painted window at
# three positions, its four parts on their own, and the resident memory over
# repeated lookups of all digits.
add_executable(pi_bench ${CMAKE_CURRENT_LIST_DIR}/PiLookupBench.cpp)
target_link_libraries(pi_bench PRIVATE program_harness benchmark::benchmark)
