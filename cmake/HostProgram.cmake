# quazo_host_program(TARGET PROGRAM OUT_VAR): a cross build cannot run what it compiles, so PROGRAM
# (quazo-datagen, quazo-replay) is built for this machine on the side, from the same tree with the
# host's own compiler, in build/<preset>/<TARGET with dashes>. OUT_VAR receives its path; TARGET is
# the step to depend on.
include(ExternalProject)

function(quazo_host_program target program out_var)
  string(REPLACE "_" "-" folder ${target})
  set(host_dir ${CMAKE_BINARY_DIR}/${folder})
  set(host_program ${host_dir}/bin/${program})
  ExternalProject_Add(${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQUAZO_TESTS=OFF -DQUAZO_BENCH=OFF -DQUAZO_SDL=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target ${program}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${host_program})
  set(${out_var} ${host_program} PARENT_SCOPE)
endfunction()
