'use strict';
// The browser target's figures: page load to the first full picture (cache empty,
// the site served with its precompressed files), key to the changed canvas, what
// a first visit transfers and the main thread's time for the music.
const fs = require('node:fs');
const path = require('node:path');
const s = require('./session.js');

function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
}

// The whole site as a first visit transfers it: every file, the module included,
// as the build's .gz and .br copies.
function siteSize() {
  const size = { bytes: 0, gzipped: 0, brotli: 0 };
  for (const name of fs.readdirSync(s.kSite)) {
    if (name.endsWith('.gz') || name.endsWith('.br')) continue;
    const file = path.join(s.kSite, name);
    size.bytes += fs.statSync(file).size;
    size.gzipped += fs.statSync(file + '.gz').size;
    size.brotli += fs.statSync(file + '.br').size;
  }
  return size;
}

// Navigation start to the first picture on the canvas, each in a fresh context.
async function pageLoads(browser, site, count) {
  const loads = [];
  for (let load = 0; load < count; ++load) {
    const { context, page } = await s.openPage(browser, site);
    loads.push(await page.evaluate(() => wpinfoPage.watch.firstPictureMs));
    await context.close();
  }
  return loads;
}

// The key event to the canvas drawn anew, for Down and Up in turn (a silent viewer).
async function keyToPicture(browser, site, presses) {
  site.replace('/WP_INFO.MOD', null);
  const { context, page } = await s.openPage(browser, site);
  for (let press = 0; press < presses; ++press) {
    await s.press(page, press % 2 === 0 ? 'ArrowDown' : 'ArrowUp');
  }
  const latencies = await page.evaluate(() => wpinfoPage.watch.keyToPictureMs);
  await context.close();
  site.restore();
  return latencies;
}

// Main-thread time in the audio pump (the player, the emulation and the buffers) per second of music.
async function musicCost(browser, site, seconds) {
  const { context, page } = await s.openPage(browser, site);
  await page.keyboard.press('End');  // the Sound Blaster row
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => wpinfoPage.watch.musicSeconds > 0.5, null, { timeout: s.kWaitMs });
  const start = await page.evaluate(() => ({ ...wpinfoPage.watch }));
  await page.waitForFunction((until) => wpinfoPage.watch.musicSeconds >= until,
                             start.musicSeconds + seconds, { timeout: s.kWaitMs + seconds * 2000 });
  const end = await page.evaluate(() => ({ ...wpinfoPage.watch }));
  await context.close();
  return (end.musicMs - start.musicMs) / (end.musicSeconds - start.musicSeconds);
}

// Gaps in the music over `seconds` of it, in a hidden tab with the CPU throttled x6.
async function hiddenGaps(browser, site, seconds) {
  const { context, page } = await s.openPage(browser, site, { init: s.hiddenTab });
  await page.waitForFunction(() => wpinfoPage.audioPath() === 'worklet', null, { timeout: s.kWaitMs });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
  await page.keyboard.press('End');  // the Sound Blaster row
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => wpinfoPage.watch.musicSeconds > 0.5, null, { timeout: s.kWaitMs });
  const from = await page.evaluate(() => wpinfoPage.audioTime());
  await page.waitForFunction((until) => wpinfoPage.audioTime() >= until, from + seconds,
                             { timeout: s.kWaitMs + seconds * 2000, polling: 1000 });
  const gaps = await page.evaluate(() => wpinfoPage.watch.audioGaps);
  await context.close();
  return gaps;
}

async function runBench(short) {
  const browser = await s.launchBrowser();
  const site = await s.serveSite(s.kSite, { compressed: true });
  try {
    const loads = await pageLoads(browser, site, short ? 3 : 11);
    const keys = await keyToPicture(browser, site, short ? 20 : 200);
    const music = await musicCost(browser, site, short ? 1 : 10);
    const hiddenSeconds = short ? 10 : 120;
    const gaps = await hiddenGaps(browser, site, hiddenSeconds);
    const size = siteSize();
    const ms = (value) => `${value.toFixed(1)} ms`;
    console.log(`\nwpinfo-web, headless chromium, site on 127.0.0.1 with its precompressed files${short ? ' (short run)' : ''}`);
    console.log(`  page load to first picture, median of ${loads.length} [min-max]: ` +
                `${ms(percentile(loads, 0.5))} [${ms(Math.min(...loads))}-${ms(Math.max(...loads))}] (at most 150 ms)`);
    console.log(`  key to changed canvas, p50 / p99 of ${keys.length}: ` +
                `${ms(percentile(keys, 0.5))} / ${ms(percentile(keys, 0.99))} (p99 at most 8 ms)`);
    const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
    console.log(`  the whole site with the module: ${kib(size.bytes)}, gzip -9 ${kib(size.gzipped)} ` +
                `(at most 220 KiB), Brotli ${kib(size.brotli)}`);
    console.log(`  main-thread time for the music: ${music.toFixed(2)} ms per second of music`);
    console.log(`  audio gaps in ${hiddenSeconds} s, the tab hidden and the CPU throttled x6: ${gaps} (none)`);
  } finally {
    await browser.close();
    await site.close();
  }
}

module.exports = { runBench };
