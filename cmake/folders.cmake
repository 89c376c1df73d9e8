# One library per source folder (every .cpp below it, tests/ excepted), and one GoogleTest
# executable per tests/ folder. Adding a file never means editing a CMakeLists.
set(FOLDER_TESTS_REGEX "/tests/")

# remember_folder(<target> <dir> <uses> <excludes>): the folder map that write_folder_map()
# writes for the include check (scripts/check_includes.py).
function(remember_folder target dir uses excludes)
  set_property(GLOBAL APPEND PROPERTY FOLDER_TARGETS ${target})
  set_property(GLOBAL PROPERTY FOLDER_LINE_${target} "${target}\t${dir}\t${uses}\t${excludes}")
endfunction()

# write_folder_map(<file>): one line per folder library and test folder (target, folder, the
# libraries it links, the path patterns it leaves out; lists separated by spaces).
function(write_folder_map file)
  get_property(targets GLOBAL PROPERTY FOLDER_TARGETS)
  set(text "")
  foreach(target IN LISTS targets)
    get_property(line GLOBAL PROPERTY FOLDER_LINE_${target})
    string(REPLACE ";" " " line "${line}")
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

function(folder_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "${FOLDER_TESTS_REGEX}")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# folder_library(<target> <dir> [USES <folder libraries>...] [LIBS <outside libraries>...]
#                [EXCLUDE <regex>...])
# The folder's sources compiled once as the object library <target>_objects, archived as the
# static library <target>. USES names the project's folder libraries this one calls, LIBS the
# outside ones: USES are the folder's edges, exactly the folders whose files it includes. Uses
# are linked PUBLIC, so a folder left out of USES is usually still linked through another
# folder's uses and the link does not notice: what holds the edges is the include check
# (Includes.FollowDeclaredUses), which refuses an include of a folder that is not declared and a
# declared folder that is never included. A shared library takes the objects straight from <target>_objects.
function(folder_library target dir)
  cmake_parse_arguments(A "" "" "USES;LIBS;EXCLUDE" ${ARGN})
  folder_sources(srcs ${dir})
  remember_folder(${target} ${dir} "${A_USES};${A_LIBS}" "${FOLDER_TESTS_REGEX};${A_EXCLUDE}")
  foreach(ex IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(srcs)
    add_library(${target}_objects OBJECT ${srcs})
    target_include_directories(${target}_objects PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_objects PUBLIC ${A_LIBS})
    add_library(${target} STATIC)
    target_link_libraries(${target} PUBLIC ${target}_objects ${A_USES})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_USES} ${A_LIBS})
  endif()
endfunction()

# folder_tests(<name> <dir> [SERVER] [LIBS ...]): <dir>/tests/*.cpp as one test executable (none
# without BUILD_TESTING). LIBS are the folders its tests include (the include check holds them
# as a folder library's USES) and the outside libraries they call.
# SERVER: its tests use the private PostgreSQL server of the run, so they require the postgres
# fixture (testing/CMakeLists.txt) that starts it before them and stops it after them. The tests
# of the other folders run at any time, before the server is up or after it is gone, so they are
# told (TEST_WITHOUT_POSTGRES) and one that reaches for it fails at once.
function(folder_tests name dir)
  cmake_parse_arguments(A "SERVER" "" "LIBS" ${ARGN})
  file(GLOB tsrcs CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(NOT tsrcs OR NOT BUILD_TESTING)
    return()
  endif()
  # Every test executable prints its failures as UTF-8 (testing/failure_printer).
  add_executable(${name} ${tsrcs} ${PROJECT_SOURCE_DIR}/testing/failure_printer/utf8_failure_printer.cpp)
  remember_folder(${name} ${dir}/tests "${A_LIBS}" "")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(A_SERVER)
    set(server FIXTURES_REQUIRED postgres)
  else()
    set(server ENVIRONMENT_MODIFICATION TEST_WITHOUT_POSTGRES=set:1)
  endif()
  # Leak detection is on; the file names the outside libraries that leak by design.
  # NO_PRETTY_VALUES: a test is named as GoogleTest names it, by the case its name generator
  # gives, never with a dump of its parameter's bytes appended (TestNames.NameEveryCase).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testing/lsan.supp"
    ${server})
endfunction()
