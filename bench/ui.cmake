# The main window: one verse lookup from click to text shown, and the fill of
# the text area with as many entries as the largest pi lookup writes.
add_executable(ui_bench ${CMAKE_CURRENT_LIST_DIR}/UiBench.cpp)
target_link_libraries(ui_bench PRIVATE program_harness benchmark::benchmark)
