// The show in a web page: the song rendered by the WebAssembly synthesizer in a worker and played
// once through Web Audio, the picture drawn with WebGL2 by the show's shader (translated to GLSL
// ES 3.00 at build time) in the show's two passes, and the play position heard as the only clock.
//
// index.html                          the show: start screen, click to start, Escape to stop
// index.html?position=BYTES&size=WxH  only the frame presented at that play position, at that
//                                     size; document.title becomes "frame done" or "error: ..."
// index.html?digest                   the song's digests: document.title "digest SOUND SYNC"
// index.html?size=WxH                 the show with its picture computed at a reduced size
// index.html?player=buffer            the show playing the song only once it is complete, as
//                                     where no audio worklet can run
// index.html?from=SECONDS             the show starting that far into the song
import { loadShowModule } from './show_module.js';

const params = new URLSearchParams(location.search);
const testMode = params.has('position') || params.has('digest');
const canvas = document.getElementById('picture');
const screen = document.getElementById('screen');
const progressBar = document.querySelector('#progress div');
const message = document.getElementById('message');

// A failure: one line on the page (and in the title for the test entry points); never blank.
function fail(text) {
  document.body.className = 'failed';
  message.textContent = text;
  if (testMode) document.title = `error: ${text}`;
}

// "WxH" with both at least 1 and at most the show's own size.
function parseSize(text, maxWidth, maxHeight) {
  const match = /^(\d{1,5})x(\d{1,5})$/.exec(text);
  const width = match ? Number(match[1]) : 0;
  const height = match ? Number(match[2]) : 0;
  if (width < 1 || height < 1 || width > maxWidth || height > maxHeight)
    throw new Error(`size must be WxH between 1x1 and ${maxWidth}x${maxHeight}, not "${text}"`);
  return { width, height };
}

// A play position in bytes: a whole number that fits 32 bits.
function parsePosition(text) {
  if (!/^\d{1,10}$/.test(text) || Number(text) > 0xffffffff)
    throw new Error(`position must be a whole number of bytes, not "${text}"`);
  return Number(text);
}

