// Times the song's render in headless Chromium's WebAssembly: opens the web build's
// index.html?digest (served at the address given) several times and prints each render time
// that the page measures in its worker, and the median. Then opens the show (at a tiny picture
// size), clicks as soon as the page is ready and prints the time from the click to the song
// playing, as the page measures it.
//   node bench/web_song_time.mjs http://127.0.0.1:PORT [RUNS]
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.resolve(path.dirname(new URL(import.meta.url).pathname), '../web/package.json'));
const { chromium } = require('playwright-core');
const [base, runs = '5'] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
const times = [];
for (let i = 0; i < Number(runs); ++i) {
  const page = await browser.newPage();
  await page.goto(`${base}/index.html?digest`);
  await page.waitForFunction(() => document.title !== 'intro', null, { timeout: 300_000 });
  times.push(Number(await page.evaluate(() => document.body.dataset.songSeconds)));
  await page.close();
  console.log(`run ${i + 1}: ${times.at(-1).toFixed(2)} s`);
}
const page = await browser.newPage();
await page.goto(`${base}/index.html?hooks&size=64x36`);
await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 60_000 });
await page.locator('#screen').click();
await page.waitForFunction(() => window.intro.state() === 'running', null, { timeout: 300_000 });
const start = await page.evaluate(() => ({ seconds: window.intro.startSeconds(), done: document.body.dataset.songDone }));
console.log(`click to playing: ${start.seconds.toFixed(2)} s (song ${start.done ? 'complete' : 'still rendering'} then)`);
await browser.close();
times.sort((a, b) => a - b);
console.log(`median: ${times[Math.floor(times.length / 2)].toFixed(2)} s`);
