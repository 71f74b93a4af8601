# Target helpers shared by every folder.
#
# Static initialisers that register things (component updates, the default
# scene, console rings) live in the engine's object libraries. An object file
# in a static archive that nothing references is dropped by the linker, so the
# engine folders with such initialisers are OBJECT libraries and every
# executable that runs the engine links them directly through zel_link_engine().

add_compile_options(-ffp-contract=off)
if(ZEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # ctest in this build folder runs every test (and every program a test
  # starts) with leak checking on, undefined behaviour as an error, and the
  # leak suppressions of tools/sanitize/lsan.supp (third-party libraries
  # only). The top folder's test file includes the settings before any test
  # runs; options already in the environment come last, so they win.
  set(ZEL_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tools/sanitize/lsan.supp)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/SanitizerEnvironment.cmake @ONLY CONTENT [=[
# The sanitizer options of ctest in this build folder (cmake/ZelTargets.cmake).
function(zel_sanitizer_option name value)
  if(NOT "$ENV{${name}}" STREQUAL "")
    string(APPEND value ":$ENV{${name}}")
  endif()
  set(ENV{${name}} "${value}")
endfunction()
# The engine installs crash handlers of its own (the crash log); the address
# sanitizer lets them take the signals it would otherwise keep for itself.
zel_sanitizer_option(ASAN_OPTIONS "detect_leaks=1:halt_on_error=1:allow_user_segv_handler=1")
zel_sanitizer_option(UBSAN_OPTIONS "halt_on_error=1:print_stacktrace=1")
zel_sanitizer_option(LSAN_OPTIONS "suppressions=@ZEL_LSAN_SUPPRESSIONS@:print_suppressions=0")
]=])
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
    ${PROJECT_BINARY_DIR}/SanitizerEnvironment.cmake)
endif()
if(ZEL_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

add_library(zel_warnings INTERFACE)
target_compile_options(zel_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)

add_library(zel_includes INTERFACE)
target_include_directories(zel_includes INTERFACE ${PROJECT_SOURCE_DIR})

set_property(GLOBAL PROPERTY ZEL_ENGINE_OBJECT_LIBS "")

# zel_folder_library(<name> STATIC|OBJECT [LIBS ...])
# Builds the .cpp files of the calling folder and of its detail/ subfolder.
# An OBJECT library is also remembered as part of the engine (zel_link_engine).
function(zel_folder_library name kind)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/detail/*.cpp)
  if(NOT sources)
    # Nothing built here yet: keep the name usable by dependents.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE zel_includes ${ARG_LIBS})
    return()
  endif()
  add_library(${name} ${kind} ${sources})
  target_link_libraries(${name} PUBLIC zel_includes ${ARG_LIBS} PRIVATE zel_warnings)
  if(kind STREQUAL "OBJECT")
    set_property(GLOBAL APPEND PROPERTY ZEL_ENGINE_OBJECT_LIBS ${name})
  endif()
endfunction()

# Links every engine object library (and through them the static ones) into
# an executable: the viewer, the tools and the engine tests.
function(zel_link_engine target)
  get_property(libs GLOBAL PROPERTY ZEL_ENGINE_OBJECT_LIBS)
  target_link_libraries(${target} PRIVATE zel_engine ${libs} zel_core zel_platform)
endfunction()
