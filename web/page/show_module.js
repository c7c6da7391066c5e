// Loads the show's WebAssembly module (show_web.wasm): the synthesizer, the keyframe tracks,
// the sync buffer and the credit image, compiled from the show's own C++ sources.

const imports = {
  wasi_snapshot_preview1: {
    proc_exit(code) {
      throw new Error(`the WebAssembly module stopped (exit code ${code})`);
    },
  },
};

// Returns the module's exports, initialised.
export async function loadShowModule() {
  const url = new URL('show_web.wasm', import.meta.url);
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url.pathname}: HTTP ${response.status}`);
  const { instance } = await WebAssembly.instantiate(await response.arrayBuffer(), imports);
  instance.exports._initialize();
  return instance.exports;
}

// A null-terminated string in the module's memory.
export function readString(wasm, pointer) {
  const bytes = new Uint8Array(wasm.memory.buffer, pointer);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}
