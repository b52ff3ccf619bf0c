# Warnings are errors for the project's own targets.
add_library(configurator_warnings INTERFACE)
target_compile_options(configurator_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wformat=2 -Wimplicit-fallthrough)
