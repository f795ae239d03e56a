# The program: its unit table and main body (MerivanMain, which tests link too),
# its main icon compiled in, and on Windows its resource script.
add_library(MerivanMain STATIC
    MerivanMain.cpp
    MerivanIcon.cpp
    MerivanIconFile.cpp
)
merivan_embed_file(MerivanMain ${PROJECT_SOURCE_DIR}/Merivan.ico)
target_include_directories(MerivanMain PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(MerivanMain PUBLIC Talvoren ui data bigint rtl ${CMAKE_DL_LIBS})

add_executable(Merivan Merivan.cpp)
target_link_libraries(Merivan PRIVATE MerivanMain)
if(WIN32)
    target_sources(Merivan PRIVATE Merivan.rc)
    set_target_properties(Merivan PROPERTIES WIN32_EXECUTABLE ON)
endif()
