# Start-up fill and shut-down release of the two data units.
add_executable(data_bench ${CMAKE_CURRENT_LIST_DIR}/DataBench.cpp)
target_link_libraries(data_bench PRIVATE data benchmark::benchmark_main)
