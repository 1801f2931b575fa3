# FlatBuffers: the payload schemas (src/**/*.fbs) compiled by the build machine's flatc into headers
# under generated/, mirroring their place in src/. Reading, verifying and building buffers needs only
# the library's headers, on every platform; brenwick_schemas carries them and the generated headers.
find_program(BRENWICK_FLATC flatc REQUIRED)
add_library(brenwick_schemas INTERFACE)
target_include_directories(brenwick_schemas INTERFACE ${PROJECT_BINARY_DIR}/generated)
if(WIN32)
  # The headers through the folder of links of the other header-only libraries.
  target_include_directories(brenwick_schemas SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/third-party/include)
endif()

# brenwick_add_schemas(schema.fbs ...): paths relative to src/.
function(brenwick_add_schemas)
  set(outputs "")
  foreach(schema ${ARGN})
    get_filename_component(folder ${schema} DIRECTORY)
    get_filename_component(name ${schema} NAME_WE)
    set(out_dir ${PROJECT_BINARY_DIR}/generated/${folder})
    set(output ${out_dir}/${name}_generated.h)
    add_custom_command(OUTPUT ${output}
      COMMAND ${BRENWICK_FLATC} --cpp --scoped-enums -o ${out_dir} ${PROJECT_SOURCE_DIR}/src/${schema}
      DEPENDS ${PROJECT_SOURCE_DIR}/src/${schema}
      COMMENT "Compiling the payload schema ${schema}")
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(brenwick_schemas_generated DEPENDS ${outputs})
  add_dependencies(brenwick_schemas brenwick_schemas_generated)
endfunction()
