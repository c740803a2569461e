# QUORL_DEBIAN_FLAGS: the programs built as a Debian package's are, with the distribution's flags
# from dpkg-buildflags and all of its hardening (_FORTIFY_SOURCE, the stack protector, -z relro
# -z now, PIE). The flags go before the build type's, so the build type's optimisation stays.
# Asked in the source directory, whose path the flags map to "." in the debugging data.
set(quorl_dpkg_environment DEB_BUILD_MAINT_OPTIONS=hardening=+all)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${quorl_dpkg_environment} dpkg-buildflags --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE quorl_dpkg_${kind}
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE quorl_dpkg_failed)
  if(quorl_dpkg_failed)
    message(FATAL_ERROR "QUORL_DEBIAN_FLAGS needs dpkg-buildflags (apt-get install dpkg-dev)")
  endif()
endforeach()
string(PREPEND CMAKE_CXX_FLAGS "${quorl_dpkg_CPPFLAGS} ${quorl_dpkg_CXXFLAGS} ")
string(PREPEND CMAKE_EXE_LINKER_FLAGS "${quorl_dpkg_LDFLAGS} ")
message(STATUS "Debian's flags: ${quorl_dpkg_CPPFLAGS} ${quorl_dpkg_CXXFLAGS} ${quorl_dpkg_LDFLAGS}")
