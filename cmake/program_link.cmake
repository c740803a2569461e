# How QUORL and QUORLCFG are linked, decided once at configure time. QUORL_PROGRAM_LINK is one of
#   static-pie  everything linked in, the C library too, and still loaded at a random address
#   runtime     the C++ run-time, libgcc and libtinfo linked in, the C library shared
#   static      everything linked in, at a fixed address (-DQUORL_STATIC=ON)
#   shared      every library shared (-DQUORL_STATIC_RUNTIME=OFF, the sanitizers, the fuzzers)
#   windows     the Windows programs' own link (the top CMakeLists.txt)
# A run from a timer is over in a millisecond or two, so what the start-up loads counts: without
# the program interpreter and its shared libraries a run starts in a fraction of that.
# TERMINFO_ARCHIVE is the terminfo library's archive where one is linked in.

# quorl_check_static_pie(CAN WHY): whether this compiler links, and this machine starts, a
# -static-pie program that uses the C++ run-time and the terminfo archive; WHY says what failed.
# A yes is kept for the compiler, its flags and the archive, so a reconfigure does not ask
# again; a no is asked again, so that the archives installed afterwards are found.
function(quorl_check_static_pie can why)
  set(key "${CMAKE_CXX_COMPILER};${CMAKE_CXX_FLAGS};${CMAKE_EXE_LINKER_FLAGS};${TERMINFO_ARCHIVE}")
  if(QUORL_STATIC_PIE_LINKS STREQUAL key)
    set(${can} TRUE PARENT_SCOPE)
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/CMakeFiles/static-pie-check)
  # The terminfo call is linked in but never made: the check must not depend on TERM.
  file(WRITE ${dir}/check.cpp [=[
#include <sys/auxv.h>
#include <string>
extern "C" int setupterm(const char*, int, int*);
int main(int argc, char**) {
  std::string text(static_cast<std::size_t>(argc), 'x');
  if (argc > 99) return setupterm(text.c_str(), 1, nullptr);
  // No program interpreter loaded this program.
  return getauxval(AT_BASE) == 0 ? 0 : 3;
}
]=])
  set(works FALSE)
  if(CMAKE_CROSSCOMPILING)
    try_compile(linked ${dir}/build ${dir}/check.cpp
                COMPILE_DEFINITIONS -fPIE
                LINK_OPTIONS -static-pie
                LINK_LIBRARIES ${TERMINFO_ARCHIVE}
                OUTPUT_VARIABLE output)
    set(works ${linked})
  else()
    try_run(ran linked ${dir}/build ${dir}/check.cpp
            COMPILE_DEFINITIONS -fPIE
            LINK_OPTIONS -static-pie
            LINK_LIBRARIES ${TERMINFO_ARCHIVE}
            COMPILE_OUTPUT_VARIABLE output)
    if(linked AND ran EQUAL 0)
      set(works TRUE)
    endif()
  endif()
  if(works)
    set(QUORL_STATIC_PIE_LINKS "${key}" CACHE INTERNAL "")
    set(reason "")
  elseif(NOT linked)
    # The linker's own words where it names what it lacks ("cannot find -lc", "rcrt1.o").
    string(REGEX MATCH "cannot find [^\n]*" missing "${output}")
    if(missing)
      set(reason "${CMAKE_CXX_COMPILER} cannot link -static-pie (${missing})")
    else()
      set(reason "${CMAKE_CXX_COMPILER} cannot link -static-pie with ${TERMINFO_ARCHIVE}")
    endif()
  else()
    set(reason "a -static-pie program linked here does not start (${ran})")
  endif()
  if(NOT works)
    unset(QUORL_STATIC_PIE_LINKS CACHE)
  endif()
  set(${can} ${works} PARENT_SCOPE)
  set(${why} "${reason}" PARENT_SCOPE)
endfunction()

set(QUORL_PROGRAM_LINK shared)
if(WIN32)
  set(QUORL_PROGRAM_LINK windows)
elseif(QUORL_STATIC)
  set(QUORL_PROGRAM_LINK static)
elseif(QUORL_STATIC_RUNTIME AND NOT QUORL_SANITIZE AND NOT QUORL_FUZZ)
  # The sanitizers' and the fuzzers' run-times want the shared C++ run-time.
  find_library(TERMINFO_ARCHIVE NAMES libtinfo.a libncurses.a)
  set(QUORL_PROGRAM_LINK runtime)
  if(QUORL_STATIC_PIE)
    set(can FALSE)
    if(TERMINFO_ARCHIVE)
      quorl_check_static_pie(can why)
    else()
      set(why "no terminfo archive (libtinfo.a or libncurses.a)")
    endif()
    if(can)
      set(QUORL_PROGRAM_LINK static-pie)
    else()
      message(STATUS "QUORL and QUORLCFG: linked with the shared C library, not -static-pie: ${why}")
    endif()
  endif()
endif()
# Kept in the cache too, where the tests read it (tests/e2e/test_linking.sh).
set(QUORL_PROGRAM_LINK "${QUORL_PROGRAM_LINK}" CACHE INTERNAL "How QUORL and QUORLCFG are linked")
