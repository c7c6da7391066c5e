// Times the song's render in headless Chromium's WebAssembly: opens the web build's
// index.html?digest (served at the address given) several times and prints each render time
// that the page measures in its worker, and the median.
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
await browser.close();
times.sort((a, b) => a - b);
console.log(`median: ${times[Math.floor(times.length / 2)].toFixed(2)} s`);
