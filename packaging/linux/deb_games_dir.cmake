# packaging/linux/deb_games_dir.cmake -- run by cpack after the install into its staging folder:
# Debian keeps games' programs in /usr/games. The data stays in /usr/share/quazo, which is the same
# ../share/quazo from there. The programs lose the compilers' .comment and .note sections, as Debian's
# own packages' do (dh_strip).
file(GLOB staged_programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*)
if(staged_programs)
  file(MAKE_DIRECTORY ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games)
  foreach(program ${staged_programs})
    get_filename_component(name ${program} NAME)
    if(CPACK_QUAZO_STRIP)
      execute_process(COMMAND ${CPACK_QUAZO_STRIP} --remove-section=.comment --remove-section=.note ${program}
                      RESULT_VARIABLE stripped)
      if(NOT stripped EQUAL 0)
        message(FATAL_ERROR "cannot strip ${program}")
      endif()
    endif()
    file(RENAME ${program} ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games/${name})
  endforeach()
  file(REMOVE_RECURSE ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin)
endif()
