// The song's worker: renders the built-in song with the WebAssembly synthesizer, reporting its
// progress, and hands the sound buffer and the sync buffer to the page.
//
// Message in:  { rows, digests, stream }  render the first `rows` rows (the whole song when
//                                         absent); compute the digests; stream the buffers
// Messages out: { progress }              fraction rendered, 0..1
//               { progress, sound, soundOffset, sync, syncOffset }   with `stream`: the part of
//                                         each buffer that the last rows filled (transferred),
//                                         and where it goes (in floats)
//               { sound, sync, digests, seconds }   at the end: the whole buffers (transferred;
//                                         not with `stream`), the digests ("SOUND SYNC", hex)
//                                         when asked for, the render time in seconds
//               { error }                 one line
import { loadShowModule, readString } from './show_module.js';

const rowsPerStep = 8;

self.onmessage = async ({ data }) => {
  try {
    const wasm = await loadShowModule();
    const floats = (pointer, from, to) => new Float32Array(wasm.memory.buffer, pointer + 4 * from, to - from).slice();
    const rows = Math.min(data.rows ?? wasm.web_rows(), wasm.web_rows());
    const started = performance.now();
    wasm.web_begin_song();
    for (let done = 0; done < rows; ) {
      const rendered = wasm.web_render_rows(Math.min(rowsPerStep, rows - done));
      if (rendered === 0) break;
      const before = done;
      done += rendered;
      if (!data.stream) {
        self.postMessage({ progress: done / rows });
        continue;
      }
      const soundOffset = wasm.web_sound_floats_for_rows(before);
      const syncOffset = wasm.web_sync_floats_for_rows(before);
      const sound = floats(wasm.web_sound(), soundOffset, wasm.web_sound_floats_for_rows(done));
      const sync = floats(wasm.web_sync(), syncOffset,
        done === rows ? wasm.web_sync_floats() : wasm.web_sync_floats_for_rows(done));
      self.postMessage({ progress: done / rows, sound, soundOffset, sync, syncOffset }, [sound.buffer, sync.buffer]);
    }
    const seconds = (performance.now() - started) / 1000;
    const digests = data.digests ? readString(wasm, wasm.web_digests()) : null;
    if (data.stream) {
      self.postMessage({ digests, seconds });
      return;
    }
    const sound = floats(wasm.web_sound(), 0, wasm.web_song_bytes() / 4);
    const sync = floats(wasm.web_sync(), 0, wasm.web_sync_floats());
    self.postMessage({ sound, sync, digests, seconds }, [sound.buffer, sync.buffer]);
  } catch (error) {
    self.postMessage({ error: String(error.message ?? error) });
  }
};
