# Included by each fuzz project (gateway/fuzz, tollmere/fuzz; see fuzzing.cmake) after its
# project(): the language level, REPO (the repository's root), the compile options of every
# source (instrumented for libFuzzer, with ASan and UBSan, a finding of UBSan fatal), and
# fuzz_harnesses().
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
get_filename_component(REPO ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
add_compile_options(-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)

# fuzz_harnesses(<library>): one executable per fuzz_<name>.cpp beside the calling
# CMakeLists, each linking <library> (the sources the harnesses reach).
function(fuzz_harnesses library)
  file(GLOB harnesses CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_*.cpp)
  foreach(harness IN LISTS harnesses)
    get_filename_component(name ${harness} NAME_WE)
    add_executable(${name} ${harness})
    target_link_libraries(${name} PRIVATE ${library})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
endfunction()
