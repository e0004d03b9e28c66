# What `cmake --install` puts beside the programs, and the Debian package.
#
# The programs are installed stripped (no --strip needed); the man page is
# compressed as Debian ships man pages. Everything the programs read at run
# time is found relative to them (bin/../share/dorvan), so a tree installed
# under any prefix, or moved, works as it is.

configure_file(${CMAKE_SOURCE_DIR}/data/dorvan.1 ${CMAKE_BINARY_DIR}/man/dorvan.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/dorvan.1.gz
    COMMAND gzip -9nkf dorvan.1
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man
    DEPENDS ${CMAKE_BINARY_DIR}/man/dorvan.1
    VERBATIM)
add_custom_target(dorvan_manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/man/dorvan.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/dorvan.1.gz DESTINATION share/man/man1)

if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    install(CODE "message(WARNING \"installing a ${CMAKE_BUILD_TYPE} build; \
the release preset builds the programs to install\")")
endif()

# cpack -G DEB in a build directory makes dorvan_VERSION_ARCH.deb; its
# dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME dorvan)
set(CPACK_PACKAGE_VENDOR Tenmarsh)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese text and directory compare tool")
set(CPACK_PACKAGE_DESCRIPTION
    "Compares Japanese text files (Shift_JIS, EUC-JP, ISO-2022-JP, UTF-8,\n"
    "UTF-16) and directory trees, in a two-pane window or from the command\n"
    "line, and writes fixed-width Shift_JIS reports with a viewer of its own.")
set(CPACK_PACKAGE_CONTACT "Dorvan developers <dorvan@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The viewer's fixed-pitch font with CJK glyphs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
include(CPack)
