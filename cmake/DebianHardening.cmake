# Debian's hardening flags for the optimised Linux build, which the .deb is made from: what
# `dpkg-buildflags` gives with every hardening feature (fortified functions, stack protector, relro
# and bind-now), less its optimisation and debug flags, which stay the build type's own, and less its
# file prefix map, which names this build's folder. Off for the sanitizer and fuzz builds and where
# Debian's dpkg is not installed.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR WIN32 OR EMSCRIPTEN OR QUAZO_SANITIZE OR QUAZO_FUZZ)
  return()
endif()
find_program(QUAZO_DPKG_BUILDFLAGS dpkg-buildflags)
option(QUAZO_DEBIAN_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
if(NOT QUAZO_DEBIAN_HARDENING OR NOT QUAZO_DPKG_BUILDFLAGS)
  return()
endif()

function(quazo_debian_flags kind out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${QUAZO_DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-O|^-g$|^-ffile-prefix-map=")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

quazo_debian_flags(CPPFLAGS quazo_cppflags)
quazo_debian_flags(CXXFLAGS quazo_cxxflags)
quazo_debian_flags(LDFLAGS quazo_ldflags)
add_compile_options(${quazo_cppflags} ${quazo_cxxflags})
add_link_options(${quazo_ldflags})
# The package's test holds a hardened build to lintian's hardening checks.
set(QUAZO_HARDENED ON)
message(STATUS "Debian hardening: ${quazo_cppflags} ${quazo_cxxflags} ${quazo_ldflags}")
