# The program: its unit table and main body (MerivanMain, which tests link too),
# its main icon compiled in, and on Windows its resource script.

# Merivan.ico as a byte array; regenerated when the icon changes.
file(READ ${PROJECT_SOURCE_DIR}/Merivan.ico merivan_icon_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," merivan_icon_bytes "${merivan_icon_hex}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Merivan.ico)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/MerivanIconFile.cpp CONTENT
"// Generated from Merivan.ico by Merivan.cmake.
#include \"MerivanIcon.h\"

namespace merivan {
namespace {
const unsigned char iconFile[] = {@merivan_icon_bytes@};
}
std::span<const unsigned char> MainIconFile() { return iconFile; }
}  // namespace merivan
" @ONLY)

add_library(MerivanMain STATIC
    MerivanMain.cpp
    MerivanIcon.cpp
    ${PROJECT_BINARY_DIR}/generated/MerivanIconFile.cpp
)
target_include_directories(MerivanMain PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(MerivanMain PUBLIC Talvoren ui data bigint rtl ${CMAKE_DL_LIBS})

add_executable(Merivan Merivan.cpp)
target_link_libraries(Merivan PRIVATE MerivanMain)
if(WIN32)
    target_sources(Merivan PRIVATE Merivan.rc)
    set_target_properties(Merivan PROPERTIES WIN32_EXECUTABLE ON)
    if(MSVC)
        target_link_options(Merivan PRIVATE /MANIFEST:NO)  # the script brings its own
    endif()
endif()
