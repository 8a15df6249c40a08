# Shared build settings and the two helpers every folder uses:
#   twistup_library(NAME SOURCES ... DEPS ...)   a static library named tu_NAME
#   twistup_test(NAME SOURCES ... DEPS ... LABELS ...)  a GoogleTest binary registered with ctest

add_library(tu_warnings INTERFACE)
target_compile_options(tu_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(TWISTUP_WERROR)
  target_compile_options(tu_warnings INTERFACE -Werror)
endif()
if(TWISTUP_SANITIZE)
  target_compile_options(tu_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tu_warnings INTERFACE -fsanitize=address,undefined)
endif()

function(twistup_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(tu_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tu_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(tu_${name} PUBLIC ${ARG_DEPS} PRIVATE tu_warnings)
endfunction()

function(twistup_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main tu_warnings)
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

function(twistup_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark tu_warnings)
endfunction()

# A folder of game code: every .cpp in it is one static library tu_<name>; every .cpp in its tests/
# folder goes into one test binary <name>_tests. The game folders call each other (the controller
# reaches every manager and the managers reach the controller), so their libraries may depend on
# each other in a cycle, which CMake resolves for static libraries.
function(twistup_game_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(tu_${name} STATIC ${sources})
    target_include_directories(tu_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(tu_${name} PUBLIC ${ARG_DEPS} PRIVATE tu_warnings)
  else()
    add_library(tu_${name} INTERFACE)
    target_include_directories(tu_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(tu_${name} INTERFACE ${ARG_DEPS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    if(NOT ARG_LABELS)
      set(ARG_LABELS unit)
    endif()
    twistup_test(${name}_tests SOURCES ${tests} DEPS tu_${name} ${ARG_TEST_DEPS} LABELS ${ARG_LABELS})
  endif()
endfunction()
