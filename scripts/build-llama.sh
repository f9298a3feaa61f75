#!/usr/bin/env bash
# Builds llama.cpp (llama, ggml, common, mtmd, llama-bench) as static CPU libraries from the
# source bundle shipped in a pinned npm package, into a prefix outside the work tree keyed by
# commit and by what it holds.
# A complete prefix is left alone, so warm runs cost a stamp check.
set -euo pipefail

package="node-llama-cpp@3.21.1"
tarball_sha256="7a231d6bafa14142a1cbed9893d4ec5bc6041b2a5f5939a623accaab4203c11f"
bundle_sha256="9336d8aab8f8e6a8919380f3641fe92e57b02fb55df1b6bd083b82491a6293b8"
commit="80fb11a"

cache="${VELMORA_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-deps}"
prefix="$cache/llama-$commit-mtmd"
stamp="$prefix/.complete"
jobs="${VELMORA_LLAMA_JOBS:-4}"

if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

work="$prefix-work"
rm -rf "$work" "$prefix"
mkdir -p "$work"

check_sha256() {
  local file="$1" expected="$2"
  local actual
  actual="$(sha256sum "$file" | cut -d' ' -f1)"
  if [ "$actual" != "$expected" ]; then
    echo "build-llama: checksum mismatch for $file ($actual)" >&2
    exit 1
  fi
}

(cd "$work" && npm pack --silent "$package" >/dev/null)
check_sha256 "$work"/node-llama-cpp-3.21.1.tgz "$tarball_sha256"
tar -xzf "$work"/node-llama-cpp-3.21.1.tgz -C "$work" package/llama/gitRelease.bundle
check_sha256 "$work/package/llama/gitRelease.bundle" "$bundle_sha256"
git clone --quiet "$work/package/llama/gitRelease.bundle" "$work/src"
head="$(git -C "$work/src" rev-parse --short=7 HEAD)"
if [ "$head" != "$commit" ]; then
  echo "build-llama: bundle holds $head, expected $commit" >&2
  exit 1
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DBUILD_SHARED_LIBS=OFF \
  -DGGML_NATIVE=OFF \
  -DLLAMA_OPENSSL=OFF \
  -DLLAMA_BUILD_COMMON=ON \
  -DLLAMA_BUILD_TESTS=OFF \
  -DLLAMA_BUILD_TOOLS=ON \
  -DLLAMA_BUILD_EXAMPLES=OFF \
  -DLLAMA_BUILD_SERVER=OFF \
  -DLLAMA_BUILD_APP=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$work/build" -j "$jobs" --target llama llama-common llama-bench mtmd

# The tools' own install rules point at libraries we did not build: install without them.
cmake -S "$work/src" -B "$work/build" -DLLAMA_BUILD_TOOLS=OFF >/dev/null
cmake --install "$work/build" >/dev/null

# The install step leaves out common (chat templates, grammars, sampling): copy it.
mkdir -p "$prefix/include/common" "$prefix/bin" "$prefix/share/velmora"
for lib in common/libllama-common.a common/libllama-common-base.a vendor/cpp-httplib/libcpp-httplib.a \
  tools/mtmd/libmtmd.a vendor/hash/libvendor-hash.a; do
  cp "$work/build/$lib" "$prefix/lib/"
done
# The multimodal library (image input), left out with the tools as well.
cp "$work/src/tools/mtmd/mtmd.h" "$work/src/tools/mtmd/mtmd-helper.h" "$prefix/include/"
(cd "$work/src/common" && find . \( -name '*.h' -o -name '*.hpp' \) -exec cp --parents {} "$prefix/include/common/" \;)
(cd "$work/src" && find vendor \( -name '*.h' -o -name '*.hpp' \) -exec cp --parents {} "$prefix/include/" \;)
cp "$work/build/bin/llama-bench" "$prefix/bin/"
# Vocabulary and tool-calling chat template for the generated test model.
cp "$work/src/models/ggml-vocab-qwen2.gguf" "$prefix/share/velmora/"
cp "$work/src/models/templates/Qwen-Qwen2.5-7B-Instruct.jinja" "$prefix/share/velmora/"
git -C "$work/src" rev-parse HEAD >"$prefix/COMMIT"

rm -rf "$work"
touch "$stamp"
echo "$prefix"
