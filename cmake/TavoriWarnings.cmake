# Warnings for our own code only; JUCE's module sources keep their own flags.
function(tavori_set_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
        -Wno-unused-parameter
        # GCC 12 misreads the iterator bookkeeping in juce::ListenerList
        # (clang, for the fuzz targets, has no such warning).
        $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
endfunction()

# A layer library: every .cpp under its folder, headers found from the folder
# root. A layer without sources yet is an interface target, so that the layers
# above can already link it.
function(tavori_add_layer target dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${dir}")
        tavori_set_warnings(${target})
        target_precompile_headers(${target} REUSE_FROM tavori_pch)
        set(visibility PUBLIC PARENT_SCOPE)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${dir}")
    endif()
endfunction()

# PUBLIC for a compiled layer, INTERFACE for one without sources yet.
function(tavori_link_layer target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${target} INTERFACE ${ARGN})
    else()
        target_link_libraries(${target} PUBLIC ${ARGN})
    endif()
endfunction()
