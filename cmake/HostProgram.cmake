# quazo_host_programs(TARGET DIR_VAR PROGRAM...): a cross build cannot run what it compiles, so the
# PROGRAMs (quazo-datagen, quazo-map, quazo-replay) are built for this machine on the side, from the
# same tree with the host's own compiler, in build/<preset>/<TARGET with dashes>. DIR_VAR receives the
# folder they are in; TARGET is the step to depend on.
include(ExternalProject)

function(quazo_host_programs target dir_var)
  string(REPLACE "_" "-" folder ${target})
  set(host_dir ${CMAKE_BINARY_DIR}/${folder})
  set(byproducts ${ARGN})
  list(TRANSFORM byproducts PREPEND ${host_dir}/bin/)
  ExternalProject_Add(${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQUAZO_TESTS=OFF -DQUAZO_BENCH=OFF -DQUAZO_SDL=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target ${ARGN}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${byproducts})
  set(${dir_var} ${host_dir}/bin PARENT_SCOPE)
endfunction()
