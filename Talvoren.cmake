# The form unit: TForm1 with its window definition compiled in.
set(talvoren_fmx ${PROJECT_SOURCE_DIR}/Talvoren.fmx)
set(talvoren_inc ${CMAKE_CURRENT_BINARY_DIR}/generated/Talvoren.fmx.inc)
add_custom_command(
    OUTPUT ${talvoren_inc}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${talvoren_fmx} -DOUTPUT=${talvoren_inc}
            -P ${PROJECT_SOURCE_DIR}/ui/EmbedText.cmake
    DEPENDS ${talvoren_fmx} ${PROJECT_SOURCE_DIR}/ui/EmbedText.cmake
    COMMENT "Compiling in the form definition Talvoren.fmx"
    VERBATIM)

add_library(Talvoren STATIC Talvoren.cpp TalvorenSteps.h ${talvoren_inc})
target_include_directories(Talvoren PUBLIC ${PROJECT_SOURCE_DIR} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(Talvoren PUBLIC ui data bigint rtl)
