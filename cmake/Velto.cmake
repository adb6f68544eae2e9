# Shared helpers for the suite's libraries and programs.
#
# velto_library(name DEPS a b ...)  builds include/ + src/*.cpp into a static library
# velto_tests(name DEPS a b ...)    builds tests/*.cpp into <name>_tests and registers it with CTest
# velto_program(dir id DEPS ...)    builds src/main.cpp (plus the rest of src/) as the executable <id>

set(VELTO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)

function(velto_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${VELTO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(velto_tests name)
  if(NOT VELTO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_options(${name}_tests PRIVATE ${VELTO_WARNINGS})
  target_compile_definitions(${name}_tests PRIVATE
    VELTO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    VELTO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELTO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

function(velto_program id)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${id} ${ARG_SOURCES})
  target_compile_options(${id} PRIVATE ${VELTO_WARNINGS})
  target_link_libraries(${id} PRIVATE ${ARG_DEPS})
endfunction()
