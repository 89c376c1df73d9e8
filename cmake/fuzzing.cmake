# libFuzzer harnesses: each fuzz project is a folder (gateway/fuzz, tollmere/fuzz) holding a clang
# project of its own (libFuzzer needs clang while the main build uses g++), one harness per
# fuzz_<name>.cpp, and seeds/fuzz_<name>/ as the harness's starting corpus. Adding a harness
# is adding its file and its seeds: fuzz_tests() below and fuzz_harnesses() of
# fuzz_project.cmake (what each fuzz project includes) find it by its name.

# fuzz_tests(<prefix> <project folder>): in the main build with BUILD_FUZZERS, the test
# <prefix>_fuzz_build configures and builds the project once, and each harness runs for
# FUZZ_SECONDS from its seeds as the test <prefix>_<harness>, after the build.
set(FUZZ_SECONDS 30)
function(fuzz_tests prefix dir)
  if(NOT BUILD_FUZZERS)
    return()
  endif()
  set(build ${CMAKE_BINARY_DIR}/fuzz/${prefix})
  set(runner ${PROJECT_SOURCE_DIR}/testing/fuzz.sh)
  add_test(NAME ${prefix}_fuzz_build COMMAND sh ${runner} build ${dir} ${build})
  set_tests_properties(${prefix}_fuzz_build PROPERTIES FIXTURES_SETUP ${prefix}_fuzzers SKIP_RETURN_CODE 77
    TIMEOUT 900)
  file(GLOB harnesses CONFIGURE_DEPENDS ${dir}/fuzz_*.cpp)
  foreach(harness IN LISTS harnesses)
    get_filename_component(name ${harness} NAME_WE)
    add_test(NAME ${prefix}_${name} COMMAND sh ${runner} run ${dir} ${build} ${name} ${FUZZ_SECONDS})
    set_tests_properties(${prefix}_${name} PROPERTIES FIXTURES_REQUIRED ${prefix}_fuzzers SKIP_RETURN_CODE 77
      TIMEOUT 600)
  endforeach()
endfunction()
