# The browser build (Emscripten): the libraries come from scripts/web-deps instead of the system, the
# header-only ones from Debian's headers, and what only tests, tools and benchmarks link gets an empty
# stand-in, so every folder's CMakeLists reads the same; the `web` build preset builds the game only.

# Every configure asks scripts/web-deps for the prefix: it builds the libraries the first time and
# answers from its cache after that, so a changed script or source version is never missed.
execute_process(COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/web-deps
                OUTPUT_VARIABLE deps_out RESULT_VARIABLE deps_rc)
if(NOT deps_rc EQUAL 0)
  message(FATAL_ERROR "scripts/web-deps failed")
endif()
string(STRIP "${deps_out}" deps_out)
string(REGEX REPLACE ".*\n" "" TWISTUP_WEB_DEPS "${deps_out}")
message(STATUS "wasm libraries: ${TWISTUP_WEB_DEPS}")
if(NOT EXISTS ${TWISTUP_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "No wasm libraries in ${TWISTUP_WEB_DEPS}: run scripts/web-deps")
endif()
set(deps ${TWISTUP_WEB_DEPS})

function(twistup_web_lib target)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEPS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${ARG_LIBS})
    list(APPEND libs ${deps}/lib/${l})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
                        INTERFACE_LINK_LIBRARIES "${libs};${ARG_DEPS}")
endfunction()

twistup_web_lib(ZLIB::ZLIB LIBS libz.a INCLUDES ${deps}/include)
twistup_web_lib(PNG::PNG LIBS libpng16.a INCLUDES ${deps}/include DEPS ZLIB::ZLIB)
twistup_web_lib(twistup_web_harfbuzz LIBS libharfbuzz.a INCLUDES ${deps}/include/harfbuzz)
twistup_web_lib(twistup_web_freetype LIBS libfreetype.a INCLUDES ${deps}/include/freetype2 DEPS ZLIB::ZLIB)
twistup_web_lib(SDL2::SDL2 LIBS libSDL2.a INCLUDES "${deps}/include;${deps}/include/SDL2")
# SDL2_ttf and HarfBuzz need each other's symbols, FreeType both.
twistup_web_lib(SDL2_ttf::SDL2_ttf LIBS libSDL2_ttf.a libharfbuzz.a libfreetype.a libharfbuzz.a
                INCLUDES "${deps}/include" DEPS SDL2::SDL2 PNG::PNG ZLIB::ZLIB)
twistup_web_lib(MbedTLS::mbedcrypto LIBS libmbedcrypto.a INCLUDES ${deps}/include)

# Header-only libraries from Debian, through a folder of their own: the whole of /usr/include would
# put the system's C library in front of Emscripten's.
set(web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(h glm nlohmann)
  if(NOT EXISTS ${web_headers}/${h})
    file(CREATE_LINK /usr/include/${h} ${web_headers}/${h} SYMBOLIC)
  endif()
endforeach()
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_headers})

# GL: WebGL2 is GLES 3.0; epoxy's header name points at the GLES 3.0 header.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::EPOXY PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                      ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web-include)

# OpenSSL's digest, HMAC and base64 calls on Mbed TLS, under OpenSSL's names: a few kilobytes of wasm
# where OpenSSL's libcrypto would bring its whole provider machinery.
add_library(OpenSSL::Crypto INTERFACE IMPORTED GLOBAL)
set_target_properties(OpenSSL::Crypto PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web-openssl
                      INTERFACE_LINK_LIBRARIES MbedTLS::mbedcrypto)

# Only tests, tools and benchmarks link these; nothing the game builds reaches them.
foreach(t GTest::gtest GTest::gtest_main GTest::gmock PkgConfig::HTTPLIB OpenSSL::SSL
          Threads::Threads benchmark::benchmark)
  add_library(${t} INTERFACE IMPORTED GLOBAL)
endforeach()

# One thread in the browser: the platform's writers and the transport work on the main thread.
add_compile_definitions(TWISTUP_NO_THREADS=1)
add_compile_options(-fexceptions)
# Clang 14 warns that it reads the coroutine types from std::experimental (see platform/tasks/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# EM_ASM blocks name their arguments $0, $1, ... (after -Wpedantic, which would warn).
target_compile_options(tu_warnings INTERFACE -Wno-dollar-in-identifier-extension)
add_link_options(-fexceptions)
