// The web build in headless Chromium, served on loopback by scripts/serve_web.sh: the song's
// digest against the native golden digest, one frame against `introtool frame`, the show's
// start, clock and stop, and the message without WebGL2.
//
// Environment: SITE (default build-web/site), INTROTOOL (default build/tools/introtool),
// SONG_DIGESTS (the golden digests as JSON, which the native build writes; default
// build/tests/song/song_digest.json), CHROMIUM (default /usr/bin/chromium); relative paths are
// taken from the working directory.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const site = process.env.SITE ? path.resolve(process.env.SITE) : path.join(root, 'build-web/site');
const introtool = process.env.INTROTOOL ? path.resolve(process.env.INTROTOOL) : path.join(root, 'build/tools/introtool');
const songDigests = process.env.SONG_DIGESTS ? path.resolve(process.env.SONG_DIGESTS)
  : path.join(root, 'build/tests/song/song_digest.json');
const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';
const flags = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
const songTimeout = 180_000;

let server;
let base;

async function freePort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// Headless Chromium, each with a fresh profile of its own.
function launch(extraFlags = []) {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: [...flags, ...extraFlags] });
}

// The title once it has left `initial`, within `timeout` ms.
async function settledTitle(page, initial, timeout) {
  await page.waitForFunction((t) => document.title !== t, initial, { timeout, polling: 250 });
  return page.title();
}

// RGB bytes of a PNG, through ImageMagick.
function rgbOf(file) {
  return execFileSync('convert', [file, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 26 });
}

