# Decimal parsing and reduction modulo 31102 against GMP on the digits of pi, and
# the cases that choose the limb engine's sizes (it includes the unit's own Limbs.h).
find_package(GMP REQUIRED)
add_executable(bigint_bench ${CMAKE_CURRENT_LIST_DIR}/BigIntBench.cpp)
target_include_directories(bigint_bench PRIVATE ${GMP_INCLUDE_DIR})
target_link_libraries(bigint_bench PRIVATE bigint ${GMP_LIBRARY})
target_compile_definitions(bigint_bench PRIVATE MERIVAN_PI_TXT="${PROJECT_SOURCE_DIR}/data/pi.txt")
