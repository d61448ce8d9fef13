# cmake/LinkLayering.cmake -- the layering of the links: one test per static library of the project
# (link_layering.NAME, tests/support/check_link_layering.sh), which finds every symbol the library
# leaves undefined in the libraries below it or outside the project. quazo_link_layering_tests()
# defers the work until the whole tree is read, so every library is there to be checked and searched.

# The static libraries made from the project's own sources, in every folder below dir.
function(quazo_static_libraries dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source ${target} SOURCE_DIR)
    string(FIND "${source}/" "${PROJECT_SOURCE_DIR}/" at)
    if(type STREQUAL "STATIC_LIBRARY" AND at EQUAL 0)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quazo_static_libraries(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quazo_add_link_layering_tests)
  quazo_static_libraries(${PROJECT_SOURCE_DIR} libraries)
  set(archives)
  foreach(library IN LISTS libraries)
    list(APPEND archives "${library}=$<TARGET_FILE:${library}>")
  endforeach()
  foreach(library IN LISTS libraries)
    add_test(NAME link_layering.${library}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/check_link_layering.sh ${CMAKE_NM} ${library} ${archives})
    # A library this build's targets do not make is skipped, not passed.
    set_tests_properties(link_layering.${library} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
endfunction()

macro(quazo_link_layering_tests)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quazo_add_link_layering_tests)
endmacro()