// Renders the song (or its first `rows` rows) in the worker. onProgress receives the fraction
// done, 0..1, and with `stream` the parts of the buffers that the worker sends along.
function renderSong({ rows, digests = false, stream = false, onProgress = () => {} } = {}) {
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

// The rectangle each pass draws over the whole framebuffer (the show draws it with glRects).
const vertexSource = `#version 300 es
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
`;

// The translated shader has its resolution as two specialisation constants (ids 0 and 1), which
// the translator turns into overridable macros: the same text serves every size.
function fragmentSource(text, width, height) {
  const afterVersion = text.indexOf('\n') + 1;
  return `${text.slice(0, afterVersion)}#define SPIRV_CROSS_CONSTANT_ID_0 ${width}.0\n` +
    `#define SPIRV_CROSS_CONSTANT_ID_1 ${height}.0\n${text.slice(afterVersion)}`;
}

// The GL side of a frame, as the show does it: a width×height RGBA8 framebuffer standing in for
// the back buffer, the credit texture (unit 0), the scene texture (unit 1), the one program.
class Picture {
  constructor(gl, wasm, shaderText, width, height) {
    Object.assign(this, { gl, wasm, width, height });
    this.program = this.buildProgram(fragmentSource(shaderText, width, height));
    gl.useProgram(this.program);
    this.slotLocation = gl.getUniformLocation(this.program, 'slot');
    gl.uniform1i(gl.getUniformLocation(this.program, 'credit'), 0);
    gl.uniform1i(gl.getUniformLocation(this.program, 'scene'), 1);
    this.block = new Float32Array(wasm.web_uniform_slots());

    this.colour = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, this.colour);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA8, width, height);
    this.framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, this.colour);
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE)
      throw new Error(`cannot create a ${width}x${height} RGBA8 framebuffer`);

    // The credit texture: the image the show's first copy makes of the framebuffer holding the
    // credit text, computed by the show's own code.
    const pointer = wasm.web_credit_image(width, height);
    if (!pointer) throw new Error(`no credit image at ${width}x${height}`);
    this.creditTexture = this.createTexture(gl.TEXTURE0);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE,
      new Uint8Array(wasm.memory.buffer, pointer, width * height * 4));
    this.sceneTexture = this.createTexture(gl.TEXTURE1);
  }

  buildProgram(fragmentText) {
    const gl = this.gl;
    const program = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, vertexSource], [gl.FRAGMENT_SHADER, fragmentText]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
    }
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      const logs = [gl.getProgramInfoLog(program), ...gl.getAttachedShaders(program).map((s) => gl.getShaderInfoLog(s))];
      throw new Error(`the shader does not build: ${logs.join(' ').replace(/\s+/g, ' ').trim()}`);
    }
    return program;
  }

  // A texture on `unit`, sampled as the show samples its copies: linear, clamped to the edge.
  createTexture(unit) {
    const gl = this.gl;
    const texture = gl.createTexture();
    gl.activeTexture(unit);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return texture;
  }

  draw() {
    const gl = this.gl;
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
    gl.viewport(0, 0, this.width, this.height);
    gl.useProgram(this.program);
    gl.uniform1fv(this.slotLocation, this.block);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  // The show's first frame: the rectangle drawn before any program is in use, white.
  drawWhite() {
    const gl = this.gl;
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
    gl.clearColor(1, 1, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
  }

  // The scene pass at a play position (bytes), with the uniform block the show computes there.
  // The next draw is the depth-of-field pass: slot 0 negated (a row of 0 stays a scene pass).
  drawScene(position) {
    const wasm = this.wasm;
    this.block.set(new Float32Array(wasm.memory.buffer, wasm.web_uniform_block(position), this.block.length));
    this.draw();
    this.block[0] = -this.block[0];
  }

  // The framebuffer copied into the scene texture, then the depth-of-field pass over it.
  drawDepthOfField() {
    const gl = this.gl;
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, this.sceneTexture);
    gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 0, 0, this.width, this.height, 0);
    this.draw();
  }

  // The framebuffer scaled onto the canvas with its aspect kept, black bars around it.
  present() {
    const gl = this.gl;
    const { width, height } = gl.canvas;
    const [x0, y0, x1, y1] = new Int32Array(this.wasm.memory.buffer,
      this.wasm.web_letterbox(this.width, this.height, width, height), 4);
    gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
    gl.viewport(0, 0, width, height);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.bindFramebuffer(gl.READ_FRAMEBUFFER, this.framebuffer);
    const sameSize = x1 - x0 === this.width && y1 - y0 === this.height;
    gl.blitFramebuffer(0, 0, this.width, this.height, x0, y0, x1, y1, gl.COLOR_BUFFER_BIT,
      sameSize ? gl.NEAREST : gl.LINEAR);
  }
}

// The play position heard: the audio context's time since playback began, less its output
// latency, in whole sample frames, as bytes; it never decreases.
class PlayClock {
  constructor(context, begin, bytesPerFrame) {
    Object.assign(this, { context, begin, bytesPerFrame, last: 0 });
  }
  position() {
    const seconds = this.context.currentTime - this.begin - (this.context.outputLatency || 0);
    const frames = Math.max(0, Math.floor(seconds * this.context.sampleRate));
    this.last = Math.max(this.last, Math.min(frames * this.bytesPerFrame, 0xffffffff));
    return this.last;
  }
}

// The song's way to the speakers, as it renders. With an audio worklet (a secure context: https,
// or this machine) the song plays from its start while the rest still renders, far ahead of
// the play position; otherwise it plays once it is complete, from one AudioBuffer.
class StreamingPlayer {
  static async create(context, floats) {
    await context.audioWorklet.addModule(new URL('song_player.js', import.meta.url));
    return new StreamingPlayer(context, floats);
  }
  constructor(context, floats) {
    this.context = context;
    this.node = new AudioWorkletNode(context, 'song-player',
      { numberOfInputs: 0, outputChannelCount: [2], processorOptions: { floats } });
    this.node.connect(context.destination);
    this.ready = new Promise((resolve) => { this.received = resolve; });
  }
  add(part, offset) {
    this.node.port.postMessage({ part, offset }, [part.buffer]);
    this.received();
  }
  complete() {}
  // Plays the song from sample frame `from` on, starting at a whole sample frame of the context
  // a moment ahead; returns the context time of the song's frame 0 in seconds.
  play(from) {
    const begin = Math.ceil((this.context.currentTime + 0.1) * this.context.sampleRate) - from;
    this.node.port.postMessage({ begin });
    return begin / this.context.sampleRate;
  }
  stop() {
    this.node.port.postMessage({ stop: true });
  }
}

