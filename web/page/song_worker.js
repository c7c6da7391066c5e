// The song's worker: renders the built-in song with the WebAssembly synthesizer, reporting its
// progress, and hands the sound buffer and the sync buffer to the page.
//
// Message in:  { rows }            render the first `rows` rows (the whole song when absent)
//              { rows, digests }   also compute the song's digests
// Messages out: { progress }       fraction rendered, 0..1
//               { sound, sync, digests, seconds }   the buffers (transferred), the digests
//                                  ("SOUND SYNC", hex) when asked for, the render time
//               { error }          one line
import { loadShowModule, readString } from './show_module.js';

const rowsPerStep = 8;

self.onmessage = async ({ data }) => {
  try {
    const wasm = await loadShowModule();
    const rows = Math.min(data.rows ?? wasm.web_rows(), wasm.web_rows());
    const started = performance.now();
    wasm.web_begin_song();
    for (let done = 0; done < rows; ) {
      const rendered = wasm.web_render_rows(Math.min(rowsPerStep, rows - done));
      if (rendered === 0) break;
      done += rendered;
      self.postMessage({ progress: done / rows });
    }
    const seconds = (performance.now() - started) / 1000;
    const sound = new Float32Array(wasm.memory.buffer, wasm.web_sound(), wasm.web_song_bytes() / 4).slice();
    const sync = new Float32Array(wasm.memory.buffer, wasm.web_sync(), wasm.web_sync_floats()).slice();
    const digests = data.digests ? readString(wasm, wasm.web_digests()) : null;
    self.postMessage({ sound, sync, digests, seconds }, [sound.buffer, sync.buffer]);
  } catch (error) {
    self.postMessage({ error: String(error.message ?? error) });
  }
};
