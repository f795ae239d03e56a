# The edit box with a pasted text of up to 10,000,001 characters in the
# Release executable on Xvfb with openbox: paste to idle, CPU while idle,
# a key, a click and a lookup until painted, and the resident memory. Exits
# non-zero when the 10,000,001-character case misses a bound.
find_library(XCB_LIBRARY xcb REQUIRED)
find_library(XCB_XTEST_LIBRARY xcb-xtest REQUIRED)
add_executable(longtext_x11_bench ${CMAKE_CURRENT_LIST_DIR}/LongTextX11Bench.cpp)
target_compile_definitions(longtext_x11_bench PRIVATE MERIVAN_EXE="$<TARGET_FILE:Merivan>")
target_link_libraries(longtext_x11_bench PRIVATE ${XCB_XTEST_LIBRARY} ${XCB_LIBRARY})
add_dependencies(longtext_x11_bench Merivan)
