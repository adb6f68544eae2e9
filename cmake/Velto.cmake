# Shared helpers for the suite's libraries and programs.
#
# velto_library(name SOURCES ... DEPS a b ... PRIVATE_DEPS c d ...)
#     builds include/ + src/*.cpp (or only the SOURCES given, when a directory holds two
#     libraries) into a static library
# velto_tests(name CARPETA folder DEPS a b ... CONCURRENCIA pattern ... SEGUNDOS s)
#     builds tests/*.cpp (or <folder>/*.cpp) into <name>_tests and registers it with CTest
#     in shards (s: about how long the whole executable runs under the sanitizers); the
#     test files matching tests/<pattern>*.cpp exercise threads and are also the only ones
#     built (labelled "concurrencia") in a ThreadSanitizer build (VELTO_TSAN), where the
#     target velto_pruebas_concurrencia builds every such <name>_tests
# velto_program(id SOURCES ... DEPS ...)
#     builds the executable <id>; the suite's programs all in <build>/bin
# velto_requiere_gui()
#     first line of a directory that draws: the rest of it is skipped without VELTO_GUI
# velto_unidad(target)
#     compiles a target's sources in batches (below); the three above call it, and so does
#     any directory that adds a library or executable of its own
#
# A dependency written velto::<name> is an external library from the table below, found
# once for the whole build the first time any directory names it.

set(VELTO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)

# Unity builds: each target's sources are compiled VELTO_UNIDAD_LOTE at a time, every batch
# one source file that includes them (CMake's UNITY_BUILD), so the headers they share are
# read and compiled once a batch rather than once a file. Files of one target must therefore
# not give two different things one name, even in an anonymous namespace, and a macro a file
# defines for itself is #undef'd at its end. VELTO_UNIDAD=OFF compiles file by file, to see
# whether a fault comes from the batching.
option(VELTO_UNIDAD "Compile each target's sources in batches (unity build)" ON)
set(VELTO_UNIDAD_LOTE 8 CACHE STRING "Sources of one target compiled together in a unity build")

function(velto_unidad objetivo)
  set_target_properties(${objetivo} PROPERTIES
    UNITY_BUILD ${VELTO_UNIDAD} UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${VELTO_UNIDAD_LOTE})
endfunction()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# External libraries: velto::<name> and its pkg-config modules (Debian packages in
# scripts/deps.sh).
set(_velto_pc_icu icu-uc icu-i18n)   # libicu-dev
set(_velto_pc_libzip libzip)         # libzip-dev
set(_velto_pc_expat expat)           # libexpat1-dev
set(_velto_pc_freexl freexl)         # libfreexl-dev
set(_velto_pc_xlsxwriter xlsxwriter) # libxlsxwriter-dev
set(_velto_pc_zlib zlib)             # zlib1g-dev
set(_velto_pc_imgui imgui)           # libimgui-dev
set(_velto_pc_stb stb)               # libstb-dev (PNG screenshots)
set(_velto_pc_glfw glfw3)            # libglfw3-dev
set(_velto_pc_curl libcurl)          # libcurl4-openssl-dev
set(_velto_pc_fmt fmt)               # libfmt-dev
set(_velto_pc_gl gl)                 # libgl-dev
set(_velto_pc_qpdf libqpdf)          # libqpdf-dev (PDF objects: pages, fonts, maps)

function(velto_externa nombre)
  if(TARGET velto::${nombre})
    return()
  endif()
  if(NOT DEFINED _velto_pc_${nombre})
    message(FATAL_ERROR "velto::${nombre} is not in the table of external libraries (cmake/Velto.cmake)")
  endif()
  pkg_check_modules(VELTO_EXT_${nombre} REQUIRED IMPORTED_TARGET GLOBAL ${_velto_pc_${nombre}})
  add_library(velto::${nombre} ALIAS PkgConfig::VELTO_EXT_${nombre})
endfunction()

# Finds the external libraries among a list of dependencies.
function(_velto_buscar_externas)
  foreach(dep ${ARGN})
    if(dep MATCHES "^velto::(.+)$")
      velto_externa(${CMAKE_MATCH_1})
    endif()
  endforeach()
endfunction()

macro(velto_requiere_gui)
  if(NOT VELTO_GUI)
    return()
  endif()
endmacro()

