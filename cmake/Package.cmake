# The Debian package (scripts/package.sh configures with VARNEL_PACKAGE=ON and runs cpack):
# quillon in /usr/bin, the module and its runtime in /usr/lib/quillon, each plug-in bundle where
# hosts look (/usr/lib/lv2, and /usr/lib/vst3, /usr/lib/clap for the standards that have one),
# a man page made from quillon's own help, and the copyright file.
include(GNUInstallDirs)

# Plug-in hosts look in /usr/lib/<standard> whatever the multiarch triplet, so the package keeps
# its files out of the triplet's folder too.
set(quillon_private lib/quillon)
install(TARGETS quillon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS VarnelPlug_x64 varnel_platform LIBRARY DESTINATION ${quillon_private})
set_target_properties(quillon PROPERTIES INSTALL_RPATH "$ORIGIN/../${quillon_private}")
# The module finds its runtime beside it, in /usr/lib/quillon and in the bundles that carry a
# copy of both (built here, so that no folder of the build is named in the package's files).
set_target_properties(VarnelPlug_x64 PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)

# The man page: quillon's --help and each command's, in help2man's layout.
find_program(HELP2MAN help2man REQUIRED)
set(man_page ${PROJECT_BINARY_DIR}/man/quillon.1)
add_custom_command(
    OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -DQUILLON=$<TARGET_FILE:quillon> -DHELP2MAN=${HELP2MAN}
            -DMODULE_DIR=$<TARGET_FILE_DIR:VarnelPlug_x64>
            -DINSTALLED_MODULE_DIR=${CMAKE_INSTALL_PREFIX}/${quillon_private} -DOUTPUT=${man_page}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS quillon VarnelPlug_x64 ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Writing the man page of quillon from its help"
    VERBATIM
)
add_custom_target(quillon_man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillon)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Varnel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Varnel Quillon, a filter effect as LV2 plug-in and command line")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A stereo effect: a multimode state-variable filter, a squarize quantizer and a puncher\ngate, with a dry/wet mix and a vector-drawn editor. The package holds the plug-in\nbundles for hosts (LV2, and VST3 and CLAP where built) and quillon, a command-line host\nthat renders files through the effect, plays live audio through JACK and shows the editor.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Varnel <quillon@varnel.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://varnel.example/quillon")
# Dependencies from the binaries, as dpkg-shlibdeps finds them; the runtime library is our own
# and travels in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_INSTALL_PREFIX}/${quillon_private} ${CMAKE_INSTALL_PREFIX}/lib/lv2/quillon.lv2)
set(CPACK_STRIP_FILES ON)
include(CPack)
