# llama.cpp, built by scripts/build-llama.sh into a prefix keyed by its commit and contents.
set(VELMORA_LLAMA_COMMIT 80fb11a)
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(velmora_cache "$ENV{XDG_CACHE_HOME}")
else()
  set(velmora_cache "$ENV{HOME}/.cache")
endif()
set(VELMORA_DEPS_CACHE "${velmora_cache}/velmora-deps" CACHE PATH
  "Folder of the built third-party dependencies and the generated test model")
set(VELMORA_LLAMA_PREFIX "${VELMORA_DEPS_CACHE}/llama-${VELMORA_LLAMA_COMMIT}-mtmd" CACHE PATH
  "Install prefix of the llama.cpp build (scripts/build-llama.sh)")

if(NOT EXISTS "${VELMORA_LLAMA_PREFIX}/.complete")
  message(FATAL_ERROR "llama.cpp is not built in ${VELMORA_LLAMA_PREFIX}: run scripts/build-llama.sh")
endif()

find_package(llama CONFIG REQUIRED PATHS "${VELMORA_LLAMA_PREFIX}" NO_DEFAULT_PATH)

# The chat templates, tool-call parsers, grammars and samplers live in common, which the
# install step leaves out; the build script copies it into the prefix.
add_library(velmora_llama_common STATIC IMPORTED GLOBAL)
set_target_properties(velmora_llama_common PROPERTIES
  IMPORTED_LOCATION "${VELMORA_LLAMA_PREFIX}/lib/libllama-common.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VELMORA_LLAMA_PREFIX}/include/common"
  INTERFACE_LINK_LIBRARIES
    "${VELMORA_LLAMA_PREFIX}/lib/libllama-common-base.a;${VELMORA_LLAMA_PREFIX}/lib/libcpp-httplib.a;llama")

# The multimodal library that turns pictures into model input.
add_library(velmora_llama_mtmd STATIC IMPORTED GLOBAL)
set_target_properties(velmora_llama_mtmd PROPERTIES
  IMPORTED_LOCATION "${VELMORA_LLAMA_PREFIX}/lib/libmtmd.a"
  INTERFACE_LINK_LIBRARIES "${VELMORA_LLAMA_PREFIX}/lib/libvendor-hash.a;llama")

set(VELMORA_LLAMA_BENCH "${VELMORA_LLAMA_PREFIX}/bin/llama-bench")

# The tiny random-weight model that tests and benchmarks run on, and its image projector,
# written into the build folder as build products: whatever the tests run first, or
# whatever a cache holds, they are there and match the tools that wrote them.
add_executable(velmora-tiny-model ${CMAKE_SOURCE_DIR}/scripts/tiny-model/TinyModel.cpp)
target_link_libraries(velmora-tiny-model PRIVATE ggml::ggml ggml::ggml-base)
add_executable(velmora-tiny-projector ${CMAKE_SOURCE_DIR}/scripts/tiny-model/TinyProjector.cpp)
target_link_libraries(velmora-tiny-projector PRIVATE ggml::ggml ggml::ggml-base)

set(VELMORA_TINY_MODEL "${CMAKE_BINARY_DIR}/test-models/tiny-model.gguf")
# Named as projectors are found beside their model, so the README's command sees pictures.
set(VELMORA_TINY_PROJECTOR "${CMAKE_BINARY_DIR}/test-models/mmproj-tiny-model.gguf")
set(velmora_llama_share "${VELMORA_LLAMA_PREFIX}/share/velmora")
add_custom_command(OUTPUT ${VELMORA_TINY_MODEL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/test-models
  COMMAND velmora-tiny-model ${velmora_llama_share}/ggml-vocab-qwen2.gguf
    ${velmora_llama_share}/Qwen-Qwen2.5-7B-Instruct.jinja ${VELMORA_TINY_MODEL}
  DEPENDS velmora-tiny-model
  COMMENT "Writing the tiny test model")
add_custom_command(OUTPUT ${VELMORA_TINY_PROJECTOR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/test-models
  COMMAND velmora-tiny-projector ${VELMORA_TINY_PROJECTOR}
  DEPENDS velmora-tiny-projector
  COMMENT "Writing the tiny test projector")
add_custom_target(velmora-test-models ALL DEPENDS ${VELMORA_TINY_MODEL} ${VELMORA_TINY_PROJECTOR})