function(velto_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  _velto_buscar_externas(${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  velto_unidad(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${VELTO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(velto_tests name)
  if(NOT VELTO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SEGUNDOS;CARPETA" "DEPS;CONCURRENCIA" ${ARGN})
  _velto_buscar_externas(${ARG_DEPS})
  if(NOT ARG_CARPETA)
    set(ARG_CARPETA tests)
  endif()
  set(carpeta ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CARPETA})
  set(concurrencia)
  foreach(patron ${ARG_CONCURRENCIA})
    file(GLOB encontrados CONFIGURE_DEPENDS ${carpeta}/${patron}*.cpp)
    list(APPEND concurrencia ${encontrados})
  endforeach()
  if(VELTO_TSAN)
    set(srcs ${concurrencia})
    set(ARG_SEGUNDOS)  # a handful of cases: one process
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${carpeta}/*.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  velto_unidad(${name}_tests)
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${carpeta})
  # Test bodies unoptimised: they compile in half the time, and the code under test keeps the
  # build's own optimisation.
  target_compile_options(${name}_tests PRIVATE ${VELTO_WARNINGS} $<$<CONFIG:Debug>:-O0>)
  target_compile_definitions(${name}_tests PRIVATE
    VELTO_TEST_DATA="${carpeta}/data"
    VELTO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELTO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  _velto_fragmentos(${name}_tests "${ARG_SEGUNDOS}")
  # A ThreadSanitizer build's test programs are all built by one target (scripts/test.sh).
  if(VELTO_TSAN)
    if(NOT TARGET velto_pruebas_concurrencia)
      add_custom_target(velto_pruebas_concurrencia)
    endif()
    add_dependencies(velto_pruebas_concurrencia ${name}_tests)
  endif()
endfunction()

# Registers a test executable as a few CTest tests, each a shard of its cases (googletest's
# own sharding): starting a sanitizer-built process costs about a second, so one process a
# case spent more time starting than testing. <segundos> is about how long the whole
# executable runs under the sanitizers; it gives the number of shards (one per 15 s or so)
# and their cost, so the long ones start first. Failures still print per case.
function(_velto_fragmentos ejecutable segundos)
  if(NOT segundos)
    set(segundos 10)
  endif()
  math(EXPR fragmentos "(${segundos} + 14) / 15")
  math(EXPR coste "${segundos} / ${fragmentos}")
  set(etiquetas unitarias)
  if(VELTO_TSAN)
    set(etiquetas concurrencia)
  endif()
  math(EXPR ultimo "${fragmentos} - 1")
  foreach(i RANGE ${ultimo})
    math(EXPR n "${i} + 1")
    set(prueba ${ejecutable}.${n}de${fragmentos})
    add_test(NAME ${prueba} COMMAND ${ejecutable} --gtest_brief=1)
    set_tests_properties(${prueba} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${fragmentos};GTEST_SHARD_INDEX=${i}"
      LABELS ${etiquetas} COST ${coste} TIMEOUT 900)
  endforeach()
endfunction()

function(velto_program id)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  _velto_buscar_externas(${ARG_DEPS})
  add_executable(${id} ${ARG_SOURCES})
  velto_unidad(${id})
  target_compile_options(${id} PRIVATE ${VELTO_WARNINGS})
  target_link_libraries(${id} PRIVATE ${ARG_DEPS})
  # The suite's programs (ids velto_<name>) land together in bin/, as an installation has
  # them: each finds another beside itself to hand a document to.
  if(id MATCHES "^velto_[a-z]+$")
    set_target_properties(${id} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
endfunction()

# A test that runs the current folder's tests/<script>.sh against the program <objetivo> with
# the output folder <build folder>/<script>, under a virtual X server of its own (so these
# tests run side by side): exit 77 skips it. COSTE <n>, about the seconds it takes, lets the
# long ones start first.
function(velto_prueba_pantalla nombre script objetivo tiempo)
  cmake_parse_arguments(ARG "" "COSTE" "" ${ARGN})
  if(NOT VELTO_TESTS)
    return()
  endif()
  add_test(NAME ${nombre}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/${script}.sh $<TARGET_FILE:${objetivo}>
                   ${CMAKE_CURRENT_BINARY_DIR}/${script})
  set_tests_properties(${nombre} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${tiempo}
                       ENVIRONMENT VELTO_PRUEBA_LIMITE=${tiempo})
  if(ARG_COSTE)
    set_tests_properties(${nombre} PROPERTIES COST ${ARG_COSTE})
  endif()
endfunction()
