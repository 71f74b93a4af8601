# Build-time shader compilation.
#
# zel_compile_shaders(SOURCE_DIR <resources dir> CACHE_DIR <cache dir> OUTPUTS_VAR <var>)
#   Every "<SOURCE_DIR>/Shaders/<name>.shader" source (GLSL stages in
#   "#stage <stage>" sections, see tools/shaderc/ShaderCompiler.h) becomes the
#   compiled container "<CACHE_DIR>/<name>.zelshader", the name the pack
#   builder looks for ("Shaders/.engine/sprite.shader" ->
#   "<CACHE_DIR>/.engine/sprite.zelshader"). Sets <var> in the caller's scope to
#   the list of containers; a target that depends on them rebuilds them when a
#   source or an included file changes. Shaders may include the engine's
#   interface header with #include "ZelEngine.glsl".
#
# zel_shader_interface(<name> <file>)
#   Holds the shader "<name>" (as above, ".engine/sprite" or "room") to the
#   interface file: the sampler, uniform-block and push-constant names and
#   sizes that code setting its materials relies on (format in
#   tools/shaderc/ShaderCompiler.h, CheckInterface). The compile fails when the
#   reflection of the compiled stages does not offer them. Call it before the
#   folder that compiles the shaders.

set(ZEL_SHADER_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/../tools/shaderc/include CACHE INTERNAL "")

function(zel_shader_interface name file)
  get_filename_component(file "${file}" ABSOLUTE)
  set_property(GLOBAL PROPERTY "ZEL_SHADER_INTERFACE_${name}" "${file}")
endfunction()

function(zel_compile_shaders)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;CACHE_DIR;OUTPUTS_VAR" "" ${ARGN})
  if(NOT ARG_SOURCE_DIR OR NOT ARG_CACHE_DIR OR NOT ARG_OUTPUTS_VAR)
    message(FATAL_ERROR "zel_compile_shaders needs SOURCE_DIR, CACHE_DIR and OUTPUTS_VAR")
  endif()
  find_program(ZEL_GLSLC glslc REQUIRED)
  get_filename_component(source_root "${ARG_SOURCE_DIR}/Shaders" ABSOLUTE)
  get_filename_component(include_dir "${ZEL_SHADER_INCLUDE_DIR}" ABSOLUTE)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${source_root}/*.shader")
  list(SORT sources)

  set(outputs "")
  foreach(source ${sources})
    file(RELATIVE_PATH relative "${source_root}" "${source}")
    string(REGEX REPLACE "\\.shader$" "" name "${relative}")
    set(output "${ARG_CACHE_DIR}/${name}.zelshader")
    # Work folders without blanks; the hash keeps "a b" and "a_b" apart.
    string(MAKE_C_IDENTIFIER "${name}" work_name)
    string(MD5 name_hash "${name}")
    string(SUBSTRING "${name_hash}" 0 8 name_hash)
    set(work "${CMAKE_CURRENT_BINARY_DIR}/zel_shaderc/${work_name}_${name_hash}")
    get_property(interface GLOBAL PROPERTY "ZEL_SHADER_INTERFACE_${name}")
    set(interface_args "")
    if(interface)
      set(interface_args --interface "${interface}")
    endif()
    add_custom_command(
      OUTPUT "${output}"
      COMMAND zel_shaderc --glslc "${ZEL_GLSLC}" --source "${source}" --output "${output}"
              --work "${work}" --include "${include_dir}" --depfile "${work}/container.d" ${interface_args}
      DEPENDS "${source}" zel_shaderc ${interface}
      DEPFILE "${work}/container.d"
      COMMENT "Compiling shader ${name}"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()
  set(${ARG_OUTPUTS_VAR} ${outputs} PARENT_SCOPE)
endfunction()
