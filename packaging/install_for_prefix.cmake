# Run by `cmake --install` and cpack, with the prefix given then (not the configured one): the
# default QUORL.CFG into that prefix's configuration directory, and texts naming its paths.
# The install code sets QUORL_BINDIR, QUORL_SYSCONFDIR, QUORL_DOCDIR and QUORL_MANDIR as
# GNUInstallDirs gave them.

string(REGEX REPLACE "/+$" "" quorl_prefix "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/+$" "" quorl_sysconfdir "${QUORL_SYSCONFDIR}")

# A directory of the prefix, as GNUInstallDirs makes it full.
function(quorl_full_dir out dir)
  string(REGEX REPLACE "/+$" "" dir "${dir}")
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${quorl_prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# Where the programs look from their bindir (platform/terminal/host.cpp): <sysconfdir>/quorl of
# the prefix; the system's own prefixes /usr and / keep theirs in /etc.
if(IS_ABSOLUTE "${quorl_sysconfdir}")
  set(QUORL_CONFIG_DIR "${quorl_sysconfdir}/quorl")
elseif(quorl_prefix STREQUAL "" OR quorl_prefix STREQUAL "/usr")
  set(QUORL_CONFIG_DIR "/${quorl_sysconfdir}/quorl")
else()
  set(QUORL_CONFIG_DIR "${quorl_prefix}/${quorl_sysconfdir}/quorl")
endif()
quorl_full_dir(quorl_bindir "${QUORL_BINDIR}")
quorl_full_dir(quorl_docdir "${QUORL_DOCDIR}")
quorl_full_dir(quorl_mandir "${QUORL_MANDIR}")

# The default colours; a QUORL.CFG already there holds the sysop's colours and is kept.
function(quorl_install_configuration source)
  if(EXISTS "$ENV{DESTDIR}${QUORL_CONFIG_DIR}/QUORL.CFG")
    message(STATUS "Kept: $ENV{DESTDIR}${QUORL_CONFIG_DIR}/QUORL.CFG")
  else()
    file(INSTALL "${source}" DESTINATION "${QUORL_CONFIG_DIR}")
  endif()
endfunction()

# A text written for the package (/usr/bin, /etc/quorl, /usr/share/doc/quorl, /usr/share/man),
# installed into the prefix's `directory` naming the prefix's own; MAN: a man page, its paths
# escaped for roff and the page compressed as man finds it and Debian wants it. README: the README,
# whose paths are the package's to describe, with its pictures' links to where they are installed
# (pictures/: a doc/ in the documentation directory would name doc twice).
function(quorl_install_text source directory)
  cmake_parse_arguments(PARSE_ARGV 2 arg "MAN;README" "" "")
  set(paths "${quorl_bindir}/" "${QUORL_CONFIG_DIR}" "${quorl_docdir}" "${quorl_mandir}")
  if(arg_MAN)
    list(TRANSFORM paths REPLACE "\\\\" "\\\\e")
    list(TRANSFORM paths REPLACE "-" "\\\\-")
    list(TRANSFORM paths REPLACE " " "\\\\ ")
  endif()
  list(GET paths 0 bindir)
  list(GET paths 1 configdir)
  list(GET paths 2 docdir)
  list(GET paths 3 mandir)
  file(READ "${source}" text)
  if(arg_README)
    string(REPLACE "](doc/" "](pictures/" text "${text}")
  else()
    # Through marks, so that a path put in is never taken for one to replace.
    string(REPLACE "/usr/bin/" "@QUORL-BINDIR@" text "${text}")
    string(REPLACE "/etc/quorl" "@QUORL-CONFIGDIR@" text "${text}")
    string(REPLACE "/usr/share/doc/quorl" "@QUORL-DOCDIR@" text "${text}")
    string(REPLACE "/usr/share/man" "@QUORL-MANDIR@" text "${text}")
    string(REPLACE "@QUORL-BINDIR@" "${bindir}" text "${text}")
    string(REPLACE "@QUORL-CONFIGDIR@" "${configdir}" text "${text}")
    string(REPLACE "@QUORL-DOCDIR@" "${docdir}" text "${text}")
    string(REPLACE "@QUORL-MANDIR@" "${mandir}" text "${text}")
  endif()

  quorl_full_dir(directory "${directory}")
  get_filename_component(name "${source}" NAME)
  set(file "$ENV{DESTDIR}${directory}/${name}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${directory}")
  file(WRITE "${file}" "${text}")
  if(arg_MAN)
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip failed on ${file}")
    endif()
    set(file "${file}.gz")
  endif()
  message(STATUS "Installing: ${file}")
  file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
