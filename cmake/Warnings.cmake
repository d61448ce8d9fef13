# Warnings on for every target of the project; third-party code is not built here.
add_library(quazo_warnings INTERFACE)
target_compile_options(quazo_warnings INTERFACE -Wall -Wextra)
