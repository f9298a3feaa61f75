# llama.cpp, built by scripts/build-llama.sh into a prefix keyed by its commit.
set(VELMORA_LLAMA_COMMIT 80fb11a)
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(velmora_cache "$ENV{XDG_CACHE_HOME}")
else()
  set(velmora_cache "$ENV{HOME}/.cache")
endif()
set(VELMORA_DEPS_CACHE "${velmora_cache}/velmora-deps" CACHE PATH
  "Folder of the built third-party dependencies and the generated test model")
set(VELMORA_LLAMA_PREFIX "${VELMORA_DEPS_CACHE}/llama-${VELMORA_LLAMA_COMMIT}" CACHE PATH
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

set(VELMORA_LLAMA_BENCH "${VELMORA_LLAMA_PREFIX}/bin/llama-bench")
set(VELMORA_TINY_MODEL "${VELMORA_DEPS_CACHE}/tiny-model-${VELMORA_LLAMA_COMMIT}.gguf")

# Writes the tiny random-weight model that tests and benchmarks run on.
add_executable(velmora-tiny-model ${CMAKE_SOURCE_DIR}/scripts/tiny-model/TinyModel.cpp)
target_link_libraries(velmora-tiny-model PRIVATE ggml::ggml ggml::ggml-base)
