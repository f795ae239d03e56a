# Very long texts in the main window: from the click to the real error box for
# refused texts of 10 bytes, 1 MB and 10 MB, and the heap in use after pasting
# 1 MB into the edit box and deleting it four times. Exits non-zero when the
# 10 MB box takes more than 50 ms (its median; a healthy build needs about
# 2 ms) or the rounds leave more than 16 MiB behind.
add_executable(longtext_bench ${CMAKE_CURRENT_LIST_DIR}/LongTextBench.cpp)
target_link_libraries(longtext_bench PRIVATE program_harness benchmark::benchmark)
