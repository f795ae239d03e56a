# The program: its unit table and main body.
add_executable(Merivan Merivan.cpp)
target_link_libraries(Merivan PRIVATE rtl)
