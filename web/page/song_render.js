// The song rendered by the WebAssembly synthesizer in a worker (song_worker.js), off the page's
// main thread.

// Renders the song (or its first `rows` rows) in a worker of its own. onProgress receives the
// fraction done, 0..1, and with `stream` the parts of the buffers that the worker sends along.
// Resolves with the worker's last message (song_worker.js); rejects with its one-line error.
export function renderSong({ rows, digests = false, stream = false, onProgress = () => {} } = {}) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('song_worker.js', import.meta.url), { type: 'module' });
    worker.onmessage = ({ data }) => {
      if (data.progress !== undefined) return onProgress(data.progress, data);
      worker.terminate();
      if (data.error) reject(new Error(data.error));
      else resolve(data);
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(event.message || 'the song worker failed'));
    };
    worker.postMessage({ rows, digests, stream });
  });
}
