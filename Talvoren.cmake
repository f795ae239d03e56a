# The form unit: TForm1 with its window definition compiled in.
add_library(Talvoren STATIC Talvoren.cpp)
merivan_embed_file(Talvoren ${PROJECT_SOURCE_DIR}/Talvoren.fmx)
target_include_directories(Talvoren PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(Talvoren PUBLIC ui data bigint rtl)
