// The show in a web page: the song rendered by the WebAssembly synthesizer in a worker and played
// once through Web Audio, the picture drawn with WebGL2 by the show's shader in the show's two
// passes, and the play position heard as the only clock. This module picks what the query asks
// for:
//
// index.html                          the show: start screen, click to start, Escape to stop
//                                     (show_run.js; size=WxH, player=buffer, from=SECONDS)
// index.html?position=BYTES&size=WxH  only the frame presented at that play position
// index.html?digest                   the song's digests (both in test_entries.js)
// index.html?hooks                    the show, with window.intro for tests (test_hooks.js)
//
// The test modules (test_*.js) are imported only for their queries: the released site has none.
//
// The other modules: page.js (the page's query, elements and failure line), query_values.js,
// picture.js (WebGL2), song_render.js (the worker), song_players.js (Web Audio), play_clock.js,
// show_states.js, fullscreen.js, test_hooks.js (window.intro), show_module.js (the module).
import { loadShowModule } from './show_module.js';
import { fail, params, testMode } from './page.js';
import { runShow } from './show_run.js';

async function main() {
  try {
    if (testMode) {
      const { runDigest, runFrame } = await import('./test_entries.js');
      if (params.has('digest')) return await runDigest();
      return await runFrame(await loadShowModule());
    }
    await runShow(await loadShowModule());
  } catch (error) {
    fail(String(error.message ?? error));
  }
}

main();