class BufferPlayer {
  constructor(context, floats) {
    this.context = context;
    this.sound = new Float32Array(floats);
    this.buffer = null;
    this.ready = new Promise((resolve) => { this.complete = resolve; });
  }
  add(part, offset) {
    this.sound.set(part, offset);
  }
  // Plays the song from sample frame `from` on, starting now; returns the context time of the
  // song's frame 0 in seconds.
  play(from) {
    if (!this.buffer) {
      const frames = this.sound.length / 2;
      this.buffer = this.context.createBuffer(2, frames, this.context.sampleRate);
      const left = this.buffer.getChannelData(0);
      const right = this.buffer.getChannelData(1);
      for (let i = 0; i < frames; ++i) {
        left[i] = this.sound[2 * i];
        right[i] = this.sound[2 * i + 1];
      }
    }
    this.source = this.context.createBufferSource();
    this.source.buffer = this.buffer;
    this.source.connect(this.context.destination);
    const now = this.context.currentTime;
    this.source.start(now, from / this.context.sampleRate);
    return now - from / this.context.sampleRate;
  }
  stop() {
    this.source.stop();
    this.source.disconnect();
  }
}

function createContext() {
  const gl = canvas.getContext('webgl2', {
    alpha: false, antialias: false, depth: false, stencil: false,
    preserveDrawingBuffer: testMode, powerPreference: 'high-performance',
  });
  if (!gl) throw new Error('This show needs WebGL2, which this browser or its graphics driver does not provide.');
  return gl;
}

async function loadShader() {
  const response = await fetch(new URL('shader.es.glsl', import.meta.url));
  if (!response.ok) throw new Error(`cannot load the shader: HTTP ${response.status}`);
  return response.text();
}

// index.html?digest
async function runDigest() {
  const song = await renderSong({ digests: true });
  document.body.dataset.songSeconds = song.seconds.toFixed(3);
  document.title = `digest ${song.digests}`;
}

// index.html?position=BYTES&size=WxH
async function runFrame(wasm) {
  const position = parsePosition(params.get('position'));
  const { width, height } = parseSize(params.get('size') ?? `${wasm.web_width()}x${wasm.web_height()}`,
    wasm.web_width(), wasm.web_height());
  document.body.className = 'frame';
  canvas.width = width;
  canvas.height = height;
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
  const gl = createContext();
  const [shaderText, song] = await Promise.all([loadShader(), renderSong({ rows: wasm.web_sync_rows_needed(position) })]);
  new Float32Array(wasm.memory.buffer, wasm.web_sync(), song.sync.length).set(song.sync);
  const picture = new Picture(gl, wasm, shaderText, width, height);
  picture.drawScene(position);
  picture.drawDepthOfField();
  picture.present();
  const error = gl.getError();
  if (error !== gl.NO_ERROR) throw new Error(`WebGL error 0x${error.toString(16)}`);
  if (gl.isContextLost()) throw new Error('the WebGL context was lost');
  await new Promise((resolve) => requestAnimationFrame(resolve));
  document.title = 'frame done';
}

