// index.html: the start screen, the show on a click, back to the start screen at its end. The
// song renders from the moment the page opens; the frame loop runs on requestAnimationFrame with
// the play position heard as its only clock.
//
// Query: size=WxH (the picture computed at a reduced size), player=buffer (play the song only
// once it is complete, as where no audio worklet can run), from=SECONDS (start that far in),
// hooks (window.intro, from test_hooks.js, which only the test site holds).
import { enterFullscreen, leaveFullscreen, watchFullscreen } from './fullscreen.js';
import { loopSteps } from './frame_steps.js';
import { canvas, fail, params, progressBar, screen, testHooks } from './page.js';
import { createContext, loadShader, Picture } from './picture.js';
import { PlayClock } from './play_clock.js';
import { parseFrom, parseSize } from './query_values.js';
import { ShowStates, State } from './show_states.js';
import { createPlayer } from './song_players.js';
import { renderSong } from './song_render.js';

export async function runShow(wasm) {
  const size = params.has('size') ? parseSize(params.get('size'), wasm.web_width(), wasm.web_height())
    : { width: wasm.web_width(), height: wasm.web_height() };
  const gl = createContext(canvas, false);
  const sampleRate = wasm.web_sample_rate();
  const bytesPerFrame = wasm.web_bytes_per_frame();
  const songBytes = wasm.web_song_bytes();
  const fromFrame = Math.round(parseFrom(params.get('from'), songBytes / bytesPerFrame / sampleRate) * sampleRate);
  const show = {
    states: new ShowStates((state) => { document.body.className = state; }),
    clock: null,          // from the first start on
    firstFrame: true,     // the next frame presented is the run's first: white
    startSeconds: undefined,
    stoppedAt: undefined,
  };

  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    stop();
    fail('The graphics context was lost, so the show cannot go on. Reload the page to start again.');
  });

  // The song's parts go to the player, and its sync records to the module, as they come. The
  // audio context starts at the click.
  const context = new AudioContext({ sampleRate });
  const player = await createPlayer(context, songBytes / 4, params.get('player') !== 'buffer');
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
    if (!show.states.move(State.running, State.start)) return;
    show.stoppedAt = show.clock.position();
    player.stop();
    leaveFullscreen();
  }

  // The steps of the show's frame loop, taken in the order of loopSteps: present the
  // depth-of-field image of the previous iteration's scene (white the first time), then draw the
  // scene pass for a fresh position.
  let position = 0;  // where the last scene pass was drawn
  const loopStep = {
    depthOfField() {
      if (show.firstFrame) picture.drawWhite();
      else picture.drawDepthOfField();
      show.firstFrame = false;
    },
    present() { picture.present(); },
    scene() {
      position = show.clock.position();
      picture.drawScene(position);
    },
  };

  function frame() {
    if (!show.states.is(State.running)) return;
    const width = Math.round(canvas.clientWidth * devicePixelRatio);
    const height = Math.round(canvas.clientHeight * devicePixelRatio);
    if (canvas.width !== width || canvas.height !== height) Object.assign(canvas, { width, height });
    for (const step of loopSteps) loopStep[step]();
    if (position >= songBytes) return stop();
    requestAnimationFrame(frame);
  }

  async function start() {
    const clicked = performance.now();
    if (!show.states.move(State.start, State.starting)) return;
    await Promise.all([player.ready, context.resume(), enterFullscreen()]);
    if (!show.states.is(State.starting)) return;  // Escape came first
    show.clock = new PlayClock(context, player.play(fromFrame), bytesPerFrame);
    show.startSeconds = (performance.now() - clicked) / 1000;
    show.firstFrame = true;
    show.states.move(State.starting, State.running);
    requestAnimationFrame(frame);
  }

  screen.addEventListener('click', () => start().catch((error) => fail(String(error.message ?? error))));
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    show.states.move(State.starting, State.start);
    stop();
  });
  watchFullscreen(stop);
  if (testHooks) (await import('./test_hooks.js')).installTestHooks(show);
  document.body.dataset.ready = 'true';
}
