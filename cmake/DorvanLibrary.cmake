# One library a folder of src/. A library exports only its own folder: its
# include directory holds a single link <folder> -> src/<folder>, so an
# include of a folder that the library does not link fails to compile.
function(dorvan_library name)
    cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(dorvan_${name} STATIC ${L_SOURCES})
    add_library(dorvan::${name} ALIAS dorvan_${name})
    set(inc ${CMAKE_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${inc})
    if(NOT EXISTS ${inc}/${name})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${inc}/${name} SYMBOLIC)
    endif()
    target_include_directories(dorvan_${name} PUBLIC ${inc})
    target_link_libraries(dorvan_${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE} dorvan_warnings)
endfunction()
