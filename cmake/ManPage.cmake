# Writes quillon's man page with help2man from its own --help, with a section per command from
# that command's --help. Run by cmake -P with QUILLON, HELP2MAN, MODULE_DIR, INSTALLED_MODULE_DIR
# and OUTPUT.
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
set(include_file ${folder}/commands.h2m)
set(text "[COMMANDS]\n")
foreach(command info render state validate snapshot editor play)
    execute_process(COMMAND ${QUILLON} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "quillon ${command} --help failed")
    endif()
    # help2man's markup: lines starting with a dot or a backslash would be read as requests.
    string(REPLACE "\\" "\\\\" help "${help}")
    string(REGEX REPLACE "\n\\." "\n\\\\&." help "${help}")
    string(APPEND text ".SS ${command}\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${include_file} "${text}")
execute_process(
    COMMAND ${HELP2MAN} --no-info --section 1 --name "loads the Varnel Quillon plug-in as a host does"
            --include ${include_file} --output ${OUTPUT}.in ${QUILLON}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help2man failed")
endif()
# The help names the build's module; the page names the installed one.
file(READ ${OUTPUT}.in page)
string(REPLACE "${MODULE_DIR}" "${INSTALLED_MODULE_DIR}" page "${page}")
string(REPLACE "${QUILLON}" "quillon" page "${page}")
file(WRITE ${OUTPUT} "${page}")
