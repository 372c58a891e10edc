# varnel_add_form_resources(<target> LOOKUP <function> FILES <file>...)
#
# Compiles form resource text files into <target>: a generated <function>.h declares
#   std::optional<std::string_view> varnel::<function>(std::string_view resourceName);
# which finds a resource's text by its file name ("SynthForm.qfr"). A change of a file
# regenerates the source.
set(VARNEL_EMBED_FORM_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFormResources.cmake
    CACHE INTERNAL "The generator script of varnel_add_form_resources")

function(varnel_add_form_resources target)
    cmake_parse_arguments(ARG "" "LOOKUP" "FILES" ${ARGN})
    if(NOT ARG_LOOKUP OR NOT ARG_FILES)
        message(FATAL_ERROR "varnel_add_form_resources: LOOKUP and FILES are required")
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_form_resources)
    set(files "")
    foreach(file IN LISTS ARG_FILES)
        get_filename_component(path ${file} ABSOLUTE)
        list(APPEND files ${path})
    endforeach()
    string(REPLACE ";" "|" fileArg "${files}")
    add_custom_command(
        OUTPUT ${dir}/${ARG_LOOKUP}.cpp ${dir}/${ARG_LOOKUP}.h
        COMMAND ${CMAKE_COMMAND} -DOUTPUT_DIR=${dir} -DLOOKUP=${ARG_LOOKUP} "-DFILES=${fileArg}"
                -P ${VARNEL_EMBED_FORM_RESOURCES_SCRIPT}
        DEPENDS ${files} ${VARNEL_EMBED_FORM_RESOURCES_SCRIPT}
        COMMENT "Compiling form resources of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${dir}/${ARG_LOOKUP}.cpp)
    target_include_directories(${target} PRIVATE ${dir})
endfunction()