before(async () => {
  const port = await freePort();
  server = spawn(path.join(root, 'scripts/serve_web.sh'), [site], {
    env: { ...process.env, PORT: String(port) }, stdio: ['ignore', 'ignore', 'pipe'],
  });
  let serverLog = '';
  server.stderr.on('data', (chunk) => { serverLog += chunk; });
  base = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; ++tries) {
    try {
      if ((await fetch(`${base}/index.html`)).ok) break;
    } catch {
      // not listening yet
    }
    if (server.exitCode !== null || tries > 300) throw new Error(`the local server did not start: ${serverLog}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
});

after(() => server?.kill());

describe('with WebGL2', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  test('the song has the native golden digest', { timeout: songTimeout }, async () => {
    const golden = JSON.parse(fs.readFileSync(songDigests, 'utf8'));
    for (const digest of [golden.sound, golden.sync]) assert.match(digest, /^[0-9a-f]{16}$/);
    const page = await browser.newPage();
    await page.goto(`${base}/index.html?digest`);
    const title = await settledTitle(page, 'intro', songTimeout);
    assert.equal(title, `digest ${golden.sound} ${golden.sync}`);
    await page.close();
  });

  test('a frame matches introtool frame at the same position and size', { timeout: songTimeout }, async () => {
    // Row 134.5: the Julia landscape, with the music's sync signals already running.
    const position = 5157268, width = 240, height = 135;
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'web-frame-'));
    try {
      execFileSync(introtool, ['frame', '--position', String(position), '--size', `${width}x${height}`,
        path.join(dir, 'native.png')], { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' }, stdio: 'ignore' });
      const page = await browser.newPage({ viewport: { width: 400, height: 300 } });
      await page.goto(`${base}/index.html?position=${position}&size=${width}x${height}`);
      assert.equal(await settledTitle(page, 'intro', songTimeout), 'frame done');
      await page.locator('canvas').screenshot({ path: path.join(dir, 'web.png') });
      await page.close();

      const native = rgbOf(path.join(dir, 'native.png'));
      const web = rgbOf(path.join(dir, 'web.png'));
      assert.equal(web.length, width * height * 3, 'the canvas has the asked size');
      assert.equal(native.length, web.length);
      const colours = new Set();
      for (let p = 0; p < width * height; ++p) colours.add(native.readUIntBE(3 * p, 3));
      assert.ok(colours.size > 1000, `the native frame has only ${colours.size} colours`);
      const sums = [0, 0, 0];
      let within = 0;
      for (let p = 0; p < width * height; ++p) {
        let close = true;
        for (let c = 0; c < 3; ++c) {
          const d = Math.abs(native[3 * p + c] - web[3 * p + c]);
          sums[c] += d;
          close &&= d <= 3;
        }
        within += close;
      }
      const means = sums.map((s) => s / (width * height));
      for (const mean of means) assert.ok(mean <= 2, `mean absolute differences ${means.map((m) => m.toFixed(2))}`);
      assert.ok(within / (width * height) >= 0.95, `${((100 * within) / (width * height)).toFixed(1)} % within 3`);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('bad test-entry arguments give an error title', async () => {
    const page = await browser.newPage();
    for (const query of ['position=12&size=0x5', 'position=-3&size=64x36', 'position=12&size=4000x100']) {
      await page.goto(`${base}/index.html?${query}`);
      assert.match(await settledTitle(page, 'intro', 30_000), /^error: /, query);
    }
    await page.close();
  });

  test('the song player plays the parts it has, bit for bit, from the chosen frame', async () => {
    const page = await browser.newPage();
    await page.goto(`${base}/song_player.js`);  // any page of the site's origin
    const result = await page.evaluate(async () => {
      const frames = 20000, begin = 300, received = 30000;
      const song = new Float32Array(2 * frames).map((_, i) => Math.sin(i * 0.37) * ((i % 7) / 7));
      const context = new OfflineAudioContext(2, begin + frames, 44100);
      await context.audioWorklet.addModule('song_player.js');
      const node = new AudioWorkletNode(context, 'song-player',
        { numberOfInputs: 0, outputChannelCount: [2], processorOptions: { floats: song.length } });
      node.connect(context.destination);
      node.port.postMessage({ part: song.slice(10000, received), offset: 10000 });
      node.port.postMessage({ part: song.slice(0, 10000), offset: 0 });
      const taken = new Promise((resolve) => { node.port.onmessage = resolve; });
      node.port.postMessage({ begin });
      await taken;  // the parts are in place before the begin is taken
      const output = await context.startRendering();
      const [left, right] = [output.getChannelData(0), output.getChannelData(1)];
      let wrong = 0;
      for (let f = 0; f < begin + frames; ++f) {
        const at = 2 * (f - begin);
        const playing = f >= begin && at + 1 < received;
        wrong += left[f] !== (playing ? song[at] : 0) || right[f] !== (playing ? song[at + 1] : 0);
      }
      return { wrong, heard: left.filter((v) => v !== 0).length };
    });
    assert.equal(result.wrong, 0);
    assert.ok(result.heard > 10000, `only ${result.heard} samples heard`);
    await page.close();
  });

  // What a viewer opens: no test module is loaded, so the released site, which has none, starts.
  test('the page opens at its start screen without the test modules', async () => {
    const page = await browser.newPage({ viewport: { width: 320, height: 180 } });
    const requested = [];
    page.on('request', (request) => requested.push(new URL(request.url()).pathname));
    await page.goto(`${base}/index.html?size=64x36`);
    await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 60_000 });
    assert.equal(await page.evaluate(() => document.body.className), 'start');
    assert.match(await page.locator('#screen').innerText(), /click to start/);
    assert.equal(await page.evaluate(() => window.intro), undefined);
    assert.deepEqual(requested.filter((file) => /\/test_[^/]*$/.test(file)), []);
    await page.close();
  });

  test('the song\'s end returns to the start screen', { timeout: songTimeout }, async () => {
    const page = await browser.newPage({ viewport: { width: 320, height: 180 } });
    await page.goto(`${base}/index.html?hooks&size=64x36&from=108`);
    await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 60_000 });
    await page.locator('#screen').click();
    await page.waitForFunction(() => window.intro.stoppedAt() !== undefined, null, { timeout: songTimeout });
    const stoppedAt = await page.evaluate(() => window.intro.stoppedAt());
    assert.equal(await page.evaluate(() => window.intro.state()), 'start');
    // The frame loop ends at its first iteration at or past the end (on a loaded software
    // renderer, iterations can be seconds apart).
    const songBytes = 38650752;
    assert.ok(stoppedAt >= songBytes && stoppedAt < songBytes + 10 * 44100 * 8, `stopped at byte ${stoppedAt}`);
    await page.close();
  });

  // Both players: the streaming one, and the one that waits for the whole song.
  for (const query of ['hooks&size=192x108', 'hooks&size=192x108&player=buffer']) {
    test(`the show starts on a click, keeps time with the sound, stops on Escape, and reports a lost context (${query})`,
      { timeout: songTimeout }, async () => {
      const page = await browser.newPage({ viewport: { width: 320, height: 180 } });
      await page.goto(`${base}/index.html?${query}`);
      await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 60_000 });
      assert.equal(await page.evaluate(() => window.intro.state()), 'start');
      assert.match(await page.locator('#screen').innerText(), /click to start/);

      await page.locator('#screen').click();
      await page.waitForFunction(() => window.intro.state() === 'running', null, { timeout: songTimeout, polling: 250 });
      assert.equal(await page.evaluate(() => getComputedStyle(document.body).cursor), 'none');
      // The play position runs on with the sound: a second of song heard, however loaded the
      // machine, and never backwards.
      const first = await page.evaluate(() => window.intro.playPosition());
      await page.waitForFunction((from) => {
        const now = window.intro.playPosition();
        if (now < (window.lastPosition ?? from)) throw new Error(`the play position went back to ${now}`);
        window.lastPosition = now;
        return now >= from + 44100 * 8;
      }, first, { timeout: songTimeout, polling: 100 });

      await page.keyboard.press('Escape');
      await page.waitForFunction(() => window.intro.state() === 'start', null, { timeout: 10_000 });
      assert.ok(await page.evaluate(() => window.intro.stoppedAt()) < 38650752, 'Escape, not the song\'s end, stopped it');
      assert.notEqual(await page.evaluate(() => getComputedStyle(document.body).cursor), 'none');

      // A lost graphics context leaves a message, not a blank page.
      await page.evaluate(() => document.querySelector('canvas').getContext('webgl2')
        .getExtension('WEBGL_lose_context').loseContext());
      await page.waitForFunction(() => document.body.className === 'failed', null, { timeout: 10_000 });
      assert.match(await page.locator('#message').innerText(), /graphics context was lost/);
      await page.close();
    });
  }
});

test('without WebGL2 the page says so', async () => {
  const browser = await launch(['--disable-webgl2']);
  try {
    const page = await browser.newPage();
    await page.goto(`${base}/index.html`);
    await page.waitForFunction(() => document.body.className === 'failed', null, { timeout: 30_000 });
    assert.match(await page.locator('#message').innerText(), /needs WebGL2/);
    await page.goto(`${base}/index.html?position=0&size=64x36`);
    assert.match(await settledTitle(page, 'intro', 30_000), /^error: .*WebGL2/);
  } finally {
    await browser.close();
  }
});