// index.html: the start screen, the show on a click, back to the start screen at its end.
async function runShow(wasm) {
  const size = params.has('size') ? parseSize(params.get('size'), wasm.web_width(), wasm.web_height())
    : { width: wasm.web_width(), height: wasm.web_height() };
  const gl = createContext();
  const bytesPerFrame = wasm.web_bytes_per_frame();
  const songBytes = wasm.web_song_bytes();
  const songSeconds = songBytes / bytesPerFrame / wasm.web_sample_rate();
  const from = Number(params.get('from') ?? 0);
  if (!(from >= 0 && from < songSeconds)) throw new Error(`from must be between 0 and ${songSeconds} seconds`);
  const fromFrame = Math.round(from * wasm.web_sample_rate());
  const show = { state: 'start', clock: null, fullscreen: false, first: true };
  const setState = (state) => {
    show.state = state;
    document.body.className = state;
  };
  setState('start');

  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    stop();
    fail('The graphics context was lost, so the show cannot go on. Reload the page to start again.');
  });

  // The song renders from the moment the page opens, and its parts go to the player (and the
  // sync records to the module) as they come. The audio context starts at the click.
  const context = new AudioContext({ sampleRate: wasm.web_sample_rate() });
  const songFloats = wasm.web_song_bytes() / 4;
  const player = context.audioWorklet && params.get('player') !== 'buffer'
    ? await StreamingPlayer.create(context, songFloats)
    : new BufferPlayer(context, songFloats);
  renderSong({
    stream: true,
    onProgress: (done, part) => {
      progressBar.style.width = `${done * 100}%`;
      new Float32Array(wasm.memory.buffer, wasm.web_sync() + 4 * part.syncOffset, part.sync.length).set(part.sync);
      player.add(part.sound, part.soundOffset);
    },
  }).then(() => {
    document.body.dataset.songDone = 'true';
    player.complete();
  }, (error) => fail(`The song could not be rendered: ${error.message}`));
  const picture = new Picture(gl, wasm, await loadShader(), size.width, size.height);

  function stop() {
    if (show.state !== 'running') return;
    setState('start');
    show.stoppedAt = show.clock.position();
    player.stop();
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }

  // One iteration of the show's frame loop: present the depth-of-field image of the previous
  // iteration's scene (white the first time), then draw the scene pass for a fresh position.
  function frame() {
    if (show.state !== 'running') return;
    const width = Math.round(canvas.clientWidth * devicePixelRatio);
    const height = Math.round(canvas.clientHeight * devicePixelRatio);
    if (canvas.width !== width || canvas.height !== height) Object.assign(canvas, { width, height });
    if (show.first) picture.drawWhite();
    else picture.drawDepthOfField();
    show.first = false;
    picture.present();
    const position = show.clock.position();
    picture.drawScene(position);
    if (position >= songBytes) return stop();
    requestAnimationFrame(frame);
  }

  async function start() {
    if (show.state !== 'start') return;
    const clicked = performance.now();
    setState('starting');
    const fullscreen = document.documentElement.requestFullscreen?.().catch(() => {});
    await Promise.all([player.ready, context.resume(), fullscreen]);
    if (show.state !== 'starting') return;
    show.clock = new PlayClock(context, player.play(fromFrame), bytesPerFrame);
    show.startSeconds = (performance.now() - clicked) / 1000;
    show.first = true;
    setState('running');
    requestAnimationFrame(frame);
  }

  screen.addEventListener('click', () => start().catch((error) => fail(String(error.message ?? error))));
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    if (show.state === 'starting') setState('start');
    stop();
  });
  document.addEventListener('fullscreenchange', () => {
    if (document.fullscreenElement) show.fullscreen = true;
    else if (show.fullscreen) {
      show.fullscreen = false;
      stop();
    }
  });
  // For tests and the curious: the state, the play position heard, how long the last start took
  // from the click to the song playing, and the play position at which the last show stopped.
  window.intro = {
    state: () => show.state,
    startSeconds: () => show.startSeconds,
    stoppedAt: () => show.stoppedAt,
    playPosition: () => (show.clock ? show.clock.position() : 0),
  };
  document.body.dataset.ready = 'true';
}

async function main() {
  try {
    if (params.has('digest')) return await runDigest();
    const wasm = await loadShowModule();
    if (params.has('position')) await runFrame(wasm);
    else await runShow(wasm);
  } catch (error) {
    fail(String(error.message ?? error));
  }
}

main();
