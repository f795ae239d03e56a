# GMP, for the benchmarks and the differential tests only, never in the program:
# sets GMP_LIBRARY and GMP_INCLUDE_DIR.
find_library(GMP_LIBRARY gmp)
find_path(GMP_INCLUDE_DIR gmp.h)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(GMP REQUIRED_VARS GMP_LIBRARY GMP_INCLUDE_DIR)
