if(CONFIGURATOR_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(CONFIGURATOR_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    # GCC warns that TSan ignores the fences in Asio's handler blocks; its queues lock anyway.
    add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
    add_link_options(-fsanitize=thread)
elseif(NOT CONFIGURATOR_SANITIZE STREQUAL "")
    message(FATAL_ERROR "Unknown CONFIGURATOR_SANITIZE value: ${CONFIGURATOR_SANITIZE}")
endif()

if(CONFIGURATOR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "CONFIGURATOR_FUZZ needs clang (libFuzzer)")
    endif()
    # Every finding must end the run, so that libFuzzer saves the input as a reproducer;
    # a recovered UBSan report would only print a line and let the run exit 0.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
