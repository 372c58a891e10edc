# What the adapters of the plug-in standards (tools/lv2, tools/vst3, tools/clap) have in common:
# a binary that hosts the module, which sits beside it in the adapter's folder.

# The adapter's binary, in the adapter's folder. On Linux only the symbols that its export map
# names leave it, it finds the runtime library beside it ($ORIGIN), and it stays loaded once a
# host has loaded it: a host may unload it while the X11 runtime it pulled in still has the
# display open and threads of its own. On Windows it is static (system imports only) and
# exports nothing but its entry points.
function(varnel_adapter_binary target folder export_map)
    set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${folder})
    if(WIN32)
        target_link_options(${target} PRIVATE -static -Wl,--exclude-all-symbols)
        return()
    endif()
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${export_map}
                                               BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
    target_link_options(${target} PRIVATE
        -Wl,-z,nodelete
        -Wl,--version-script=${export_map}
        -Wl,--exclude-libs,ALL
        -Wl,--as-needed
    )
    # A sanitizer's runtime comes with the host program, so only a plain build resolves all.
    if(NOT VARNEL_SANITIZE)
        target_link_options(${target} PRIVATE -Wl,-z,defs)
    endif()
endfunction()

# Copies the module into the adapter's folder, on Linux with the runtime library: the module
# resolves that library by name to the copy the adapter loaded, so both must find the same
# file. The copies' paths go to out_files, for the target that makes the folder to depend on.
function(varnel_module_copies folder out_files)
    if(WIN32)
        set(files ${folder}/VarnelPlug_x64.dll)
        set(copies COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:VarnelPlug_x64> ${folder}/)
        set(depends VarnelPlug_x64)
    else()
        set(files ${folder}/VarnelPlug_x64.so ${folder}/libvarnel_platform.so)
        set(copies
            COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:VarnelPlug_x64> ${folder}/
            COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:varnel_platform> ${folder}/)
        set(depends VarnelPlug_x64 varnel_platform)
    endif()
    add_custom_command(
        OUTPUT ${files}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        ${copies}
        DEPENDS ${depends}
        COMMENT "Putting the module into ${folder}"
        VERBATIM
    )
    set(${out_files} ${files} PARENT_SCOPE)
endfunction()
