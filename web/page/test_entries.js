// The page's test entry points, which report through document.title:
//   index.html?digest                   the song's digests: "digest SOUND SYNC"
//   index.html?position=BYTES&size=WxH  only the frame presented at that play position, at that
//                                       size: "frame done" (or "error: ...", by page.js)
import { frameSteps } from './frame_steps.js';
import { canvas, params } from './page.js';
import { createContext, loadShader, Picture } from './picture.js';
import { parsePosition, parseSize } from './query_values.js';
import { renderSong } from './song_render.js';

export async function runDigest() {
  const song = await renderSong({ digests: true });
  document.body.dataset.songSeconds = song.seconds.toFixed(3);
  document.title = `digest ${song.digests}`;
}

export async function runFrame(wasm) {
  const position = parsePosition(params.get('position'));
  const { width, height } = parseSize(params.get('size') ?? `${wasm.web_width()}x${wasm.web_height()}`,
    wasm.web_width(), wasm.web_height());
  document.body.className = 'frame';
  canvas.width = width;
  canvas.height = height;
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
  const gl = createContext(canvas, true);
  const [shaderText, song] = await Promise.all([loadShader(), renderSong({ rows: wasm.web_sync_rows_needed(position) })]);
  new Float32Array(wasm.memory.buffer, wasm.web_sync(), song.sync.length).set(song.sync);
  const picture = new Picture(gl, wasm, shaderText, width, height);
  const frameStep = {
    scene: () => picture.drawScene(position),
    depthOfField: () => picture.drawDepthOfField(),
    present: () => picture.present(),
  };
  for (const step of frameSteps) frameStep[step]();
  const error = gl.getError();
  if (error !== gl.NO_ERROR) throw new Error(`WebGL error 0x${error.toString(16)}`);
  if (gl.isContextLost()) throw new Error('the WebGL context was lost');
  await new Promise((resolve) => requestAnimationFrame(resolve));
  document.title = 'frame done';
}
